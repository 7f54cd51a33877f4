#pragma once
// The main window: the program's one modal window. It owns every page and
// panel as a member for the whole run (the first page made with it, the others
// when first used, at the latest once it is on screen), lays them out on one monitor or two,
// switches them from its two page bars, relays the pages' messages, and joins
// the device side (link, callbacks, USB keyboard, timers). Its implementation
// is split by concern into zeb_t1dlg_<concern>.cpp.
#include <QFont>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "layerpages/aux_set_dlg.h"
#include "layerpages/main_dlg.h"
#include "layers/color_keyer_dlg.h"
#include "layers/layer_dlg.h"
#include "layers/layer_info_dlg.h"
#include "layers/layer_temp_dlg.h"
#include "machines/destination_dlg.h"
#include "mainwindow/late_page.h"
#include "mainwindow/machine_search.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "mainwindow/screen_layout.h"
#include "mainwindow/shell_popups.h"
#include "mainwindow/zeb_t1dlg_keys.h"
#include "outputs/output_dlg.h"
#include "outputs/output_info_dlg.h"
#include "platform/device_notifier.h"
#include "backgrounds/background_dlg.h"
#include "transitions/effect_dlg.h"
#include "presets/presets_dlg.h"
#include "projects/project_dlg.h"
#include "system/misc_dlg.h"
#include "ui/gdip_button.h"
#include "ui/mbase_dialog.h"
#include "ui/message_dlg.h"
#include "ui/page_host.h"
#include "ui/progress_dlg.h"

class CZEB_T1Dlg : public MBaseDialog, public CMainDeviceServices {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 102;
  // The multiviewer input page; its close hides the inputs panel.
  static constexpr unsigned kMultiviewerInputPageId = 224;
  static constexpr unsigned kAutoSearchDelayMs = 2000;
  static constexpr unsigned kVersionQueryDelayMs = 5000;
  static constexpr unsigned kInquiryTimeoutMs = 30000;
  static constexpr unsigned kQueryOthersDelayMs = 5000;
  static constexpr unsigned kRelayoutDelayMs = 5000;
  // The MISC page's factory-menu tab.
  static constexpr int kMiscFactoryTabCommand = 56773;
  // UI texts of the page-bar captions, by PAGE_ index.
  static constexpr int kPageCaptionText[PAGE_COUNT] = {218, 67, 236, 237, 210, 140, 26, 75, 59, 39, 61, 238};
  // Pages that never open on screen 2.
  static constexpr bool IsScreen2Disabled(int page) {
    return page == 2 || page == 3 || page == 5 || page == 6 || page == 8 || page == 11;
  }

  explicit CZEB_T1Dlg(QWidget* parent = nullptr);
  ~CZEB_T1Dlg() override;

  // --- Start-up (zeb_t1dlg.cpp) ---
  bool OnInitDialog() override;
  // Makes sure "Info.ini" exists in the program folder: a missing file is created
  // (never replaced) as UTF-16LE text holding [Setting] Language=English.
  static void EnsureInfoIni();
  // The update-mode flag of "Info.ini" [UpdateMode] UpdateMode (a non-zero number).
  static bool ReadUpdateMode();
  void RegisterDeviceCallbacks();
  void RegisterDeviceNotifications();
  void OpenUpdateFromUsbDisk();
  // The hooks through which the service pages close the window, ask for an
  // access code, reboot the PC and upload to the IP video board (zeb_t1dlg_system_hooks.cpp).
  void InstallSystemHooks();
  void RemoveSystemHooks();
  // The window's close: the pages are told, the device link ends, then the modal run.
  void OnClose();
  // The program's own start: the window shows with its first page; the device
  // link starts in the turn after the window is shown, and once the window is
  // on screen the hidden pages are made one per turn of the event loop, so the
  // window takes input between them.
  // Without it (tests' Create()) OnInitDialog runs the whole start-up at once.
  void ShowBeforeHiddenPages() { m_showFirst = true; }
  // Runs the rest of the start-up now if it is still outstanding (every way
  // into the pages calls it first).
  void CompleteStartUp();
  // True once the link runs and every page is made, placed and has its texts.
  bool StartUpComplete() const { return !m_startUpPending && !m_latePagesPending; }
  // A page whose Create() waits for the window to be on screen.
  bool BuiltAfterShowing(const QWidget* page) const;

  // --- Page bars and switching (zeb_t1dlg_pages.cpp) ---
  void CreatePageButtons();
  void OnPageButton(int id);
  void OnSecondPageButton(int id);
  void OnCollapseBar();
  void ShowPage(int page, bool recheck);
  void ShowSecondScreenPage(int page, bool recheck);
  void ShowPagePanels(int page);
  void ShowSecondScreenPanels(int page);
  void LeavePage(int page);
  void UpdatePageLeds(int page);

  // --- Layout (zeb_t1dlg_layout.cpp) ---
  void CreatePages();
  void RecalcLayout(int screens, bool repaint);
  void OnDisplayChange();
  // The layout's input from the window's present state.
  zeb::layout::Input LayoutInput() const;

  // --- Language (zeb_t1dlg_language.cpp) ---
  void ApplyLanguage() override;
  void LoadUiTexts();

  // --- Message relays (zeb_t1dlg_relays.cpp) ---
  // Finds the message's handler in kMessageRoutes; one handler per concern.
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  zeb::LRESULT OnShellMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam);
  zeb::LRESULT OnProjectMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam);
  // Calls the Presets page's preview slots from the event loop, after the caller's own processing.
  void PostToPresetSlots(void (zeb::PresetSlots::*call)());
  zeb::LRESULT OnLayerMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam);
  struct MessageRoute {
    unsigned msg;
    zeb::LRESULT (CZEB_T1Dlg::*handler)(unsigned, zeb::WPARAM, zeb::LPARAM);
  };
  static std::span<const CZEB_T1Dlg::MessageRoute> MessageRoutes();
  void ShowBusy(bool on, const QString& text);
  void ClearMachinePages();
  // The output cells of both screens and the layer cells of the Main page and/or
  // the AUX page made again from the state.
  void RebuildCanvasCells(bool main, bool aux);
  void ResetPagesForNewProject();
  void RaiseFloatingWindows();
  // The floating windows a raise brings to the front now, in order.
  std::vector<QWidget*> FloatingWindowsToRaise();
  void OnSelectMachine(int machine);
  void OnShowLockScreen(bool show);
  void OnToggleDualScreen();
  void OnFullRefresh();
  // A new screen choice: the shell's part (the page that comes forward) and,
  // for UM_SCREEN_CHOICE_CHANGED, the pages that follow it through the host.
  void ShowPageForScreenChoice();
  void OnScreenChoiceChanged();
  void OnKeyboardMessage(zeb::WPARAM wParam, zeb::LPARAM lParam);

  // --- Keys (zeb_t1dlg_keys.cpp; the interpreter is Keys()) ---
  void UpdateToggleLeds();
  void ForwardNumberKey(int key);
  ZEB_EditNumTipDlg& NumberEntry() { return *m_editNumDlg; }

  // --- Device side (zeb_t1dlg_device.cpp, zeb_t1dlg_timers.cpp) ---
  void OnDeviceEvent(int id, int value);
  void OnDeviceTimer(unsigned id) override;
  // How long an inquiry may take (the seams' period).
  static unsigned InquiryTimeoutMs();
  // The keyboard and OLED port report (2 x port + connected).
  void OnPanelPort(int value);
  // Runs next after a pause, the window taking no input meanwhile.
  void AfterPause(int milliseconds, std::function<void()> next);
  bool PauseRunning() const { return m_pausesRunning > 0; }
  // A device arrived or left (the device notifier's report).
  void OnDeviceChange(const zeb::DeviceChange& change);
  zeb::DeviceNotifier& Notifier() { return m_notifier; }

  // --- Project operations (zeb_t1dlg_projectops.cpp) ---
  zeb::LRESULT OnProjectCommand(zeb::WPARAM code, zeb::LPARAM lParam);
  // The stored preset into the machine, or into each online member of the group
  // (the parts chosen by the context's preset load flags).
  void LoadPreset(int preset);
  // Full-screen windows of one input (slot in bits 0..7, port in 8..15): one
  // 1920 x 1080 tile per output, or one window over all outputs.
  void WindowPerOutput(int inputKey);
  void WindowSpan(int inputKey);
  // The close's saving of the current project (zeb_t1dlg_close.cpp).
  void SaveProjectOnClose();
  void ShowMessageBox(const QString& text) override;
  bool IsWindowEnabled() const override { return !m_inputBlocked; }
  void EnableWindow(bool enable) override { SetInputBlocked(!enable); }
  void SendKeyLamps() override;

  // --- State, for the pages and tests ---
  int CurrentPage() const { return m_currentPage; }
  int CurrentSecondPage() const { return m_currentPage2; }
  bool DualScreen() const { return m_dualScreen; }
  bool IsDualMode() const;
  CGdipButton& PageButton(int page) { return m_pageButtons[page]; }
  CGdipButton& SecondPageButton(int page) { return m_page2Buttons[page]; }
  CGdipButton& CollapseButton() { return m_collapseButton; }
  const QFont& BarFont() const { return m_barFont; }
  zeb::PageHost& Host() { return m_host; }
  QWidget* LayoutWindow(zeb::layout::Win win);

  ZEB_PrograssDlg& BusyWindow() { return *m_progressDlg; }
  ZEB_KeyBoardDlg& Keyboard() { return *m_keyboardDlg; }
  ZEB_DestinationDlg& Destination() { return *m_destinationDlg; }
  ZEB_MainDlg& MainLayer() { return *m_mainDlg; }
  ZEB_InputSrcDlg& InputsPanel() { return *m_inputSrcDlg; }
  ZEB_OutputInfoDlg& OutputInfo() { return *m_outputInfoDlg; }
  ZEB_LayerInfoDlg& LayerInfo() { return *m_layerInfoDlg; }
  ZEB_MiscDlg& Misc() { return *m_miscDlg; }
  ZEB_MStateDlg& StatusStrip() { return *m_stateDlg; }
  ZEB_LockMachineDlg& LockScreen() { return *m_lockDlg; }
  zeb::MachineSearch& Search() { return m_search; }
  ZEB_ProjectDlg& ProjectPage() { return m_projectDlg; }
  ZEB_PresetsDlg& PresetsPage() { return *m_presetsDlg; }
  bool LinkRunning() const { return m_linkStarted; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void OnMachineOnlineChanged(int number) override;
  void OnCurrentMachineLamp(bool online) override;

 private:
  void StartDeviceLink();
  void StopDeviceLink();
  void StartInquiry();
  void EndInquiry();
  // The preview streams: the inquiry's wait for it is over.
  void OnPreviewStreaming();
  // Hides the lock screen once the panel is no longer locked.
  void FollowPanelLock();
  // The pages but the first are made when first used, at the latest when the
  // start-up completes; each is registered with the host and placed when made.
  std::function<void(QWidget&)> PageBuilt();
  void OnPageBuilt(QWidget* page);
  void RegisterPage(zeb::PageClient* page);
  // Parent, window kind, font, creation and first geometry of one page.
  void PlacePage(QWidget* page);
  // Makes every page not made yet (but those made on their first use).
  void MakeLatePages();
  // Pages the program, showing first, makes only when first used: nothing on
  // them shows at start, and they read what they show from the system context
  // when made (late is one of the LatePage members).
  bool MadeOnFirstUse(const void* late) const;
  // Makes the page with that PAGE_ index if it waits for its first use.
  void MakePageOnFirstUse(int page);
  // The output parameter panel's bank, kept while the panel does not exist and
  // handed to it when it is made. The panel needs nothing else then: the OUTPUT
  // page and the AUX page's Output Edit report their selected output each time
  // they show it.
  void SetOutputPanelBank(int mainAux);
  // The start-up after the first expose: the link, then the pages stepwise.
  void StartUpAfterExpose();
  void StartLinkAndServices();
  void MakeNextLatePage();
  void FinishLatePages();
  template <typename Call>
  void ForEachLatePage(Call call);
  // The panels above the pages, the bars and buttons above those.
  void RestackChildren();
  int DeviceEventRank(const zeb::PageClient* page);
  void ConnectScreens();
  // Blocks the user's input to the main window and its child pages; popups it
  // owns stay usable. The one place that decides how.
  void SetInputBlocked(bool block);
  // The main window to the top of the window order, its popups still in front
  // of it (a window manager keeps owned windows above their owner; plain X does not).
  void BringToTop();
  // The page windows of the popups owned by this window.
  std::vector<QWidget*> Popups();
  void ApplyLayoutSteps(const std::vector<zeb::layout::Step>& steps);

  // Members, constructed in this order and destroyed in reverse (a late page is
  // made when first used, but holds its place in the order of destruction).
  QIcon m_hIcon;                          // 1 program icon 128
  zeb::LatePage<ZEB_KeyBoardDlg> m_keyboardDlg;          // 2
  ZEB_ProjectDlg m_projectDlg;            // 3 PAGE_PROJECT
  zeb::LatePage<ZEB_DestinationDlg> m_destinationDlg;    // 4 PAGE_DESTINATION
  zeb::LatePage<ZEB_OutputDlg> m_outputDlg;              // 5 PAGE_OUTPUT
  zeb::LatePage<ZEB_MainDlg> m_mainDlg;                  // 6 Main layer page
  zeb::LatePage<ZEB_LayerDlg> m_layerDlg;                // 7 PAGE_LAYER
  zeb::LatePage<ZEB_InputSrcDlg> m_inputSrcDlg;          // 8 inputs panel
  zeb::LatePage<ZEB_InputSetDlg> m_inputSetDlg;          // 9 PAGE_INPUT_SETTING
  zeb::LatePage<ZEB_PresetsDlg> m_presetsDlg;            // 10 PAGE_PRESETS
  zeb::LatePage<ZEB_ColorKeyerDlg> m_colorKeyerDlg;      // 11 PAGE_COLOR_KEYER
  zeb::LatePage<ZEB_AuxSetDlg> m_auxSetDlg;              // 12 PAGE_AUX_SETTING
  zeb::LatePage<ZEB_EffectDlg> m_effectDlg;              // 13 PAGE_TRANSITION
  zeb::LatePage<ZEB_MiscDlg> m_miscDlg;                  // 14 PAGE_MISC
  zeb::LatePage<ZEB_BackgroundDlg> m_backgroundDlg;      // 15 PAGE_BACKGROUND
  zeb::LatePage<ZEB_OutputInfoDlg> m_outputInfoDlg;      // 16 output parameter panel
  zeb::LatePage<ZEB_LayerInfoDlg> m_layerInfoDlg;        // 17 layer parameter panel
  zeb::LatePage<ZEB_PrograssDlg> m_progressDlg;          // 18 busy window
  zeb::LatePage<ZEB_EditNumTipDlg> m_editNumDlg;         // 19 number-entry window
  zeb::LatePage<ZEB_MStateDlg> m_stateDlg;               // 20 status strip
  zeb::LatePage<ZEB_LockMachineDlg> m_lockDlg;           // 21 lock screen
  zeb::LatePage<ZEB_LayerTempDlg> m_layerTempDlg;        // 22 PAGE_LAYER_TEMPLATE
  CGdipButton m_pageButtons[PAGE_COUNT];  // 23 page bar of screen 1
  CGdipButton m_page2Buttons[PAGE_COUNT]; // 24 page bar of screen 2
  CGdipButton m_collapseButton;           // 25 "<<"
  QFont m_barFont;                        // 26 Arial 21 bold
  int m_currentPage = PAGE_NONE;          // 27
  int m_currentPage2 = PAGE_NONE;         // 28
  // 29 the panel lock and 30 the last device event live in CMainDeviceServices.
  bool m_dualScreen = true;               // 31
  QString m_messageText;                  // 32 text of UM_MESSAGE_BOX from the number pad

  // Besides the members above.
  zeb::LatePage<ZEB_MessageDlg> m_messageDlg;
  zeb::MachineSearch m_search;
  zeb::PageHost m_host{this};  // the pages' Owner() is this window
  bool m_buttonsCreated = false;
  bool m_linkStarted = false;
  bool m_inputBlocked = false;
  bool m_screensConnected = false;
  int m_pausesRunning = 0;
  zeb::DeviceNotifier m_notifier;
  CMainKeyActions m_keyActions{*this};  // the interpreter's page work (the interpreter is the base's)
  friend class CMainKeyActions;
  bool m_showFirst = false;
  bool m_startUpPending = false;
  bool m_latePagesPending = false;  // show-first start: hidden pages still to be made and laid out
  bool m_lateStepsStarted = false;  // the page-per-turn making has begun
  bool m_pagesPlaced = false;     // CreatePages has run: a page made from now on is placed at once
  bool m_latePagesMade = false;
  bool m_pagesComplete = false;  // the start-up's pages are made, placed and have their texts
  unsigned m_effectShown = 0;  // the effect the effects page, not made yet, would show selected
  int m_outputPanelBank = 0;  // the bank the output parameter panel edits (0 Main, 1 AUX)
  zeb::layout::Areas m_pageAreas; // the page areas on monitor 1 when the pages were first laid out
  zeb::Rect m_stripRect;          // the status strip's first place (screen coordinates)
};
