// CZEB_T1Dlg, keys: the control keyboard's keys, the panel functions and the
// USB preset-bank keys go to the key interpreter; its page work is done here
// on the main window's pages.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "core/log.h"
#include "core/text/ui_texts.h"
#include "layerpages/layer_keys.h"
#include "link/link.h"
#include "mainwindow/zeb_t1dlg.h"

// ---- The main window's members ---------------------------------------------------

void CZEB_T1Dlg::UpdateToggleLeds() { Keys().UpdateToggleLeds(); }
void CZEB_T1Dlg::UpdatePageLeds(int page) { Keys().UpdatePageLeds(page); }
// Ends in the same OnControlKey call as CMainKeyActions::NumberEntryKey, so the number window sees
// no difference between the two ways in.
void CZEB_T1Dlg::ForwardNumberKey(int key) { m_editNumDlg->OnControlKey(key); }

// ---- Keystrokes ----------------------------------------------------------------------

void PostKeystrokeToFocus(int vk) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) {
    qCInfo(lcPanel) << "keystroke dropped: no widget of this program has the focus";
    return;
  }
  int key = 0;
  QString text;
  // The codes 0x30 to 0x39 are also the character codes of the digits, so one value gives both the
  // Qt key and the text: 0x35 becomes Qt::Key_0 + 5, which is Qt::Key_5, with the text "5".
  if (vk >= 0x30 && vk <= 0x39) {
    key = Qt::Key_0 + (vk - 0x30);
    text = QChar(vk);
  } else if (vk == zeb::kVkBack) {
    key = Qt::Key_Backspace;
    text = QStringLiteral("\b");
  } else if (vk == zeb::kVkReturn) {
    key = Qt::Key_Return;
    text = QStringLiteral("\r");
  } else {
    // Any other code is dropped here without a log line; a new key needs its own branch that sets
    // both key and text.
    return;
  }
  // The event queue takes ownership of posted events and deletes them, so both must come from new
  // and must not be deleted here. The call returns before the widget handles them. Both go to the
  // widget found above, so the release follows its press even if the press moves the focus.
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// ---- The interpreter's page work ------------------------------------------------------

CMainKeyActions::CMainKeyActions(CZEB_T1Dlg& window) : CDeviceKeyActions(window), w_(window) {}

void CMainKeyActions::SwitchPage(int page) { zeb::SendMessage(&w_, WM_COMMAND, IDC_PAGE_FIRST + page, 0); }

void CMainKeyActions::RaiseFloatingWindows() { w_.RaiseFloatingWindows(); }

void CMainKeyActions::RefreshLamps() { zeb::SendMessage(&w_, UM_KEYBOARD, KBN_REFRESH_LAMPS, 0); }

void CMainKeyActions::ShowMessage(int uiText) {
  // Valid indexes run from 0 to kUiTextCount - 1; anything else shows no message, and the check
  // keeps the address below inside the table.
  if (uiText < 0 || uiText >= kUiTextCount) return;
  // The message carries the address of the table entry, not a copy of the text. As it is posted,
  // that address must outlive this call: the global table does, a local QString would not.
  zeb::PostMessage(&w_, UM_MESSAGE_BOX, reinterpret_cast<zeb::WPARAM>(&g_uiTexts[uiText]), 0);
}

int CMainKeyActions::FirstScreenPage() const { return w_.CurrentPage(); }

void CMainKeyActions::AuxPageCommand(int id) { zeb::SendMessage(w_.m_auxSetDlg.get(), WM_COMMAND, static_cast<zeb::WPARAM>(id), 0); }

void CMainKeyActions::Keystroke(int vk) { PostKeystrokeToFocus(vk); }

void CMainKeyActions::ShowPresetBank(int bank) { w_.m_presetsDlg->ShowPage(bank); }

void CMainKeyActions::SelectPreset(int preset, int how) {
  // Only kPresetByBankKey selects the bank-key mode; every other value of how is treated as a page
  // key.
  const int mode = how == zeb::kPresetByBankKey ? PSEL_BANK_KEY : PSEL_PAGE_KEY;
  zeb::SendMessage(w_.m_presetsDlg.get(), UM_SELECT_PRESET, zeb::WPARAM(preset), zeb::LPARAM(mode));
}

void CMainKeyActions::DoPresetAction(int action) { w_.m_presetsDlg->DoPresetAction(action); }

void CMainKeyActions::StepPresetPage(bool next) { w_.m_presetsDlg->StepPage(next); }

void CMainKeyActions::PresetsPanelKey(int key) { w_.m_presetsDlg->OnPanelKey(key); }

void CMainKeyActions::SelectInputByKey(int key) { w_.m_inputSrcDlg->SelectInputByKey(key); }

void CMainKeyActions::FlashQuadInputKeys(int key) { w_.m_inputSrcDlg->FlashQuadInputKeys(key); }

void CMainKeyActions::StepInputPreviewCell(bool next) { w_.m_miscDlg->StepInputPreviewCell(next); }
void CMainKeyActions::BackgroundKey(int key) { w_.m_backgroundDlg->PostPanelKey(key); }

bool CMainKeyActions::EffectPageVisible() const {
  // IfBuilt only looks: asking whether the page is visible must not make a page that is otherwise
  // made on its first use. A page not made yet counts as not visible.
  const ZEB_EffectDlg* page = w_.m_effectDlg.IfBuilt();
  return page && page->isVisible();
}

int CMainKeyActions::AuxEditMode() const { return w_.m_auxSetDlg->GetEditMode(); }

bool CMainKeyActions::OutputPanelVisible() const {
  // As with the effects page, the question does not make the panel.
  const ZEB_OutputInfoDlg* panel = w_.m_outputInfoDlg.IfBuilt();
  return panel && panel->isVisible();
}

bool CMainKeyActions::LayerPanelVisible() const { return w_.m_layerInfoDlg->isVisible(); }

int CMainKeyActions::SelectedOutput() const {
  const ZEB_OutputInfoDlg* panel = w_.m_outputInfoDlg.IfBuilt();
  // Without a panel the answer is 0, so a caller that must tell this from a panel's own 0 has to
  // ask OutputPanelVisible as well.
  return panel ? panel->GetSelectedOutput() : 0;
}

int CMainKeyActions::SelectedLayer() const { return w_.m_layerInfoDlg->GetSelectedLayer(); }

void CMainKeyActions::ZoomKey(int key) { w_.m_layerInfoDlg->OnZoomKey(static_cast<unsigned>(key)); }

bool CMainKeyActions::NumberEntryVisible() const { return w_.m_editNumDlg->isVisible(); }

void CMainKeyActions::ShowNumberEntry(bool show) {
  // ShowPanel runs only when the visibility really changes, so repeated requests for the same
  // state leave an open number entry alone.
  if (w_.m_editNumDlg->isVisible() != show) w_.m_editNumDlg->ShowPanel(show);
}

void CMainKeyActions::NumberEntryTarget(int index, zeb::KeyTarget target) { w_.m_editNumDlg->SetTarget(index, target); }

void CMainKeyActions::NumberEntryKey(int key) { w_.m_editNumDlg->OnControlKey(key); }

void CMainKeyActions::NumberEntryStopRepeat(int key) { w_.m_editNumDlg->StopRepeat(key); }

// ---- Layer pages ------------------------------------------------------------------

void CMainKeyActions::OutputKey(bool aux, int key) {
  // The aux flag picks the page that takes the key: true for the AUX page, false for the Main
  // page. The layer and layout keys below follow the same rule.
  if (aux) w_.m_auxSetDlg->OnOutputKey(key);
  else w_.m_mainDlg->OnOutputKey(key);
}

void CMainKeyActions::LayerKey(bool aux, int mode, int key) {
  if (aux) w_.m_auxSetDlg->OnLayerKey(mode, key);
  else w_.m_mainDlg->OnLayerKey(mode, key);
}

// There is no aux flag here: loop keys go to the AUX page whichever page is showing.
void CMainKeyActions::LoopKey(int mode, int key) { w_.m_auxSetDlg->OnLoopKey(mode, key); }

void CMainKeyActions::LayoutKeyCommand(bool aux) {
  // The two pages have different senders for the layout key: the AUX one also takes a number,
  // fixed at 0 here, while the Main page's takes the key alone.
  if (aux) zeb::layerpages::SendAuxKeyCommand(w_.m_auxSetDlg.get(), 0, zeb::layerpages::kKeyLayout);
  else zeb::layerpages::SendLayoutKeyCommand(w_.m_mainDlg.get(), zeb::layerpages::kKeyLayout);
}

void CMainKeyActions::LayerKeyCommand(bool aux, int mode, int key) {
  if (aux) zeb::layerpages::SendLayerKeyCommand(w_.m_auxSetDlg.get(), mode, key);
  else zeb::layerpages::SendLayerKeyCommand(w_.m_mainDlg.get(), mode, key);
}

// ---- Destination page -------------------------------------------------------------

void CMainKeyActions::GroupKey(int key) { w_.m_destinationDlg->OnGroupKey(key); }

// ---- Transition Effect and MISC pages -----------------------------------------------

void CMainKeyActions::EffectKey(int key) { w_.m_effectDlg->OnPanelKey(static_cast<unsigned>(key)); }
void CMainKeyActions::ReloadEffectPage() {
  // An existing page reloads itself. Without one, the static helper sets the key lamps directly,
  // so they stay right without making the page; OnDeviceEvent calls it the same way, with the same
  // m_effectShown, on an output effect event.
  if (ZEB_EffectDlg* page = w_.m_effectDlg.IfBuilt()) page->LoadFromMachine();
  else ZEB_EffectDlg::LightKeysOfMachine(&w_, w_.m_effectShown);
}
// The MISC page has nothing to do when its key mode comes on; it is made now
// for the function keys that follow.
void CMainKeyActions::MiscKeyModeOn(int) { w_.m_miscDlg.get(); }
void CMainKeyActions::MiscFunctionKey(int key) { w_.m_miscDlg->RelayFunctionKey(key); }
