// Main window: the two page bars, the collapse button and page switching on both screens.
#include "core/color.h"
#include "core/monitor_utils.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/window_registry.h"

namespace {
// Builds a row of page buttons for each of two screens and switches the page a screen shows. A
// click is sent to the window as WM_COMMAND and comes back to OnPageButton or OnSecondPageButton,
// which turns away a page the other screen holds and then calls ShowPage or ShowSecondScreenPage.
// Those hide the old page, store the new one in m_currentPage or m_currentPage2, lay out, show it
// and bring the shared panels in line. CreatePageButtons has to run first, because the handlers
// change buttons it creates.
constexpr unsigned kPageFace = 169, kPageFaceChecked = 170;
constexpr unsigned kCollapseFace = 332, kCollapseFaceChecked = 333;

bool IsPage(int page) { return page >= 0 && page < PAGE_COUNT; }
}  // namespace

// The answer rests on the monitor list as last read, so CreatePageButtons and OnCollapseBar call
// EnumMonitors first. With an empty second rectangle the window works as on one screen, even when
// the dual-screen switch is on.
bool CZEB_T1Dlg::IsDualMode() const { return m_dualScreen && !MonitorRects[1].IsEmpty(); }

// May be called again, as OnToggleDualScreen does. m_buttonsCreated keeps creation and the signal
// connections to the first call, since a second connect would send a click twice; later calls
// renew the placing, the visibility and the collapse state.
void CZEB_T1Dlg::CreatePageButtons() {
  EnumMonitors();
  const zeb::layout::Bars bars = zeb::layout::PageBars(LayoutInput());
  const bool dual = IsDualMode();
  for (int i = 0; i < PAGE_COUNT; ++i) {
    const QString caption = g_uiTexts[kPageCaptionText[i]];
    CGdipButton& b1 = m_pageButtons[i];
    if (!m_buttonsCreated) {
      b1.Create(caption, zeb::Rect{0, 0, 10, 10}, this, IDC_PAGE_FIRST + i);
      b1.LoadNormalImage(kPageFace);
      b1.LoadCheckedImage(kPageFaceChecked);
      b1.SetRadioMode(true);
      b1.SetTextColor(i == 0 ? zeb::theme::kOrange : zeb::theme::kLightText);
      b1.SetChecked(i == 0 ? 1 : 0);
      b1.setFont(m_barFont);
      // i is captured by value because the loop variable is gone when the click comes. Button 3
      // sends IDC_PAGE_FIRST + 3, and OnPageButton subtracts the base to get 3 again.
      connect(&b1, &QAbstractButton::clicked, this, [this, i] { zeb::SendMessage(this, WM_COMMAND, IDC_PAGE_FIRST + i); });
    }
    b1.setGeometry(bars.bar1[i].ToQRect());

    CGdipButton& b2 = m_page2Buttons[i];
    if (!m_buttonsCreated) {
      b2.Create(caption, zeb::Rect{0, 0, 10, 10}, this, IDC_PAGE2_FIRST + i);
      b2.LoadNormalImage(kPageFace);
      b2.LoadCheckedImage(kPageFaceChecked);
      b2.SetRadioMode(true);
      const bool enabled = !IsScreen2Disabled(i);
      b2.SetChecked(i == PAGE_DESTINATION && enabled ? 1 : 0);
      b2.SetEnabled(enabled);
      b2.SetTextColor(enabled ? zeb::theme::kLightText : zeb::theme::kDarkText);
      b2.setFont(m_barFont);
      connect(&b2, &QAbstractButton::clicked, this, [this, i] { zeb::SendMessage(this, WM_COMMAND, IDC_PAGE2_FIRST + i); });
    }
    if (dual)
      b2.setGeometry(bars.bar2[i].ToQRect());
    else
      b2.hide();
  }
  if (dual)
    for (CGdipButton& b2 : m_page2Buttons) b2.show();
  if (!m_buttonsCreated) {
    m_collapseButton.Create(QString(), zeb::Rect{0, 0, 20, 20}, this, IDC_COLLAPSE_BAR);
    m_collapseButton.LoadNormalImage(kCollapseFace);
    m_collapseButton.LoadCheckedImage(kCollapseFaceChecked);
    m_collapseButton.SetToggleMode(true);
    m_collapseButton.SetTextColor(zeb::theme::kOrange);
    connect(&m_collapseButton, &QAbstractButton::clicked, this, [this] { zeb::SendMessage(this, WM_COMMAND, IDC_COLLAPSE_BAR); });
  }
  m_collapseButton.SetCaption(QString());
  m_collapseButton.SetChecked(0);
  m_collapseButton.setGeometry(bars.collapse.ToQRect());
  m_collapseButton.show();
  m_collapseButton.raise();
  m_buttonsCreated = true;
}

void CZEB_T1Dlg::OnPageButton(int id) {
  const int n = id - IDC_PAGE_FIRST;
  if (!IsPage(n)) return;
  const bool dual = IsDualMode();
  // With two screens, a page held by screen 2 is not shown here too: its check is cleared and
  // nothing switches. With one screen, m_currentPage2 may still name a page from dual use;
  // forgetting it frees that page for screen 1, and OnToggleDualScreen opens PAGE_DESTINATION when
  // it finds PAGE_NONE.
  if (n == m_currentPage || n == m_currentPage2) {
    if (dual && n == m_currentPage2) {
      m_pageButtons[n].SetChecked(0);
      return;
    }
    if (!dual) m_currentPage2 = PAGE_NONE;
  }
  // This also clears the button of the page already showing when it is clicked again; the true
  // passed to ShowPage below makes it put the check back.
  if (IsPage(m_currentPage)) m_pageButtons[m_currentPage].SetChecked(0);
  UpdatePageLeds(n);
  ShowPage(n, true);
}

void CZEB_T1Dlg::ShowPage(int n, bool recheck) {
  if (!IsPage(n)) return;
  MakePageOnFirstUse(n);
  const int p = m_currentPage;
  if (n == p) {
    if (recheck) m_pageButtons[n].SetChecked(1);
    return;
  }
  if (IsPage(p)) {
    m_host.ShowPage(p, false);
    m_pageButtons[p].SetTextColor(zeb::theme::kLightText);
    m_pageButtons[p].repaint();
    LeavePage(p);
  }
  m_currentPage = n;
  m_pageButtons[n].SetChecked(1);
  RecalcLayout(0, false);
  m_pageButtons[n].SetTextColor(zeb::theme::kOrange);
  m_pageButtons[n].repaint();
  m_host.ShowPage(n, true);
  ShowPagePanels(n);
}

void CZEB_T1Dlg::LeavePage(int page) {
  if (page == PAGE_LAYER) m_mainDlg->ShowLayerCells(false);
  else if (page == PAGE_AUX_SETTING) m_auxSetDlg->RefreshCanvas();
}

void CZEB_T1Dlg::OnSecondPageButton(int id) {
  const int n = id - IDC_PAGE2_FIRST;
  // The disabled test is repeated here because the command can arrive without a click:
  // OnToggleDualScreen posts the id of PAGE_DESTINATION itself.
  if (!IsPage(n) || IsScreen2Disabled(n)) return;
  if (n == m_currentPage) {
    m_page2Buttons[n].SetChecked(0);
    return;
  }
  if (n == m_currentPage2) return;
  if (IsPage(m_currentPage2)) m_page2Buttons[m_currentPage2].SetChecked(0);
  UpdatePageLeds(n);
  ShowSecondScreenPage(n, true);
}

// The flag has no effect here: for a page already showing, OnSecondPageButton returns before it
// unchecks anything, so there is no check to restore.
void CZEB_T1Dlg::ShowSecondScreenPage(int n, bool) {
  if (!IsPage(n)) return;
  MakePageOnFirstUse(n);
  const int q = m_currentPage2;
  if (n == q) return;
  if (IsPage(q)) {
    m_host.ShowPage(q, false);
    m_page2Buttons[q].SetTextColor(zeb::theme::kLightText);
    m_page2Buttons[q].repaint();
  }
  m_currentPage2 = n;
  m_page2Buttons[n].SetChecked(1);
  RecalcLayout(1, false);
  m_page2Buttons[n].SetTextColor(zeb::theme::kOrange);
  m_page2Buttons[n].repaint();
  m_host.ShowPage(n, true);
  ShowSecondScreenPanels(n);
}

namespace {

// The colour-keyer layer key mode belongs to the COLOR KEYER page; key 74's lamp shows it.
void FollowColorKeyerMode(int page) {
  CSystemContext& c = GetSystemContext();
  KeyRecord& k = c.keys[zeb::kKeyColorKeyer];
  // Both branches act on a change alone, so going from one other page to another leaves the key's
  // record untouched. ShowPagePanels and ShowSecondScreenPanels both come here, so a page opened
  // on either screen can switch the mode.
  if (page != PAGE_COLOR_KEYER && c.layerKeyMode == zeb::kLayerModeColorKeyer) {
    c.layerKeyMode = 0;
    k.lampA = 0, k.lampB = 0, k.mode = 0, k.changed = 1;
  } else if (page == PAGE_COLOR_KEYER && c.layerKeyMode != zeb::kLayerModeColorKeyer) {
    k.lampA = 0, k.lampB = 1, k.mode = 0, k.changed = 1;
    c.layerKeyMode = zeb::kLayerModeColorKeyer;
  }
}

void Show(MBaseDialog& w, bool show) {
  if (w.isVisible() != show) w.ShowPanel(show);
}

// A panel made on its first use is not made to be hidden.
void HideIfBuilt(MBaseDialog* w) {
  if (w) Show(*w, false);
}

}  // namespace

void CZEB_T1Dlg::ShowPagePanels(int n) {
  FollowColorKeyerMode(n);
  // The window showing first shows no panel: they follow the page once made.
  if (!m_latePagesMade) return;
  auto mainLayer = [this](bool show) {
    if (m_mainDlg->isVisible() != show) m_mainDlg->setVisible(show);
  };
  switch (n) {
    case PAGE_OUTPUT:
      SetOutputPanelBank(0);
      Show(*m_outputInfoDlg, true);
      m_auxSetDlg->RefreshCanvas();
      mainLayer(true);
      m_mainDlg->ShowLayerCells(false);
      m_mainDlg->SwitchEditMode(MAIN_MODE_OUTPUTS);
      m_mainDlg->SetPvwPgmMode(0);
      Show(*m_inputSrcDlg, false);
      Show(*m_layerInfoDlg, false);
      break;
    case PAGE_LAYER:
      m_layerInfoDlg->SetMainAux(0);
      Show(*m_inputSrcDlg, true);
      HideIfBuilt(m_outputInfoDlg.IfBuilt());
      Show(*m_layerInfoDlg, true);
      mainLayer(true);
      m_mainDlg->SetPvwPgmMode(0);
      m_auxSetDlg->RefreshCanvas();
      m_mainDlg->SetEditMode(MAIN_MODE_LAYERS);
      m_mainDlg->SwitchEditMode(MAIN_MODE_LAYERS);
      m_mainDlg->ShowLayerCells(true);
      break;
    case PAGE_PRESETS:
      mainLayer(false);
      m_mainDlg->ShowLayerCells(false);
      m_auxSetDlg->RefreshCanvas();
      Show(*m_inputSrcDlg, false);
      HideIfBuilt(m_outputInfoDlg.IfBuilt());
      Show(*m_layerInfoDlg, false);
      break;
    case PAGE_INPUT_SETTING:
      mainLayer(false);
      m_mainDlg->ShowLayerCells(false);
      Show(*m_inputSrcDlg, true);
      HideIfBuilt(m_outputInfoDlg.IfBuilt());
      Show(*m_layerInfoDlg, false);
      m_auxSetDlg->RefreshCanvas();
      break;
    // The input source and layer panels are not shown or hidden here, so they stay as the previous
    // page left them: up after PAGE_LAYER, hidden after PAGE_PRESETS.
    case PAGE_AUX_SETTING:
      SetOutputPanelBank(1);
      m_layerInfoDlg->SetMainAux(1);
      mainLayer(false);
      m_mainDlg->ShowLayerCells(false);
      Show(*m_auxSetDlg, true);
      HideIfBuilt(m_outputInfoDlg.IfBuilt());
      m_auxSetDlg->RefreshCanvas();
      break;
    case PAGE_COLOR_KEYER:
      Show(*m_inputSrcDlg, false);
      HideIfBuilt(m_outputInfoDlg.IfBuilt());
      Show(*m_layerInfoDlg, false);
      m_colorKeyerDlg->RefreshKeyableLayers();
      m_auxSetDlg->RefreshCanvas();
      mainLayer(true);
      m_mainDlg->SwitchEditMode(MAIN_MODE_KEYER);
      m_mainDlg->ShowLayerCells(true);
      m_mainDlg->SetPvwPgmMode(0);
      break;
    default:
      mainLayer(false);
      m_mainDlg->ShowLayerCells(false);
      Show(*m_inputSrcDlg, false);
      HideIfBuilt(m_outputInfoDlg.IfBuilt());
      Show(*m_layerInfoDlg, false);
      m_auxSetDlg->RefreshCanvas();
      break;
  }
  // A page's native window made on its first show lies on top of the server's
  // stacking: the shared panels go back above it.
  RestackChildren();
  // The floating windows stay above the pages.
  RaiseFloatingWindows();
}

void CZEB_T1Dlg::ShowSecondScreenPanels(int n) {
  FollowColorKeyerMode(n);
  if (!m_latePagesMade) return;
  if (n == PAGE_PRESETS) return;
  // The panels exist once and follow screen 1 while it shows a page listed here. With PAGE_PRESETS
  // on screen 1, for example, the default is taken and they are hidden below.
  switch (m_currentPage) {
    case PAGE_OUTPUT: case PAGE_LAYER: case PAGE_INPUT_SETTING: case PAGE_AUX_SETTING: case PAGE_COLOR_KEYER:
    case PAGE_MISC:
      return;  // screen 1 keeps its panels
    default:
      break;
  }
  if (m_mainDlg->isVisible()) m_mainDlg->hide();
  Show(*m_inputSrcDlg, false);
  HideIfBuilt(m_outputInfoDlg.IfBuilt());
  Show(*m_layerInfoDlg, false);
}

void CZEB_T1Dlg::OnCollapseBar() {
  const QRect c = rect();
  // Screen 1 begins at the client's left edge, or right of monitor 2 when that lies left.
  EnumMonitors();
  // With monitor 2 from -1920 to 0 and monitor 1 starting at 0, the window's x = 0 is monitor 2's
  // left edge, so screen 1 begins at 1920.
  const bool m2Left = IsDualMode() && MonitorRects[1].left < MonitorRects[0].left;
  const int base = m2Left ? MonitorRects[1].Width() : c.left();
  // The two orders mirror each other: collapsing moves the buttons away before the pages are laid
  // out, expanding lays out first and then brings the buttons back. With base 0, collapsed buttons
  // stand at -kButtonWidth and the collapse button at 0; expanded, they stand at 0 and
  // kButtonWidth.
  if (m_collapseButton.IsChecked()) {
    for (CGdipButton& b : m_pageButtons) b.move(base - zeb::layout::kButtonWidth, b.y());
    m_collapseButton.move(base, m_collapseButton.y());
    RecalcLayout(2, true);
  } else {
    RecalcLayout(2, true);
    for (CGdipButton& b : m_pageButtons) b.move(base, b.y());
    m_collapseButton.move(base + zeb::layout::kButtonWidth, m_collapseButton.y());
  }
  m_collapseButton.raise();
}
