// Main window: construction, the start-up sequence and painting.
#include "mainwindow/zeb_t1dlg.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/device/link_dispatcher.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/log.h"
#include "core/monitor_utils.h"
#include "core/screen_dpi.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "platform/drives.h"
#include "ui/image_utils.h"

namespace {
constexpr unsigned kShellCloseImage = 158;  // the title close cross, 24 x 24
// Without an expose (a platform that never reports one) the start-up goes on anyway.
constexpr int kStartUpWithoutExposeMs = 1000;

// Calls `then` once, from the event loop, after the window's first expose
// (its first paint has been handed to the screen by then).
class FirstExposeWatch : public QObject {
 public:
  FirstExposeWatch(QWindow* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        then_();
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::function<void()> then_;
};
}  // namespace

CZEB_T1Dlg::CZEB_T1Dlg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 0, true, 0, true, false, 0, 0),
      CMainDeviceServices(this),
      m_keyboardDlg(this),
      m_projectDlg(this),
      m_destinationDlg(this),
      m_outputDlg(this),
      m_mainDlg(this),
      m_layerDlg(this),
      m_inputSrcDlg(this),
      m_inputSetDlg(this),
      m_presetsDlg(this),
      m_colorKeyerDlg(this),
      m_auxSetDlg(this),
      m_effectDlg(this),
      m_miscDlg(this),
      m_backgroundDlg(this),
      m_outputInfoDlg(this),
      m_layerInfoDlg(this),
      m_progressDlg(this),
      m_editNumDlg(this),
      m_stateDlg(this),
      m_lockDlg(this),
      m_layerTempDlg(this),
      m_messageDlg(this),
      m_search(this) {
  m_barFont = QFont(QStringLiteral("Arial"));
  m_barFont.setStyleHint(QFont::SansSerif);
  m_barFont.setPixelSize(21);
  m_barFont.setWeight(QFont::Bold);
  RegisterPages();
  m_inputSrcDlg.SetCropReceiver([this](int input, int part, const zeb::Rect& crop, const zeb::Rect& reference) {
    return UpdateInputCropOnCanvases(input, part, crop, reference);
  });
}

CZEB_T1Dlg::~CZEB_T1Dlg() {
  RemoveSystemHooks();
  m_notifier.Stop();
  StopDeviceLink();
}

// The order in which the pages take a device event, so that each event's
// refreshes run in their order (an input change: inputs panel, Main page, input
// settings, Destination, layer panel; a board status: MISC, then status strip).
int CZEB_T1Dlg::DeviceEventRank(const zeb::PageClient* page) {
  const zeb::PageClient* order[] = {&m_inputSrcDlg,   &m_mainDlg,  &m_inputSetDlg, &m_effectDlg,
                                    &m_destinationDlg, &m_layerInfoDlg, &m_backgroundDlg, &m_outputDlg,
                                    &m_auxSetDlg,     &m_miscDlg,  &m_stateDlg,    &m_presetsDlg,
                                    &m_layerTempDlg,  &m_lockDlg};
  for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
    if (order[i] == page) return i;
  return -1;
}

void CZEB_T1Dlg::RegisterPages() {
  // Language order: the pages after the main window's own texts and the bar captions.
  struct Reg {
    zeb::PageClient* page;
    int index;
    int language;
  };
  const Reg regs[] = {
      {&m_projectDlg, PAGE_PROJECT, 0},       {&m_destinationDlg, PAGE_DESTINATION, 1},
      {&m_outputDlg, PAGE_OUTPUT, 2},         {&m_mainDlg, -1, 3},
      {&m_layerDlg, PAGE_LAYER, 4},           {&m_inputSrcDlg, -1, 5},
      {&m_inputSetDlg, PAGE_INPUT_SETTING, 6}, {&m_presetsDlg, PAGE_PRESETS, 7},
      {&m_colorKeyerDlg, PAGE_COLOR_KEYER, 8}, {&m_auxSetDlg, PAGE_AUX_SETTING, 9},
      {&m_effectDlg, PAGE_TRANSITION, 10},    {&m_miscDlg, PAGE_MISC, 11},
      {&m_backgroundDlg, PAGE_BACKGROUND, 12}, {&m_outputInfoDlg, -1, 13},
      {&m_layerInfoDlg, -1, 14},              {&m_editNumDlg, -1, 15},
      {&m_stateDlg, -1, 16},                  {&m_lockDlg, -1, 17},
      {&m_layerTempDlg, PAGE_LAYER_TEMPLATE, 18},
  };
  for (const Reg& r : regs) {
    zeb::PageHost::Ranks ranks;
    ranks.language = r.language;
    ranks.deviceEvent = DeviceEventRank(r.page);
    ranks.closing = r.language;
    m_host.Register(r.page, r.index, ranks);
  }
}

void CZEB_T1Dlg::EnsureInfoIni() {
  const QString path = GetModuleFolder() + QStringLiteral("Info.ini");
  if (QFile::exists(path)) return;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    qCInfo(lcFiles) << "Info.ini not created:" << f.errorString();
    return;
  }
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

void CZEB_T1Dlg::RegisterDeviceCallbacks() {
  // Callbacks run on this window's thread, in arrival order; all 66 are in place
  // before the link starts.
  zeb::InstallLinkLog();
  zeb::InstallUiLinkDispatcher(this);
  zeb::RegisterDeviceCallbacks();
}

void CZEB_T1Dlg::RegisterDeviceNotifications() {
  // USB devices coming and going are watched by the platform layer; the
  // display arrangement by the screens' signals.
  ConnectScreens();
}

void CZEB_T1Dlg::ConnectScreens() {
  if (m_screensConnected) return;
  m_screensConnected = true;
  auto watch = [this](QScreen* s) {
    connect(s, &QScreen::geometryChanged, this, [this] { OnDisplayChange(); });
  };
  for (QScreen* s : QGuiApplication::screens()) watch(s);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* s) {
    watch(s);
    OnDisplayChange();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { OnDisplayChange(); });
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { OnDisplayChange(); });
}

void CZEB_T1Dlg::OpenUpdateFromUsbDisk() {
  // The first removable drive with a medium holds the update files.
  CSystemContext& c = GetSystemContext();
  std::optional<zeb::RemovableDrive> first;
  for (const zeb::RemovableDrive& d : zeb::ListRemovableDrives())
    if (!first || d.letter < first->letter) first = d;
  if (first) {
    c.updateDrive = first->root;
    m_miscDlg.RefreshUpdateFiles();
  }
  zeb::PostMessage(this, WM_COMMAND, IDC_PAGE_FIRST + PAGE_MISC, 0);
  zeb::PostMessage(&m_miscDlg, WM_COMMAND, kMiscFactoryTabCommand, 0);
}

bool CZEB_T1Dlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  EnsureInfoIni();
  InstallSystemHooks();
  RegisterDeviceCallbacks();
  StoreScreenDpi(logicalDpiX(), logicalDpiY());
  // Full screen over monitor 1, then over both monitors in dual mode.
  const bool second = EnumMonitors();
  const zeb::Rect m1 = MonitorRects[0];
  if (!m1.IsEmpty())
    setGeometry(m1.ToQRect());
  else
    resize(1280, 720);
  ApplyChildFont();
  if (second && m_dualScreen && !m1.IsEmpty()) {
    const zeb::Rect m2 = MonitorRects[1];
    const int left = std::min(m1.left, m2.left);
    setGeometry(zeb::Rect{left, m1.top, left + m1.Width() + m2.Width(), std::max(m1.bottom, m2.bottom)}.ToQRect());
  } else {
    m_dualScreen = false;
  }
  CreatePageButtons();
  CreatePages();
  m_closeShell.Create(QString(), zeb::Rect{0, 0, 28, 28}, this, IDC_SHELL_CLOSE);
  m_closeShell.LoadNormalImage(kShellCloseImage);
  m_closeShell.SetTooltip(QStringLiteral("Close"), true);
  connect(&m_closeShell, &QAbstractButton::clicked, this, [this] { OnClose(); });
  PlaceShellClose();

  m_startUpPending = true;
  if (m_showFirst) {
    // The texts of what shows first; all texts again at the end of the start-up.
    LoadUiTexts();
    ApplyDialogLanguage(this, IDD);
    for (int i = 0; i < PAGE_COUNT; ++i) {
      m_pageButtons[i].SetCaption(g_uiTexts[kPageCaptionText[i]]);
      m_page2Buttons[i].SetCaption(g_uiTexts[kPageCaptionText[i]]);
    }
    for (MBaseDialog* page : std::initializer_list<MBaseDialog*>{&m_projectDlg, &m_destinationDlg, &m_stateDlg})
      page->ApplyLanguage();
    return false;
  }
  CompleteStartUp();
  return false;
}

bool CZEB_T1Dlg::BuiltAfterShowing(const QWidget* page) const {
  // Hidden at start and the slowest to build: the on-screen keyboard, the MISC
  // page with its embedded pages, the busy window and the lock screen. Nothing
  // reaches them before CompleteStartUp (the device link starts there).
  return m_showFirst && (page == &m_keyboardDlg || page == &m_miscDlg || page == &m_progressDlg || page == &m_lockDlg);
}

void CZEB_T1Dlg::CompleteStartUp() {
  if (!m_startUpPending) return;
  m_startUpPending = false;
  if (m_showFirst) {
    m_stateDlg.show();
    m_keyboardDlg.Create();
    m_miscDlg.Create();
    m_progressDlg.Create();
    m_progressDlg.Animation().Stop();  // a hidden busy window costs nothing
    m_lockDlg.Create();
  }
  // The program icon needs the icon decoder, a plugin loaded on first use.
  ImageHolder icon;
  if (LoadImageFromResource(128, "ICO", &icon) && icon.image) m_hIcon = QIcon(QPixmap::fromImage(*icon.image));
  setWindowIcon(m_hIcon);
  CSystemContext& c = GetSystemContext();
  c.updateMode = ReadUpdateMode() ? 1 : 0;
  StartDeviceLink();
  if (c.updateMode) {
    OpenUpdateFromUsbDisk();
  } else {
    SetTimer(IDT_AUTO_SEARCH, kAutoSearchDelayMs);
    SetTimer(IDT_VERSION_QUERY, kVersionQueryDelayMs);
  }
  RegisterDeviceNotifications();
  m_notifier.Start([this](const zeb::DeviceChange& change) { OnDeviceChange(change); });
  c.ReadTransitionTime();
  ApplyLanguage();
}

void CZEB_T1Dlg::StartDeviceLink() {
  LinkStart();
  m_linkStarted = true;
  CSystemContext& c = GetSystemContext();
  if (LinkOpenUsbKeyboard(kUsbKeyboardVendorId, kUsbKeyboardProductId) != 0) {
    m_stateDlg.SetUsbKeyboardLamp(true);
    if (!c.updateMode) {
      std::uint8_t run[32] = {1};
      c.SendCommand(CMD_USB_KEYBOARD_MODE, run);
      c.SendUsbKeyboardLedMasks();
    }
  }
}

void CZEB_T1Dlg::StopDeviceLink() {
  if (!m_linkStarted) return;
  m_linkStarted = false;
  LinkClose();
}

void CZEB_T1Dlg::resizeEvent(QResizeEvent* e) {
  // A minimize is ignored: the title buttons and the close cross stay put.
  if (isMinimized()) return;
  MBaseDialog::resizeEvent(e);
  PlaceShellClose();
}

void CZEB_T1Dlg::showEvent(QShowEvent* e) {
  MBaseDialog::showEvent(e);
  if (m_startUpPending && windowHandle() && !windowHandle()->findChild<FirstExposeWatch*>()) {
    new FirstExposeWatch(windowHandle(), [this] { CompleteStartUp(); });
    QTimer::singleShot(kStartUpWithoutExposeMs, this, [this] { CompleteStartUp(); });
  }
  // Popups shown while the window was still hidden stay in front of it (once
  // the window is mapped: without a window manager the last mapped is on top).
  QTimer::singleShot(0, this, [this] { BringToTop(); });
}

void CZEB_T1Dlg::BringToTop() {
  raise();
  for (QWidget* w : Popups())
    if (w->isVisible()) w->raise();
  RaiseFloatingWindows();
}

void CZEB_T1Dlg::PlaceShellClose() {
  if (m_closeShell.GetDlgCtrlID() == 0) return;
  m_closeShell.setGeometry(width() - 28 - 4, 2, 28, 28);
  m_closeShell.raise();
}

void CZEB_T1Dlg::paintEvent(QPaintEvent*) {
  // The page-bar backgrounds (one per screen) and the separator line.
  QPainter p(this);
  p.fillRect(rect(), zeb::ToQColor(zeb::theme::kClient));
  for (const zeb::Rect& r : zeb::layout::BarBackgrounds(LayoutInput(), height()))
    p.fillRect(r.ToQRect(), zeb::ToQColor(0x404040));
  p.setPen(zeb::ToQColor(0x808080));
  p.drawLine(235, 0, 235, height() - 1);
}
