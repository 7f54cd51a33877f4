#include "mainwindow/zeb_t1dlg.h"

#include <QFile>
#include <QPainter>

#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/files/ini.h"
#include "core/text/language.h"
#include "core/device/link_dispatcher.h"
#include "core/monitor_utils.h"
#include "core/files/path_utils.h"
#include "core/screen_dpi.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "mainwindow/machines_strip.h"
#include "ui/gdip_button.h"
#include "ui/messages_ids.h"

namespace {
constexpr int kShellCloseId = 1001;
constexpr unsigned kShellCloseImage = 158;  // the title close cross, 24 x 24
constexpr int kShellMargin = 16;
constexpr int kStripWidth = 520;
}  // namespace

CZEB_T1Dlg::CZEB_T1Dlg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 0, true, 0, true, false, 0, 0),
      CMainDeviceServices(this),
      m_progressDlg(this),
      m_messageDlg(this),
      m_search(this) {}

CZEB_T1Dlg::~CZEB_T1Dlg() { StopDeviceLink(); }

void CZEB_T1Dlg::EnsureInfoIni() {
  const QString path = GetModuleFolder() + QStringLiteral("Info.ini");
  if (QFile::exists(path)) return;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
  f.write("\xFF\xFE", 2);
  f.close();
  IniWrite(path, QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("English"));
}

bool CZEB_T1Dlg::ReadUpdateMode() {
  bool ok = false;
  const int value =
      IniRead(GetModuleFolder() + QStringLiteral("Info.ini"), QStringLiteral("UpdateMode"), QStringLiteral("UpdateMode"))
          .trimmed()
          .toInt(&ok, 10);
  return ok && value != 0;
}

bool CZEB_T1Dlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  EnsureInfoIni();
  // Callbacks run on this window's thread, in arrival order; all 66 are in place
  // before the link starts.
  zeb::InstallLinkLog();
  zeb::InstallUiLinkDispatcher(this);
  zeb::RegisterDeviceCallbacks();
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

  // The shell: the machines found and a way out (the window is frameless).
  m_machines = new zeb::MachinesStrip(this);
  m_closeShell = std::make_unique<CGdipButton>();
  m_closeShell->Create(QString(), zeb::Rect{0, 0, 28, 28}, this, kShellCloseId);
  m_closeShell->LoadNormalImage(kShellCloseImage);
  m_closeShell->SetTooltip(QStringLiteral("Close"), true);
  connect(m_closeShell.get(), &QAbstractButton::clicked, this, [this] { OnClose(); });
  PlaceShell();

  CSystemContext& c = GetSystemContext();
  c.updateMode = ReadUpdateMode() ? 1 : 0;
  StartDeviceLink();
  if (!c.updateMode) {
    SetTimer(IDT_AUTO_SEARCH, kAutoSearchDelayMs);
    SetTimer(IDT_VERSION_QUERY, kVersionQueryDelayMs);
  }
  c.ReadTransitionTime();
  ApplyLanguage();
  return true;
}

void CZEB_T1Dlg::StartDeviceLink() {
  LinkStart();
  m_linkStarted = true;
  CSystemContext& c = GetSystemContext();
  if (LinkOpenUsbKeyboard(kUsbKeyboardVendorId, kUsbKeyboardProductId) != 0 && !c.updateMode) {
    std::uint8_t run[32] = {1};
    c.SendCommand(CMD_USB_KEYBOARD_MODE, run);
    c.SendUsbKeyboardLedMasks();
  }
}

void CZEB_T1Dlg::StopDeviceLink() {
  if (!m_linkStarted) return;
  m_linkStarted = false;
  LinkClose();
}

void CZEB_T1Dlg::OnClose() {
  StopDeviceLink();
  EndDialog(2);
}

void CZEB_T1Dlg::ShowMessageBox(const QString& text) { ShowMessage(text, nullptr, 0); }

void CZEB_T1Dlg::LoadUiTexts() {
  for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = LangString(QStringLiteral("SIDS_%1").arg(n));
}

void CZEB_T1Dlg::ApplyLanguage() {
  LoadUiTexts();
  ApplyDialogLanguage(this, IDD);
  update();
}

void CZEB_T1Dlg::StartInquiry() {
  m_search.OnMachineAnswered();
  const QString text = g_uiTexts[66];
  zeb::SendMessage(this, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&text));
  SetTimer(IDT_INQUIRY_TIMEOUT, kInquiryTimeoutMs);
  GetSystemContext().ConnectCurrentMachine();
}

void CZEB_T1Dlg::EndInquiry() {
  CSystemContext& c = GetSystemContext();
  if (!c.panelReady && (c.tbarPosition == 0 || c.tbarPosition == 100)) c.SetPanelReady(true);
  if (c.panelLocked) c.SetPanelLocked(false);
  if (c.groupMode == 1) c.SetGroupKeyLeds(true);
  else if (c.groupMode == 0) c.SetGroupKeyLeds(false);
  c.selectionChanged = 0;
  // No preview link yet: the inquiry ends here.
  KillTimer(IDT_INQUIRY_TIMEOUT);
  PostPreviewStateEvent(false);
  zeb::SendMessage(this, UM_BUSY, 0, 0);
  SetTimer(IDT_QUERY_OTHERS, kQueryOthersDelayMs);
  c.inquiryRunning = 0;
}

void CZEB_T1Dlg::OnDeviceEvent(int id, int) {
  switch (id) {
    case EVT_SEARCH_ANSWER: StartInquiry(); break;
    case EVT_QUERY_ANSWER: m_search.Start(); break;
    case EVT_BOARD_VERSIONS:
      if (GetSystemContext().inquiryRunning) EndInquiry();
      break;
    default: break;
  }
  if (m_machines) m_machines->Refresh();
}

void CZEB_T1Dlg::OnDeviceTimer(unsigned id) {
  CSystemContext& c = GetSystemContext();
  switch (id) {
    case IDT_AUTO_SEARCH:
      KillTimer(id);
      PostDeviceEvent(EVT_QUERY_ANSWER, 0);
      break;
    case IDT_INQUIRY_TIMEOUT:
      KillTimer(id);
      if (c.panelLocked) c.SetPanelLocked(false);
      c.inquiryRunning = 0;
      zeb::SendMessage(this, UM_BUSY, 0, 0);
      {
        const QString title = g_uiTexts[234];
        ShowMessage(g_uiTexts[233], &title, 0);
      }
      break;
    case IDT_QUERY_OTHERS:
      KillTimer(id);
      c.QueryOtherMachines();
      break;
    default: break;
  }
  CMainDeviceServices::OnDeviceTimer(id);
  if (m_machines) m_machines->Refresh();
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
    case UM_DEVICE_EVENT:
      OnDeviceEvent(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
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

void CZEB_T1Dlg::PlaceShell() {
  if (m_closeShell) m_closeShell->setGeometry(width() - 28 - 4, 2, 28, 28);
  if (m_machines) {
    const int w = std::min(kStripWidth, std::max(0, width() - 2 * kShellMargin));
    m_machines->setGeometry(kShellMargin, kTitleHeight + kShellMargin, w, 8 * zeb::MachinesStrip::kRowHeight + 8);
  }
}

void CZEB_T1Dlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  PlaceShell();
}

void CZEB_T1Dlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, windowTitle(), 0);
  FillBackground(&p, true);
  if (m_machines) {
    p.setPen(zeb::ToQColor(zeb::theme::kLightText));
    p.drawText(QRect(kShellMargin, kTitleHeight, kStripWidth, kShellMargin), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Machines"));
  }
}
