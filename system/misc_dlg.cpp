/*
 * Runs the MISC page: clicks on the language labels and tab buttons become WM_COMMAND messages to
 * the page itself, and HandleMessage passes them to OnLanguageLabel or OnTabButton. A tab shows an
 * embedded page, asks the owner window for something, or runs a short procedure here. OnInitDialog
 * builds labels, tabs and embedded pages in that order, and methods that may be called earlier
 * test the page pointers for null. The embedded pages are placed in screen coordinates, so moves,
 * resizes and tab clicks go through PlaceEmbeddedPages. Device events and input drags are handed
 * to the embedded page they concern.
 */
#include "system/misc_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/log.h"
#include "core/monitor_utils.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "platform/system_actions.h"
#include "ui/dialog_seams.h"
#include "ui/message_dlg.h"
#include "ui/kitctl_messages.h"
#include "ui/messages_ids.h"
#include "ui/gdi_paint.h"

namespace {

// UI text of each tab's caption.
constexpr int kTabText[kMiscTabCount] = {181, 182, 183, 185, 186, 184, 187, 189, 190, 191};

// A static text of the page; the language labels report a click as a command.
class MiscLabel : public QLabel {
 public:
  MiscLabel(int id, const QString& text, QWidget* parent) : QLabel(text, parent), m_id(id) {
    zeb::SetKitCtrlId(this, id);
  }

 protected:
  // The caption offers no choice, so a click on it sends nothing. The parent must be a
  // MessageTarget for a click to be reported; the page passes itself as parent, so the command
  // arrives in its own HandleMessage.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && m_id != IDC_LANGUAGE_CAPTION)
      if (auto* t = dynamic_cast<zeb::MessageTarget*>(parentWidget())) zeb::SendMessage(t, WM_COMMAND, m_id, 0);
    QLabel::mousePressEvent(e);
  }

 private:
  int m_id;
};

}  // namespace

ZEB_MiscDlg::ZEB_MiscDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("MISC")) {}

ZEB_MiscDlg::~ZEB_MiscDlg() {
  // The embedded pages go in the reverse order of their creation.
  m_preferenceDlg.reset();
  m_logoDlg.reset();
  m_mediaServerDlg.reset();
  m_factoryDlg.reset();
  m_auxCloneDlg.reset();
  m_machineInfoDlg.reset();
  m_auxPvwDlg.reset();
}


// The order matters: tabs and pages must exist before the closing resizeEvent can place them, and
// the message the page sends itself applies the show-language preference to the labels just made.
// The null event marks a direct call, for which resizeEvent leaves out the base class handler.
bool ZEB_MiscDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  InitLanguageLabels();
  ApplyChildFont();
  CreateTabButtons();
  CreateEmbeddedPages();
  zeb::SendMessage(this, UM_LANGUAGE_OPTION_CHANGED, 0, 0);
  resizeEvent(nullptr);
  return true;
}

void ZEB_MiscDlg::InitLanguageLabels() {
  m_labels[0] = std::make_unique<MiscLabel>(IDC_LANGUAGE_CAPTION, QStringLiteral("Language        语言:"), this);
  m_labels[1] = std::make_unique<MiscLabel>(IDC_LANGUAGE_ENGLISH, QStringLiteral("English"), this);
  m_labels[2] = std::make_unique<MiscLabel>(IDC_LANGUAGE_CHINESE, QStringLiteral("简体中文"), this);
  const QString name = ReadLanguageSetting();
  // A setting that is neither name gives 0, which matches no label id: neither language is lit,
  // and a click on either label can still choose it.
  m_activeLabel = name == QLatin1String("Chinese") ? IDC_LANGUAGE_CHINESE
                  : name == QLatin1String("English") ? IDC_LANGUAGE_ENGLISH
                                                     : 0;
  ColourLabels();
}

// Missing wins over lit: the active language is drawn grey, not orange, when its file is gone. The
// caption is orange in every case and no file is looked up for it.
void ZEB_MiscDlg::ColourLabels() {
  for (const auto& l : m_labels) {
    if (!l) continue;
    const int id = zeb::KitCtrlId(l.get());
    const bool lit = id == IDC_LANGUAGE_CAPTION || id == m_activeLabel;
    const bool missing = id != IDC_LANGUAGE_CAPTION && !LanguageFileExists(LabelLanguage(id));
    // A language label whose language file is missing is greyed, and a click on it chooses nothing.
    QPalette pal = l->palette();
    const zeb::ColorRef text = missing ? zeb::theme::kMidGrey : lit ? zeb::theme::kOrange : kLabelColor;
    pal.setColor(QPalette::WindowText, zeb::ToQColor(text));
    l->setPalette(pal);
    l->update();
  }
}

void ZEB_MiscDlg::CreateTabButtons() {
  m_tabFont = zeb::gdi::MakeFont(QStringLiteral("Arial"), 21, 700);
  for (int i = 0; i < kMiscTabCount; ++i) {
    CGdipButton& b = Tab(i);
    // The 10 by 10 rectangle only holds the place until resizeEvent applies the cells from Layout.
    // The control id given here is also what other methods compare with 0 to see whether a tab has
    // been created.
    b.Create(g_uiTexts[kTabText[i]], zeb::Rect{0, 0, 10, 10}, this, IDC_MISC_TAB_FIRST + i);
    b.LoadNormalImage(169);
    b.SetTextColor(zeb::theme::kOrange);
    b.setFont(m_tabFont);
    // The dual-screen tab shows a lasting state, so it alone gets a checked picture and toggle
    // mode.
    if (i == MISC_TAB_EXTERN_SOFTWARE) {
      b.LoadCheckedImage(170);
      b.SetToggleMode(true);
    }
    connect(&b, &QAbstractButton::clicked, this, [this, i] { zeb::SendMessage(this, WM_COMMAND, IDC_MISC_TAB_FIRST + i); });
  }
}

// All seven pointers are filled before the first Create() runs, so a page whose set-up leads back
// into this class finds the others present. That is also why the loop needs no null test.
void ZEB_MiscDlg::CreateEmbeddedPages() {
  m_auxPvwDlg = std::make_unique<ZEB_AuxPvwDlg>(this, this);
  m_machineInfoDlg = std::make_unique<ZEB_MachineInfoDlg>(this);
  m_auxCloneDlg = std::make_unique<ZEB_AuxCloneMainDlg>(this);
  m_factoryDlg = std::make_unique<ZEB_FirmwareUpdateDlg>(this);
  m_factoryDlg->SetPage(this);
  m_mediaServerDlg = std::make_unique<ZEB_MediaServerDlg>(this, dynamic_cast<zeb::MessageTarget*>(parentWidget()));
  m_logoDlg = std::make_unique<ZEB_CustomLogoDlg>(this);
  m_preferenceDlg = std::make_unique<ZEB_PreferenceDlg>(this);
  for (MBaseDialog* d : EmbeddedPages())
    d->Create();
}

std::array<MBaseDialog*, 7> ZEB_MiscDlg::EmbeddedPages() const {
  return {m_auxPvwDlg.get(), m_machineInfoDlg.get(), m_auxCloneDlg.get(), m_factoryDlg.get(),
          m_mediaServerDlg.get(), m_logoDlg.get(), m_preferenceDlg.get()};
}

// Null for the keyboard, dual-screen and shut-down tabs and for a number out of range; OnTabButton
// then has nothing to show. A new tab that opens a page needs a case here and an entry in
// EmbeddedPages.
MBaseDialog* ZEB_MiscDlg::EmbeddedPage(int tab) {
  switch (tab) {
    case MISC_TAB_AUX_PREVIEW: return m_auxPvwDlg.get();
    case MISC_TAB_MACHINE_INFO: return m_machineInfoDlg.get();
    case MISC_TAB_AUX_CLONE: return m_auxCloneDlg.get();
    case MISC_TAB_FACTORY: return m_factoryDlg.get();
    case MISC_TAB_MEDIA_SERVER: return m_mediaServerDlg.get();
    case MISC_TAB_CUSTOM_LOGO: return m_logoDlg.get();
    case MISC_TAB_PREFERENCES: return m_preferenceDlg.get();
    default: return nullptr;
  }
}

zeb::LRESULT ZEB_MiscDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  const int w = static_cast<int>(wParam);
  switch (msg) {
    case WM_COMMAND:
      // Tab ids run from 56768 to 56777, so 56773 is tab 5, the factory menu. A command with an id
      // outside the tabs and the two languages is dropped with 0 and does not reach the base
      // class.
      if (w >= IDC_MISC_TAB_FIRST && w < IDC_MISC_TAB_FIRST + kMiscTabCount) OnTabButton(w);
      else if (w == IDC_LANGUAGE_ENGLISH || w == IDC_LANGUAGE_CHINESE) OnLanguageLabel(w);
      return 0;
    case UM_LANGUAGE_OPTION_CHANGED: OnLanguageOptionChanged(); return 0;
    case UM_PANEL_CLOSED: OnPanelClosed(static_cast<unsigned>(wParam)); return 0;
    default: return CHostedPage::HandleMessage(msg, wParam, lParam);
  }
}

// Turns the control id back into a tab number. The keyboard and preview requests are posted rather
// than sent, so the owner handles them after the click has been dealt with.
void ZEB_MiscDlg::OnTabButton(int id) {
  const int tab = id - IDC_MISC_TAB_FIRST;
  QObject* owner = dynamic_cast<QObject*>(Owner());
  switch (tab) {
    case MISC_TAB_KEYBOARD: zeb::PostMessage(owner, UM_SHOW_KEYBOARD, 1, 0); return;
    case MISC_TAB_AUX_PREVIEW:
      m_auxPvwDlg->ShowPanel(true);
      zeb::PostMessage(owner, UM_SHOW_INPUT_PANEL, 1, 1);
      return;
    case MISC_TAB_EXTERN_SOFTWARE: OnExternSoftware(); return;
    case MISC_TAB_SHUT_DOWN: OnShutDown(); return;
    default:
      if (MBaseDialog* page = EmbeddedPage(tab)) {
        // The page is placed before it is shown, so it does not appear at an old position and then
        // jump. raise() puts it in front of embedded pages that are already open.
        PlaceEmbeddedPages();
        page->ShowPanel(true);
        page->raise();
      }
      return;
  }
}

// With a second monitor the owner is told to toggle and the button keeps its state. Without one
// the button ends unchecked and a message is shown; the owner still gets the toggle if the button
// already read unchecked, so switching dual-screen mode off is not held back, while a button that
// read checked sends nothing.
void ZEB_MiscDlg::OnExternSoftware() {
  CGdipButton& b = Tab(MISC_TAB_EXTERN_SOFTWARE);
  const bool checked = b.IsChecked() != 0;
  if (EnumMonitors()) {
    if (auto* o = Owner()) zeb::SendMessage(o, UM_TOGGLE_DUAL_SCREEN, 0, 0);
    b.SetTextColor(zeb::theme::kOrange);
    return;
  }
  if (!checked)
    if (auto* o = Owner()) zeb::SendMessage(o, UM_TOGGLE_DUAL_SCREEN, 0, 0);
  b.SetChecked(0);
  b.SetTextColor(zeb::theme::kOrange);
  qCInfo(lcUi) << "extern screen refused: no second monitor";
  zeb::CurrentDialogSeams().showMessage(SIDS_43, 0);
}

void ZEB_MiscDlg::OnShutDown() {
  zeb::DialogSeams& ask = zeb::CurrentDialogSeams();
  if (ask.showMessage(SIDS_179, MB_OKCANCEL_FLAG) != 1) return;
  zeb::SystemActions& sys = zeb::CurrentSystemActions();
  // Whether the PC may be powered off is known before anything is closed: a
  // refusal leaves the program running.
  if (const zeb::SystemActionResult can = sys.CanPowerOff(); !can.ok) {
    qCWarning(lcUi) << "shut down refused:" << can.error;
    ask.showMessage(SIDS_180, MB_ICON_FLAGS);
    return;
  }
  // The main window closes first and saves the current project; only then is
  // the power-off asked for.
  if (auto* o = Owner()) zeb::SendMessage(o, WM_CLOSE, 0, 0);
  // By now the owner has been told to close, so a failure is logged and reported but nothing is
  // reopened.
  if (const zeb::SystemActionResult off = sys.PowerOff(); !off.ok) {
    qCWarning(lcUi) << "shut down failed:" << off.error;
    ask.showMessage(SIDS_180, MB_ICON_FLAGS);
  }
}

void ZEB_MiscDlg::RelayExternalDeviceData(const std::uint8_t* data, const std::int32_t* count, const char* sender) {
  if (m_mediaServerDlg) m_mediaServerDlg->DispatchDeviceData(data, count, sender);
}

void ZEB_MiscDlg::OnAppClose() {
  if (m_mediaServerDlg) m_mediaServerDlg->SaveDeviceFileOnClose();
}

// The machine information page gets each event first. Some events are then also used here: the
// status value, for one, is cut to its low byte for the clone mask, so 0x0103 gives 0x03. The
// factory menu comes last because its null test leaves the method; handling for other pages
// belongs above that test.
void ZEB_MiscDlg::OnDeviceEvent(int id, int value) {
  if (m_machineInfoDlg) m_machineInfoDlg->OnDeviceEvent(id, value);
  if (id == EVT_MV_LABEL) ReloadMultiviewLayout();
  if (id == EVT_DEVICE_LINK_STATE && m_mediaServerDlg) m_mediaServerDlg->OnDeviceConnectionChanged(value);
  if (id == EVT_STATUS) SetAuxCloneMask(static_cast<std::uint8_t>(value & 0xFF));
  if (id == EVT_BOARD_SLOT) RefreshAuxClonePresence();
  if (!m_factoryDlg) return;
  switch (id) {
    case EVT_FW_ERASE_RESULT: m_factoryDlg->OnPanelEraseResult(value); break;
    case EVT_FW_BLOCK_ACK: m_factoryDlg->OnPanelBlockAck(value); break;
    case EVT_USB_FW_ERASE_RESULT: m_factoryDlg->OnUsbKeyboardEraseResult(value); break;
    case EVT_USB_FW_BLOCK_ACK: m_factoryDlg->OnUsbKeyboardBlockAck(value); break;
    case EVT_DETECT_DONE: m_factoryDlg->OnKeyboardDetectionDone(); break;
    case EVT_DETECT_ERROR: m_factoryDlg->OnKeyboardDetectionError(static_cast<std::uint8_t>(value)); break;
    default: break;
  }
}

std::vector<QWidget*> ZEB_MiscDlg::OpenEmbeddedPages() const {
  std::vector<QWidget*> out;
  for (MBaseDialog* d : EmbeddedPages())
    if (d && d->isVisible()) out.push_back(d);
  return out;
}

void ZEB_MiscDlg::RefreshUpdateFiles() {
  if (m_factoryDlg) m_factoryDlg->RefreshUpdateFiles();
}

// Hides or shows all three labels together; the chosen language itself stays as it is.
void ZEB_MiscDlg::OnLanguageOptionChanged() {
  const bool show = GetSystemContext().preferences[PREF_SHOW_LANGUAGE] != 0;
  for (const auto& l : m_labels)
    if (l) l->setVisible(show);
}

QString ZEB_MiscDlg::LabelLanguage(int id) {
  return id == IDC_LANGUAGE_CHINESE ? QStringLiteral("Chinese") : QStringLiteral("English");
}

// A click on the active label changes nothing. The owner receives the label's distance from the
// caption id, so English is 1387 - 1386 = 1 and Chinese is 2. The colours are refreshed last, when
// m_activeLabel already holds the new choice.
void ZEB_MiscDlg::OnLanguageLabel(int id) {
  if (id == m_activeLabel) return;
  if (!LanguageFileExists(LabelLanguage(id))) return;  // no texts to switch to
  m_activeLabel = id;
  if (auto* o = Owner()) zeb::SendMessage(o, UM_SET_LANGUAGE, static_cast<zeb::WPARAM>(id - IDC_LANGUAGE_CAPTION), 0);
  ColourLabels();
}

void ZEB_MiscDlg::OnPanelClosed(unsigned dialogId) {
  if (dialogId == 224) zeb::PostMessage(dynamic_cast<QObject*>(Owner()), UM_SHOW_INPUT_PANEL, 0, 0);
}

void ZEB_MiscDlg::ShowPanel(bool show) {
  CHostedPage::ShowPanel(show);
  // An open media-server page stays open, but only over its own page: while
  // another page is shown it steps away, and it comes back with this page.
  if (m_mediaServerDlg) m_mediaServerDlg->SetAway(!show);
  if (show) return;
  // The media-server page is left out of this list on purpose: SetAway has already dealt with it,
  // and hiding it here as well would close a page that has to come back.
  for (MBaseDialog* d : std::initializer_list<MBaseDialog*>{m_auxPvwDlg.get(), m_machineInfoDlg.get(), m_auxCloneDlg.get(),
                                                            m_factoryDlg.get(), m_logoDlg.get(), m_preferenceDlg.get()})
    if (d && d->isVisible()) d->ShowPanel(false);
}

// Button captions are copied from g_uiTexts when they are set, so a new language needs them set
// again. Tabs with control id 0 do not exist yet and are passed over.
void ZEB_MiscDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  for (MBaseDialog* d : EmbeddedPages())
    if (d) d->ApplyLanguage();
  for (int i = 0; i < kMiscTabCount; ++i)
    if (Tab(i).GetDlgCtrlID() != 0) Tab(i).SetCaption(g_uiTexts[kTabText[i]]);
  update(0, 0, width(), 32);
}

void ZEB_MiscDlg::RedrawSubPages() {
  if (m_auxPvwDlg && m_auxPvwDlg->isVisible()) m_auxPvwDlg->RedrawAll();
  // repaint() draws the open pages at once, while update() leaves this page to the next paint
  // event.
  for (MBaseDialog* d : EmbeddedPages())
    if (d && d->isVisible()) d->repaint();
  update();
}

void ZEB_MiscDlg::SetExternScreenButton(bool on) {
  Tab(MISC_TAB_EXTERN_SOFTWARE).SetChecked(on ? 1 : 0);
  Tab(MISC_TAB_EXTERN_SOFTWARE).SetTextColor(zeb::theme::kOrange);
}

// For a window of 1000 by 700, R is 992 by 660, so h = 660 / 12 - 14 = 41 and w = (992 - 114) / 8
// = 109. The 114 is seven gaps of 14 plus 8 at each side. Labels are half a tab wide and two
// thirds as high: 54 by 27, starting at x 12, 80 and 148. The tabs start 14 below them at y 85.
ZEB_MiscDlg::Cells ZEB_MiscDlg::Layout(const zeb::Rect& window) {
  const zeb::Rect R{window.left + 4, window.top + 36, window.right - 4, window.bottom - 4};
  const int h = R.Height() / 12 - 14;
  const int w = (R.Width() - 114) / 8;
  Cells out;
  zeb::Rect r{R.left + 8, R.top + 8, R.left + w / 2 + 8, R.top + h * 2 / 3 + 8};
  for (int i = 0; i < 3; ++i) {
    out.labels[static_cast<std::size_t>(i)] = r;
    const int width = r.Width();
    r.left = r.right + 14;
    r.right = r.left + width;
  }
  zeb::Rect t{R.left + 8, r.bottom + 14, R.left + 8 + w, r.bottom + 14 + h};
  for (int i = 0; i < kMiscTabCount; ++i) {
    out.tabs[static_cast<std::size_t>(i)] = t;
    // Tab 7 is the eighth and fills the row, so tabs 8 and 9 start a second one; in the 1000 by
    // 700 example it begins at y 140.
    if (i == 7) t = {R.left + 8, t.bottom + 14, R.left + 8 + w, t.bottom + 14 + h};
    else t.Offset(w + 14, 0);
  }
  return out;
}

// Leaves a strip free at the right: a fifth of the width but at least 345, less 4. A width of 1920
// gives 384, so the page ends 380 before the right edge; a width of 1000 falls back to 345 and
// ends 341 before it.
zeb::Rect ZEB_MiscDlg::MultiviewerRect(const zeb::Rect& S) {
  const int s = S.Width() / 5 > 345 ? S.Width() / 5 : 345;
  return {S.left + 4, S.top + 36, S.right - (s - 4), S.bottom - 4};
}

zeb::Rect ZEB_MiscDlg::EmbeddedRect(const zeb::Rect& S) { return {S.left + 4, S.top + 36, S.right, S.bottom}; }

// The embedded pages are pop-ups, so their geometry is in screen coordinates and has to be worked
// out again whenever this page moves. The null tests let early move and resize events pass before
// CreateEmbeddedPages has run.
void ZEB_MiscDlg::PlaceEmbeddedPages() {
  if (!m_auxPvwDlg) return;
  const QPoint tl = mapToGlobal(QPoint(0, 0));
  const zeb::Rect S{tl.x(), tl.y(), tl.x() + width(), tl.y() + height()};
  m_auxPvwDlg->setGeometry(MultiviewerRect(S).ToQRect());
  if (!m_machineInfoDlg) return;
  const QRect e = EmbeddedRect(S).ToQRect();
  for (MBaseDialog* d : std::initializer_list<MBaseDialog*>{m_machineInfoDlg.get(), m_auxCloneDlg.get(), m_factoryDlg.get(),
                                                            m_mediaServerDlg.get(), m_logoDlg.get(), m_preferenceDlg.get()})
    d->setGeometry(e);
}

void ZEB_MiscDlg::resizeEvent(QResizeEvent* e) {
  const Cells cells = Layout({0, 0, width(), height()});
  // A label whose text is wider than its cell (the caption with its Chinese part
  // on a narrow page) takes the width it needs; the labels after it move along.
  // Measuring them loads the Chinese font: a hidden page waits until it shows.
  int shift = 0;
  for (int i = 0; i < 3 && isVisible(); ++i) {
    QLabel* l = m_labels[static_cast<std::size_t>(i)].get();
    if (!l) continue;
    QRect r = cells.labels[static_cast<std::size_t>(i)].ToQRect().translated(shift, 0);
    const int need = l->sizeHint().width();
    // With a cell 54 wide and a text that needs 120, shift grows by 66 and each later label starts
    // 66 further right. The tabs below keep their places.
    if (need > r.width()) {
      shift += need - r.width();
      r.setWidth(need);
    }
    l->setGeometry(r);
  }
  for (int i = 0; i < kMiscTabCount; ++i)
    if (Tab(i).GetDlgCtrlID() != 0) Tab(i).setGeometry(cells.tabs[static_cast<std::size_t>(i)].ToQRect());
  PlaceEmbeddedPages();
  if (e) CHostedPage::resizeEvent(e);
}

// resizeEvent skips the labels while the page is hidden, so they get their places here, once it
// counts as visible.
void ZEB_MiscDlg::showEvent(QShowEvent* e) {
  CHostedPage::showEvent(e);
  resizeEvent(nullptr);
}

void ZEB_MiscDlg::moveEvent(QMoveEvent* e) {
  CHostedPage::moveEvent(e);
  PlaceEmbeddedPages();
}

void ZEB_MiscDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_177, 0);
  FillBackground(&p, true);
}

void ZEB_MiscDlg::FollowTakeTargetSwitch() {
  if (m_auxPvwDlg) m_auxPvwDlg->ApplyFollowKeyboardPreference();
}
void ZEB_MiscDlg::ReloadMultiviewLayout() {
  if (m_auxPvwDlg) m_auxPvwDlg->LoadLayoutFromMachine();
}
void ZEB_MiscDlg::StepInputPreviewCell(bool forward) {
  if (m_auxPvwDlg) m_auxPvwDlg->MoveCellSelection(forward);
}
// A drag still under way passes -1 instead of an input number; InputDropped passes the real number
// through the same call.
void ZEB_MiscDlg::InputDraggedOver(zeb::Point screen) {
  if (m_auxPvwDlg) m_auxPvwDlg->DragInputOver(-1, screen);
}
void ZEB_MiscDlg::InputDropped(const zeb::InputPiece& piece, zeb::Point screen) {
  if (!m_auxPvwDlg) return;
  switch (piece.kind) {
    case zeb::InputPiece::Whole: m_auxPvwDlg->DragInputOver(piece.input, screen); break;
    case zeb::InputPiece::Quarter: m_auxPvwDlg->DragInputQuadOver(piece.input, piece.part, screen); break;
    case zeb::InputPiece::RightPart: m_auxPvwDlg->DragInputSplitOver(piece.input, piece.part, screen); break;
  }
}
// A negative input number is still passed on for a whole input, but is ignored for a quarter or a
// right part.
void ZEB_MiscDlg::InputClicked(const zeb::InputPiece& piece) {
  if (!m_auxPvwDlg) return;
  if (piece.kind == zeb::InputPiece::Whole) m_auxPvwDlg->PutInput(piece.input);
  else if (piece.input < 0) return;
  else if (piece.kind == zeb::InputPiece::Quarter) m_auxPvwDlg->PutInputQuad(piece.input, piece.part);
  else m_auxPvwDlg->PutInputSplit(piece.input, piece.part);
}
