#include "mainwindow/zeb_t1dlg.h"

#include <QPainter>

#include "core/language.h"
#include "core/monitor_utils.h"
#include "core/screen_dpi.h"
#include "core/ui_texts.h"
#include "ui/messages_ids.h"

CZEB_T1Dlg::CZEB_T1Dlg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 0, true, 0, true, false, 0, 0),
      CMainDeviceServices(this),
      m_progressDlg(this),
      m_messageDlg(this) {}

CZEB_T1Dlg::~CZEB_T1Dlg() = default;

bool CZEB_T1Dlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  StoreScreenDpi(logicalDpiX(), logicalDpiY());
  EnumMonitors();
  const zeb::Rect primary = MonitorRects[0];
  if (!primary.IsEmpty())
    setGeometry(primary.ToQRect());
  else
    resize(1280, 720);
  // The busy window exists (hidden) before any page can ask for it.
  m_progressDlg.Create();
  m_progressDlg.hide();
  ApplyLanguage();
  return true;
}

void CZEB_T1Dlg::LoadUiTexts() {
  for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = LangString(QStringLiteral("SIDS_%1").arg(n));
}

void CZEB_T1Dlg::ApplyLanguage() {
  LoadUiTexts();
  ApplyDialogLanguage(this, IDD);
  update();
}

zeb::LRESULT CZEB_T1Dlg::OnBusy(zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (wParam != 0) {
    const auto* text = reinterpret_cast<const QString*>(lParam);
    m_progressDlg.SetMessageText(text ? *text : QString());
    if (!m_progressDlg.isVisible()) {
      // Centred over the main window, on top of it; the main window takes no input meanwhile.
      const QRect g = geometry();
      m_progressDlg.move(g.left() + (g.width() - m_progressDlg.width()) / 2,
                         g.top() + (g.height() - m_progressDlg.height()) / 2);
      m_progressDlg.show();
      m_progressDlg.raise();
      setEnabled(false);
    }
    return 0;
  }
  if (m_progressDlg.isVisible()) {
    m_progressDlg.hide();
    setEnabled(true);
    raise();
  }
  return 0;
}

zeb::LRESULT CZEB_T1Dlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  switch (msg) {
    case UM_BUSY: return OnBusy(wParam, lParam);
    case UM_MESSAGE_BOX: {
      const auto* text = reinterpret_cast<const QString*>(wParam);
      const QString copy = text ? *text : QString();
      ShowMessage(copy, nullptr, int(lParam));
      return 0;
    }
    case UM_SET_LANGUAGE:
      if (wParam == 1 || wParam == 2) {
        SelectLanguage(wParam == 1 ? QStringLiteral("English") : QStringLiteral("Chinese"));
        ApplyLanguage();
      }
      return 0;
    case UM_PANEL_CLOSED:
      if (wParam == kMultiviewerInputPageId) zeb::PostMessage(this, UM_SHOW_INPUT_PANEL, 0, 0);
      return 0;
    default: return 0;
  }
}

void CZEB_T1Dlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, windowTitle(), 0);
  FillBackground(&p, true);
}
