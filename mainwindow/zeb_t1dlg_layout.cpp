// Main window: creating the pages and panels, laying them out on one or two
// monitors, and following display changes.
#include <QCoreApplication>
#include <QResizeEvent>

#include "core/monitor_utils.h"
#include "core/text/ui_texts.h"
#include "mainwindow/zeb_t1dlg.h"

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
  switch (win) {
    case Win::MainWindow: return this;
    case Win::LockScreen: return &m_lockDlg;
    case Win::StatusStrip: return &m_stateDlg;
    case Win::Project: return &m_projectDlg;
    case Win::Destination: return &m_destinationDlg;
    case Win::Output: return &m_outputDlg;
    case Win::Layer: return &m_layerDlg;
    case Win::Presets: return &m_presetsDlg;
    case Win::InputSetting: return &m_inputSetDlg;
    case Win::AuxSetting: return &m_auxSetDlg;
    case Win::Transition: return &m_effectDlg;
    case Win::ColorKeyer: return &m_colorKeyerDlg;
    case Win::Background: return &m_backgroundDlg;
    case Win::LayerTemplate: return &m_layerTempDlg;
    case Win::Misc: return &m_miscDlg;
    case Win::MainLayer: return &m_mainDlg;
    case Win::InputsPanel: return &m_inputSrcDlg;
    case Win::OutputInfo: return &m_outputInfoDlg;
    case Win::LayerInfo: return &m_layerInfoDlg;
  }
  return nullptr;
}

std::vector<QWidget*> CZEB_T1Dlg::Popups() {
  // The MISC page's open embedded pages are owned by this window too; they stay below the tool windows.
  std::vector<QWidget*> out = m_miscDlg.OpenEmbeddedPages();
  out.insert(out.end(), {&m_editNumDlg, &m_stateDlg, &m_keyboardDlg, &m_progressDlg, &m_lockDlg});
  return out;
}

void CZEB_T1Dlg::CreatePages() {
  // Pages and panels are child windows of the main window; the status strip,
  // the on-screen keyboard, the number-entry window, the busy window and the
  // lock screen are frameless tool windows it owns, placed in screen coordinates.
  const Qt::WindowFlags popup = Qt::Tool | Qt::FramelessWindowHint;
  auto child = [this](MBaseDialog& w) {
    w.setParent(this, Qt::Widget);
    if (!BuiltAfterShowing(&w)) w.Create();
    w.hide();
  };
  auto own = [this, popup](MBaseDialog& w) {
    w.setParent(this, popup);
    if (!BuiltAfterShowing(&w)) w.Create();
    w.hide();
  };
  own(m_editNumDlg);
  own(m_stateDlg);
  own(m_keyboardDlg);
  m_mainDlg.setParent(this, Qt::Widget);  // a plain page widget, not a dialog
  m_mainDlg.hide();
  child(m_outputInfoDlg);
  child(m_layerInfoDlg);
  child(m_inputSrcDlg);
  child(m_projectDlg);
  m_projectDlg.show();
  for (MBaseDialog* w : std::initializer_list<MBaseDialog*>{&m_destinationDlg, &m_outputDlg, &m_layerDlg, &m_inputSetDlg,
                                                           &m_presetsDlg, &m_colorKeyerDlg, &m_backgroundDlg,
                                                           &m_layerTempDlg, &m_auxSetDlg, &m_effectDlg, &m_miscDlg})
    child(*w);
  m_progressDlg.setParent(this, popup);
  if (!BuiltAfterShowing(&m_progressDlg)) {
    m_progressDlg.Create();
    m_progressDlg.Animation().Stop();  // a hidden busy window costs nothing
  }
  m_progressDlg.hide();
  own(m_lockDlg);

  // Initial geometry from monitor 1 (client coordinates).
  EnumMonitors();
  const zeb::Rect m1 = MonitorRects[0].IsEmpty() ? zeb::Rect::FromQRect(rect()) : MonitorRects[0];
  const zeb::Rect W{0, 0, m1.Width(), m1.Height()};
  const zeb::Rect P{W.left + zeb::layout::kBarWidth, W.top, W.right, W.bottom};
  const zeb::layout::Areas a = zeb::layout::AreasOf(P, zeb::Rect{P.left + 4, P.top + 36, P.right - 4, P.bottom - 4});
  m_stateDlg.setGeometry(zeb::Rect{m1.left + P.left + 350, m1.top + P.top + 1, m1.left + P.right - 32, m1.top + P.top + 32}.ToQRect());
  // A window of its own: when the main window shows first, it follows it.
  if (!m_showFirst) m_stateDlg.show();
  for (MBaseDialog* w : std::initializer_list<MBaseDialog*>{&m_projectDlg, &m_destinationDlg, &m_outputDlg, &m_layerDlg,
                                                           &m_inputSetDlg, &m_presetsDlg, &m_colorKeyerDlg, &m_auxSetDlg,
                                                           &m_miscDlg, &m_backgroundDlg, &m_effectDlg})
    w->setGeometry(a.P.ToQRect());
  m_mainDlg.setGeometry(a.C.ToQRect());
  m_inputSrcDlg.setGeometry(a.R.ToQRect());

  // Z-order among the children: the shared panels lie in front of the pages
  // they share the page area with (the Main layer page, the inputs panel, then
  // the parameter panels); the popups stack in the order they are shown.
  for (QWidget* w : std::initializer_list<QWidget*>{&m_mainDlg, &m_inputSrcDlg, &m_outputInfoDlg, &m_layerInfoDlg})
    w->raise();
  m_lockDlg.SetDualScreen(m_dualScreen);
  if (IsDualMode()) {
    m_destinationDlg.show();
    ShowSecondScreenPage(PAGE_DESTINATION, true);
    m_miscDlg.SetExternScreenButton(true);
  } else {
    m_destinationDlg.hide();
    m_currentPage2 = PAGE_NONE;
    m_miscDlg.SetExternScreenButton(false);
  }
  ShowPage(PAGE_PROJECT, true);
  RecalcLayout(2, false);
  // The collapse button and the bars stay above the pages.
  for (CGdipButton& b : m_pageButtons) b.raise();
  for (CGdipButton& b : m_page2Buttons) b.raise();
  m_collapseButton.raise();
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
      case Step::PanelMode: m_inputSrcDlg.SetPanelMode(s.value); break;
      case Step::SendSize: {
        // WM_SIZE (0, 0): the window lays out its content for its present size.
        QResizeEvent e(w->size(), w->size());
        QCoreApplication::sendEvent(w, &e);
        break;
      }
      case Step::Invalidate: w->update(); break;
      case Step::UpdateCanvasArea: m_mainDlg.UpdateCanvasArea(); break;
      case Step::RedrawSubPages: m_miscDlg.RedrawSubPages(); break;
    }
  }
}

void CZEB_T1Dlg::OnDisplayChange() {
  if (!m_buttonsCreated) return;
  CreatePageButtons();
  ShowBusy(true, g_uiTexts[235]);
  SetTimer(IDT_RELAYOUT, kRelayoutDelayMs);
}
