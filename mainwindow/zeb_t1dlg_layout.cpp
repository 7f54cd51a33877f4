// Main window: creating the pages and panels, laying them out on one or two
// monitors, and following display changes.
#include <QCoreApplication>
#include <QResizeEvent>

#include "core/log.h"
#include "core/monitor_utils.h"
#include "core/text/ui_texts.h"
#include "mainwindow/zeb_t1dlg.h"
#include "ui/role_layer.h"

using zeb::layout::Win;

zeb::layout::Input CZEB_T1Dlg::LayoutInput() const {
  zeb::layout::Input in;
  in.m1 = MonitorRects[0];
  in.m2 = MonitorRects[1];
  in.dualFlag = m_dualScreen;
  in.collapsed = m_collapseButton.IsChecked() != 0;
  in.window = zeb::Rect::FromQRect(geometry());
  in.page1 = m_currentPage;
  in.page2 = m_currentPage2;
  return in;
}

QWidget* CZEB_T1Dlg::LayoutWindow(Win win) {
  // A page not made yet is placed when it is made.
  switch (win) {
    case Win::MainWindow: return this;
    case Win::LockScreen: return m_lockDlg.IfBuilt();
    case Win::StatusStrip: return m_stateDlg.IfBuilt();
    case Win::Project: return &m_projectDlg;
    case Win::Destination: return m_destinationDlg.IfBuilt();
    case Win::Output: return m_outputDlg.IfBuilt();
    case Win::Layer: return m_layerDlg.IfBuilt();
    case Win::Presets: return m_presetsDlg.IfBuilt();
    case Win::InputSetting: return m_inputSetDlg.IfBuilt();
    case Win::AuxSetting: return m_auxSetDlg.IfBuilt();
    case Win::Transition: return m_effectDlg.IfBuilt();
    case Win::ColorKeyer: return m_colorKeyerDlg.IfBuilt();
    case Win::Background: return m_backgroundDlg.IfBuilt();
    case Win::LayerTemplate: return m_layerTempDlg.IfBuilt();
    case Win::Misc: return m_miscDlg.IfBuilt();
    case Win::MainLayer: return m_mainDlg.IfBuilt();
    case Win::InputsPanel: return m_inputSrcDlg.IfBuilt();
    case Win::OutputInfo: return m_outputInfoDlg.IfBuilt();
    case Win::LayerInfo: return m_layerInfoDlg.IfBuilt();
  }
  return nullptr;
}

std::vector<QWidget*> CZEB_T1Dlg::Popups() {
  // The MISC page's open embedded pages are owned by this window too; they stay below the tool windows.
  std::vector<QWidget*> out;
  if (ZEB_MiscDlg* misc = m_miscDlg.IfBuilt()) out = misc->OpenEmbeddedPages();
  for (QWidget* w : std::initializer_list<QWidget*>{m_editNumDlg.IfBuilt(), m_stateDlg.IfBuilt(), m_keyboardDlg.IfBuilt(),
                                                    m_progressDlg.IfBuilt(), m_lockDlg.IfBuilt()})
    if (w) out.push_back(w);
  return out;
}

template <typename Call>
void CZEB_T1Dlg::ForEachLatePage(Call call) {
  // In the order the pages were made in when all were made with the window.
  call(m_keyboardDlg);
  call(m_destinationDlg);
  call(m_outputDlg);
  call(m_mainDlg);
  call(m_layerDlg);
  call(m_inputSrcDlg);
  call(m_inputSetDlg);
  call(m_presetsDlg);
  call(m_colorKeyerDlg);
  call(m_auxSetDlg);
  call(m_effectDlg);
  call(m_miscDlg);
  call(m_backgroundDlg);
  call(m_outputInfoDlg);
  call(m_layerInfoDlg);
  call(m_progressDlg);
  call(m_editNumDlg);
  call(m_stateDlg);
  call(m_lockDlg);
  call(m_layerTempDlg);
  call(m_messageDlg);
}

void CZEB_T1Dlg::MakeLatePages() {
  if (m_latePagesMade) return;
  m_latePagesMade = true;
  ForEachLatePage([this](auto& page) {
    if (!MadeOnFirstUse(&page)) page.get();
  });
  RestackChildren();
}

bool CZEB_T1Dlg::MadeOnFirstUse(const void* late) const {
  // Built with the window (tests, or a window that does not show first) every page is made at once.
  if (!m_showFirst) return false;
  return late == &m_inputSetDlg || late == &m_layerTempDlg || late == &m_colorKeyerDlg || late == &m_outputInfoDlg ||
         late == &m_effectDlg;
}

void CZEB_T1Dlg::MakePageOnFirstUse(int page) {
  // The output parameter panel shows on the OUTPUT and AUX pages: made before
  // their layout, which places it.
  if (page == PAGE_OUTPUT || page == PAGE_AUX_SETTING) m_outputInfoDlg.get();
  if (page == PAGE_INPUT_SETTING) m_inputSetDlg.get();
  else if (page == PAGE_TRANSITION) m_effectDlg.get();
  else if (page == PAGE_LAYER_TEMPLATE) m_layerTempDlg.get();
  else if (page == PAGE_COLOR_KEYER) m_colorKeyerDlg.get();
}

void CZEB_T1Dlg::MakeNextLatePage() {
  if (!m_latePagesPending) return;
  // One page per turn; a page some event used first is made already.
  bool made = false;
  ForEachLatePage([this, &made](auto& page) {
    if (made || page.Built() || MadeOnFirstUse(&page)) return;
    page.get();
    made = true;
  });
  if (made) QTimer::singleShot(0, this, [this] { MakeNextLatePage(); });
  else FinishLatePages();
}

void CZEB_T1Dlg::OnPageBuilt(QWidget* page) {
  RegisterPage(dynamic_cast<zeb::PageClient*>(page));
  // Made before the window laid its pages out: placed with the others then.
  if (m_pagesPlaced) PlacePage(page);
  // The colour keyer made after a layer was selected shows that layer's keyer.
  if (const zeb::LayerPanel* panel = m_host.Find<zeb::LayerPanel>();
      page == m_colorKeyerDlg.IfBuilt() && m_pagesPlaced && panel && panel->KeyerLayer() >= 0)
    m_colorKeyerDlg->LoadKeyerOfLayer(panel->KeyerLayer());
  if (page == m_outputInfoDlg.IfBuilt() && m_outputInfoDlg->MainAux() != m_outputPanelBank)
    m_outputInfoDlg->SetMainAux(m_outputPanelBank);
  if (m_pagesComplete) {
    // Made on its first use, after the start-up: its texts, and below the panels and bars.
    if (auto* base = dynamic_cast<MBaseDialog*>(page)) base->ApplyLanguage();
    RestackChildren();
    qCDebug(lcUi) << "page made on its first use:" << page->metaObject()->className();
  }
}

void CZEB_T1Dlg::PlacePage(QWidget* page) {
  // Pages and panels are child windows of the main window; the status strip,
  // the on-screen keyboard, the number-entry window, the busy window and the
  // lock screen are frameless tool windows it owns, placed in screen coordinates.
  const Qt::WindowFlags popup = Qt::Tool | Qt::FramelessWindowHint;
  page->setFont(ChildFont());
  if (page == m_messageDlg.IfBuilt()) return;  // a dialog of its own
  if (page == m_mainDlg.IfBuilt()) {
    // A plain page widget, not a dialog.
    m_mainDlg->setParent(this, Qt::Widget);
    m_mainDlg->hide();
    m_mainDlg->setGeometry(m_pageAreas.C.ToQRect());
    return;
  }
  // Every page here is a dialog; all but the busy window share the dialog base.
  QWidget* dialog = page;
  const bool own = page == m_editNumDlg.IfBuilt() || page == m_stateDlg.IfBuilt() || page == m_keyboardDlg.IfBuilt() ||
                   page == m_progressDlg.IfBuilt() || page == m_lockDlg.IfBuilt();
  dialog->setParent(this, own ? popup : Qt::WindowFlags(Qt::Widget));
  if (!BuiltAfterShowing(page)) {
    if (page == m_progressDlg.IfBuilt()) {
      m_progressDlg->Create();  // its own, not the dialog base's
      m_progressDlg->Animation().Stop();  // a hidden busy window costs nothing
    } else if (auto* base = dynamic_cast<MBaseDialog*>(page)) {
      base->Create();
    }
  }
  dialog->hide();
  if (page == m_stateDlg.IfBuilt()) {
    m_stateDlg->setGeometry(m_stripRect.ToQRect());
    // A window of its own: when the main window shows first, it follows it.
    if (!m_showFirst) m_stateDlg->show();
  } else if (page == m_inputSrcDlg.IfBuilt()) {
    m_inputSrcDlg->setGeometry(m_pageAreas.R.ToQRect());
  } else if (page == m_lockDlg.IfBuilt()) {
    m_lockDlg->SetDualScreen(m_dualScreen);
  } else if (!own && page != m_outputInfoDlg.IfBuilt() && page != m_layerInfoDlg.IfBuilt() &&
             page != m_layerTempDlg.IfBuilt()) {
    dialog->setGeometry(m_pageAreas.P.ToQRect());
  }
  if (page == m_miscDlg.IfBuilt()) m_miscDlg->SetExternScreenButton(IsDualMode());
}

void CZEB_T1Dlg::RestackChildren() {
  // The shared panels lie in front of the pages they share the page area with
  // (the Main layer page, the inputs panel, then the parameter panels); the
  // collapse button, the bars and the close cross stay above them all. The
  // popups stack in the order they are shown. Raising a native panel raises its
  // window on the X server too, above pages whose windows were made after it.
  for (QWidget* w : std::initializer_list<QWidget*>{m_mainDlg.IfBuilt(), m_inputSrcDlg.IfBuilt(),
                                                    m_outputInfoDlg.IfBuilt(), m_layerInfoDlg.IfBuilt()})
    if (w) w->raise();
  for (CGdipButton& b : m_pageButtons) b.raise();
  for (CGdipButton& b : m_page2Buttons) b.raise();
  m_collapseButton.raise();
}

void CZEB_T1Dlg::CreatePages() {
  // Initial geometry from monitor 1 (client coordinates).
  EnumMonitors();
  const zeb::Rect m1 = MonitorRects[0].IsEmpty() ? zeb::Rect::FromQRect(rect()) : MonitorRects[0];
  const zeb::Rect W{0, 0, m1.Width(), m1.Height()};
  const zeb::Rect P{W.left + zeb::layout::kBarWidth, W.top, W.right, W.bottom};
  m_pageAreas = zeb::layout::AreasOf(P, zeb::Rect{P.left + 4, P.top + 36, P.right - 4, P.bottom - 4});
  m_stripRect = zeb::Rect{m1.left + P.left + 350, m1.top + P.top + 1, m1.left + P.right - 32, m1.top + P.top + 32};
  m_pagesPlaced = true;
  // The pages the window shows first, and those made already; the others are
  // made once the window shows (or now, when it does not show first).
  PlacePage(&m_projectDlg);
  m_projectDlg.show();
  ForEachLatePage([this](auto& page) {
    if (page.Built()) PlacePage(page.get());
  });
  if (!m_showFirst) MakeLatePages();

  if (IsDualMode()) {
    m_destinationDlg->show();
    ShowSecondScreenPage(PAGE_DESTINATION, true);
  } else {
    if (ZEB_DestinationDlg* d = m_destinationDlg.IfBuilt()) d->hide();
    m_currentPage2 = PAGE_NONE;
  }
  ShowPage(PAGE_PROJECT, true);
  RecalcLayout(2, false);
  RestackChildren();
}

void CZEB_T1Dlg::RecalcLayout(int screens, bool repaint) {
  EnumMonitors();
  ApplyLayoutSteps(zeb::layout::Recalc(LayoutInput(), screens, repaint));
}

void CZEB_T1Dlg::ApplyLayoutSteps(const std::vector<zeb::layout::Step>& steps) {
  using Step = zeb::layout::Step;
  for (const Step& s : steps) {
    QWidget* w = LayoutWindow(s.win);
    if (!w) continue;
    switch (s.kind) {
      case Step::Move:
        if (w->geometry() != s.rect.ToQRect()) w->setGeometry(s.rect.ToQRect());
        break;
      case Step::PanelMode:
        if (ZEB_InputSrcDlg* inputs = m_inputSrcDlg.IfBuilt()) inputs->SetPanelMode(s.value);
        break;
      case Step::SendSize: {
        // WM_SIZE (0, 0): the window lays out its content for its present size.
        QResizeEvent e(w->size(), w->size());
        QCoreApplication::sendEvent(w, &e);
        break;
      }
      case Step::Invalidate: w->update(); break;
      case Step::UpdateCanvasArea:
        if (ZEB_MainDlg* main = m_mainDlg.IfBuilt()) main->UpdateCanvasArea();
        break;
      case Step::RedrawSubPages:
        if (ZEB_MiscDlg* misc = m_miscDlg.IfBuilt()) misc->RedrawSubPages();
        break;
    }
  }
}

void CZEB_T1Dlg::OnDisplayChange() {
  if (!m_buttonsCreated) return;
  CreatePageButtons();
  ShowBusy(true, g_uiTexts[235]);
  SetTimer(IDT_RELAYOUT, kRelayoutDelayMs);
}
