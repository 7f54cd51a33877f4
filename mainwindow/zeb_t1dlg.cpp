// Main window: construction, the start-up sequence and painting.
#include "mainwindow/zeb_t1dlg.h"

#include <QApplication>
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
#include "ui/gdi_paint.h"

namespace {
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
      CMainDeviceServices(this, &m_keyActions),
      m_keyboardDlg(this, PageBuilt()),
      m_projectDlg(this),
      m_destinationDlg(this, PageBuilt()),
      m_outputDlg(this, PageBuilt()),
      m_mainDlg(this, PageBuilt()),
      m_layerDlg(this, PageBuilt()),
      m_inputSrcDlg(this, PageBuilt()),
      m_inputSetDlg(this, PageBuilt()),
      m_presetsDlg(this, PageBuilt()),
      m_colorKeyerDlg(this, PageBuilt()),
      m_auxSetDlg(this, PageBuilt()),
      m_effectDlg(this, PageBuilt()),
      m_miscDlg(this, PageBuilt()),
      m_backgroundDlg(this, PageBuilt()),
      m_outputInfoDlg(this, PageBuilt()),
      m_layerInfoDlg(this, PageBuilt()),
      m_progressDlg(this, PageBuilt()),
      m_editNumDlg(this, PageBuilt()),
      m_stateDlg(this, PageBuilt()),
      m_lockDlg(this, PageBuilt()),
      m_layerTempDlg(this, PageBuilt()),
      m_messageDlg(this, PageBuilt()),
      m_search(this) {
  m_barFont = zeb::gdi::MakeFont(QStringLiteral("Arial"), 21, 700);
  RegisterPage(&m_projectDlg);
  m_host.SetPageMaker([this](int page) { MakePageOnFirstUse(page); });
}

std::function<void(QWidget&)> CZEB_T1Dlg::PageBuilt() {
  return [this](QWidget& page) { OnPageBuilt(&page); };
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
  const zeb::PageClient* order[] = {
      m_keyboardDlg.IfBuilt(),    m_inputSrcDlg.IfBuilt(), m_mainDlg.IfBuilt(),      m_inputSetDlg.IfBuilt(),   m_effectDlg.IfBuilt(),
      m_destinationDlg.IfBuilt(), m_layerInfoDlg.IfBuilt(), m_backgroundDlg.IfBuilt(), m_outputDlg.IfBuilt(),
      m_auxSetDlg.IfBuilt(),   m_miscDlg.IfBuilt(),      m_stateDlg.IfBuilt(),      m_presetsDlg.IfBuilt(),
      m_layerTempDlg.IfBuilt(), m_lockDlg.IfBuilt()};
  for (int i = 0; i < static_cast<int>(std::size(order)); ++i)
    if (page && order[i] == page) return i;
  return -1;
}

void CZEB_T1Dlg::RegisterPage(zeb::PageClient* page) {
  // Language order: the pages after the main window's own texts and the bar captions.
  struct Reg {
    zeb::PageClient* page;
    int index;
    int language;
  };
  const Reg regs[] = {
      {&m_projectDlg, PAGE_PROJECT, 0},
      {m_destinationDlg.IfBuilt(), PAGE_DESTINATION, 1},
      {m_outputDlg.IfBuilt(), PAGE_OUTPUT, 2},
      {m_mainDlg.IfBuilt(), -1, 3},
      {m_layerDlg.IfBuilt(), PAGE_LAYER, 4},
      {m_inputSrcDlg.IfBuilt(), -1, 5},
      {m_inputSetDlg.IfBuilt(), PAGE_INPUT_SETTING, 6},
      {m_presetsDlg.IfBuilt(), PAGE_PRESETS, 7},
      {m_colorKeyerDlg.IfBuilt(), PAGE_COLOR_KEYER, 8},
      {m_auxSetDlg.IfBuilt(), PAGE_AUX_SETTING, 9},
      {m_effectDlg.IfBuilt(), PAGE_TRANSITION, 10},
      {m_miscDlg.IfBuilt(), PAGE_MISC, 11},
      {m_backgroundDlg.IfBuilt(), PAGE_BACKGROUND, 12},
      {m_outputInfoDlg.IfBuilt(), -1, 13},
      {m_layerInfoDlg.IfBuilt(), -1, 14},
      {m_editNumDlg.IfBuilt(), -1, 15},
      {m_stateDlg.IfBuilt(), -1, 16},
      {m_lockDlg.IfBuilt(), -1, 17},
      {m_layerTempDlg.IfBuilt(), PAGE_LAYER_TEMPLATE, 18},
      {m_keyboardDlg.IfBuilt(), -1, -1},  // takes its texts when it is made
  };
  if (!page) return;
  for (const Reg& r : regs) {
    if (r.page != page) continue;
    zeb::PageHost::Ranks ranks;
    // Of the pages that play one role, the one higher in the table is asked first.
    ranks.role = static_cast<int>(&r - regs);
    ranks.language = r.language;
    ranks.deviceEvent = DeviceEventRank(r.page);
    ranks.closing = r.language;
    ranks.projectReset = r.language;
    if (ranks.language < 0 && ranks.deviceEvent < 0) continue;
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
    m_miscDlg->RefreshUpdateFiles();
  }
  zeb::PostMessage(this, WM_COMMAND, IDC_PAGE_FIRST + PAGE_MISC, 0);
  zeb::PostMessage(m_miscDlg.get(), WM_COMMAND, kMiscFactoryTabCommand, 0);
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

  m_startUpPending = true;
  if (m_showFirst) {
    // The texts of what shows first; all texts again at the end of the start-up.
    LoadUiTexts();
    ApplyDialogLanguage(this, IDD);
    for (int i = 0; i < PAGE_COUNT; ++i) {
      m_pageButtons[i].SetCaption(g_uiTexts[kPageCaptionText[i]]);
      m_page2Buttons[i].SetCaption(g_uiTexts[kPageCaptionText[i]]);
    }
    m_projectDlg.ApplyLanguage();
    if (ZEB_DestinationDlg* destination = m_destinationDlg.IfBuilt()) destination->ApplyLanguage();
    return false;
  }
  CompleteStartUp();
  return false;
}

bool CZEB_T1Dlg::BuiltAfterShowing(const QWidget* page) const {
  // Hidden at start and the slowest to build: the on-screen keyboard, the MISC
  // page with its embedded pages, the busy window and the lock screen. Their own
  // start-up runs at the end of CompleteStartUp's making of the pages, once the
  // layout has placed them (the MISC page lays its tabs out at its size then).
  return m_showFirst && page && (page == m_keyboardDlg.IfBuilt() || page == m_miscDlg.IfBuilt() ||
                                 page == m_progressDlg.IfBuilt() || page == m_lockDlg.IfBuilt());
}

void CZEB_T1Dlg::CompleteStartUp() {
  StartLinkAndServices();
  FinishLatePages();
}

void CZEB_T1Dlg::StartUpAfterExpose() {
  StartLinkAndServices();
  if (!m_latePagesPending || m_lateStepsStarted) return;
  m_lateStepsStarted = true;
  QTimer::singleShot(0, this, [this] { MakeNextLatePage(); });
}

void CZEB_T1Dlg::StartLinkAndServices() {
  if (!m_startUpPending) return;
  m_startUpPending = false;
  m_latePagesPending = m_showFirst;
  if (m_showFirst) m_stateDlg->show();
  // External devices' data goes to the media-server page (through MISC).
  SetExternalDeviceDataReceiver([this](const std::uint8_t* data, std::int32_t* length, const char* sender) {
    if (ZEB_MiscDlg* misc = m_miscDlg.IfBuilt()) misc->RelayExternalDeviceData(data, length, sender);
  });
  CSystemContext& c = GetSystemContext();
  c.updateMode = ReadUpdateMode() ? 1 : 0;
  StartDeviceLink();
  if (c.updateMode) {
    FinishLatePages();  // the MISC page takes the update files at once
    OpenUpdateFromUsbDisk();
  } else {
    SetTimer(IDT_AUTO_SEARCH, kAutoSearchDelayMs);
    SetTimer(IDT_VERSION_QUERY, kVersionQueryDelayMs);
  }
  RegisterDeviceNotifications();
  m_notifier.Start([this](const zeb::DeviceChange& change) { OnDeviceChange(change); });
  c.ReadTransitionTime();
  // The program icon needs the icon decoder, a plugin loaded on first use.
  ImageHolder icon;
  if (LoadImageFromResource(128, "ICO", &icon) && icon.image) m_hIcon = QIcon(QPixmap::fromImage(*icon.image));
  setWindowIcon(m_hIcon);
  if (!m_showFirst) ApplyLanguage();
}

void CZEB_T1Dlg::FinishLatePages() {
  if (!m_latePagesPending) return;
  m_latePagesPending = false;
  // The pages the window showed without, and the panels of the page it shows.
  MakeLatePages();
  RecalcLayout(2, false);
  ShowPagePanels(m_currentPage);
  m_keyboardDlg->Create();
  m_miscDlg->Create();
  m_progressDlg->Create();
  m_progressDlg->Animation().Stop();  // a hidden busy window costs nothing
  m_lockDlg->Create();
  ApplyLanguage();
  m_pagesComplete = true;
}

void CZEB_T1Dlg::StartDeviceLink() {
  LinkStart();
  m_linkStarted = true;
  CSystemContext& c = GetSystemContext();
  if (LinkOpenUsbKeyboard(kUsbKeyboardVendorId, kUsbKeyboardProductId) != 0) {
    m_stateDlg->SetUsbKeyboardLamp(true);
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
  // A minimize is ignored: the title buttons stay put.
  if (isMinimized()) return;
  MBaseDialog::resizeEvent(e);
}

void CZEB_T1Dlg::showEvent(QShowEvent* e) {
  MBaseDialog::showEvent(e);
  if (m_startUpPending && windowHandle() && !windowHandle()->findChild<FirstExposeWatch*>()) {
    // The link needs no painted window: it starts in the turn after the map
    // request, the hidden pages once the first page is on screen.
    QTimer::singleShot(0, this, [this] { StartLinkAndServices(); });
    new FirstExposeWatch(windowHandle(), [this] { StartUpAfterExpose(); });
    QTimer::singleShot(kStartUpWithoutExposeMs, this, [this] { StartUpAfterExpose(); });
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
  // A box waiting for an answer stays in front: behind this window it would
  // hold every click with nothing on screen to click.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this && modal->isVisible()) modal->raise();
}

void CZEB_T1Dlg::paintEvent(QPaintEvent*) {
  // The page-bar backgrounds (one per screen) and the separator line.
  QPainter p(this);
  p.fillRect(rect(), zeb::ToQColor(zeb::theme::kClient));
  for (const zeb::Rect& r : zeb::layout::BarBackgrounds(LayoutInput(), height()))
    p.fillRect(r.ToQRect(), zeb::ToQColor(zeb::theme::kClient));
  p.setPen(zeb::ToQColor(zeb::theme::kMidGrey));
  p.drawLine(235, 0, 235, height() - 1);
}
