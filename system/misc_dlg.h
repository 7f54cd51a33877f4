#pragma once
// The MISC page (PAGE_MISC): three language labels and ten tabs across its top.
// Seven tabs open a page the MISC page embeds (pop-ups over it, owned by the
// main window; several may be open at once); the others show the on-screen
// keyboard, switch dual-screen mode and shut the PC down. The page also relays
// device events, messages and keys from the main window to its embedded pages.
#include <QLabel>
#include <array>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/rect.h"
#include "devices/media_server_dlg.h"
#include "machines/machine_info_dlg.h"
#include "outputs/multiviewer_dlg.h"
#include "outputs/aux_clone_main_dlg.h"
#include "platform/messages.h"
#include "system/custom_logo_dlg.h"
#include "system/factory_dlg.h"
#include "system/preference_dlg.h"
#include "ui/gdip_button.h"
#include "ui/page_host.h"
#include "ui/role_input.h"
#include "ui/role_take_target.h"

inline constexpr int IDC_MISC_TAB_FIRST = 56768;
inline constexpr int kMiscTabCount = 10;
inline constexpr int IDC_LANGUAGE_CAPTION = 1386;
inline constexpr int IDC_LANGUAGE_ENGLISH = 1387;
inline constexpr int IDC_LANGUAGE_CHINESE = 1388;

enum MiscTab : int {
  MISC_TAB_KEYBOARD = 0,
  MISC_TAB_AUX_PREVIEW,
  MISC_TAB_MACHINE_INFO,
  MISC_TAB_AUX_CLONE,
  MISC_TAB_EXTERN_SOFTWARE,
  MISC_TAB_FACTORY,
  MISC_TAB_MEDIA_SERVER,
  MISC_TAB_SHUT_DOWN,
  MISC_TAB_CUSTOM_LOGO,
  MISC_TAB_PREFERENCES,
};

class ZEB_MiscDlg : public CHostedPage, public zeb::InputDropTarget, public zeb::TakeTargetFollower {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 222;
  static constexpr zeb::ColorRef kLabelColor = 0xD5D5D5;

  explicit ZEB_MiscDlg(QWidget* parent = nullptr);
  ~ZEB_MiscDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  // The device events go on to the machine information page; those of the
  // firmware updates and of the keyboard key test also to the factory menu.
  void OnDeviceEvent(int id, int value) override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  void OnTabButton(int id);
  void OnLanguageLabel(int id);
  // The language a label chooses ("English" or "Chinese").
  static QString LabelLanguage(int id);
  void OnLanguageOptionChanged();
  void OnPanelClosed(unsigned dialogId);

  // The main window's calls.
  ZEB_MediaServerDlg* GetMediaServerPage() { return m_mediaServerDlg.get(); }
  // External device data (event 67), handed on to the media-server page.
  void RelayExternalDeviceData(const std::uint8_t* data, const std::int32_t* count, const char* sender);
  // The program closes: the media-server page saves its current device file.
  void OnAppClose();
  // The embedded pages on screen, in creation order (pop-ups the main window keeps in front of it).
  std::vector<QWidget*> OpenEmbeddedPages() const;
  void RedrawSubPages();
  void SetExternScreenButton(bool on);
  bool ExternScreenButton() const { return m_tabs[MISC_TAB_EXTERN_SOFTWARE].IsChecked() != 0; }
  void RefreshUpdateFiles();
  // The multiviewer editor follows the take target when its preference says so.
  void FollowTakeTargetSwitch() override;
  // The AUX clone page: the clone mask from the status record, the boards present.
  void SetAuxCloneMask(std::uint8_t mask) { if (m_auxCloneDlg) m_auxCloneDlg->SetCloneMask(mask); }
  void RefreshAuxClonePresence() { if (m_auxCloneDlg) m_auxCloneDlg->RefreshPresentOutputs(); }
  // Control keys 132 and 133 of the MISC key mode: accepted; the media-server page ignores them.
  void RelayFunctionKey(int key) { if (m_mediaServerDlg) m_mediaServerDlg->OnPanelKey(key); }
  void ClearBoardList() { if (m_machineInfoDlg) m_machineInfoDlg->ClearBoardList(); }
  // The inputs panel's drags and choices go to the multiviewer editor.
  void InputDraggedOver(zeb::Point screen) override;
  void InputDropped(const zeb::InputPiece& piece, zeb::Point screen) override;
  void InputClicked(const zeb::InputPiece& piece) override;
  // Control-keyboard keys 116 / 118: the multiviewer input page's previous or next page.
  void StepInputPreviewCell(bool forward);
  // The machine reported its multiviewer labels (event 62).
  void ReloadMultiviewLayout();
  ZEB_AuxPvwDlg* MultiviewPage() { return m_auxPvwDlg.get(); }

  // Layout: label and tab rectangles (client coordinates) for a window
  // rectangle, and the rectangles of the multiviewer page and of the other
  // embedded pages for the page's rectangle in screen coordinates.
  struct Cells {
    std::array<zeb::Rect, 3> labels;
    std::array<zeb::Rect, kMiscTabCount> tabs;
  };
  static Cells Layout(const zeb::Rect& window);
  static zeb::Rect MultiviewerRect(const zeb::Rect& screen);
  static zeb::Rect EmbeddedRect(const zeb::Rect& screen);

  CGdipButton& Tab(int i) { return m_tabs[static_cast<std::size_t>(i)]; }
  QLabel& Label(int i) { return *m_labels[static_cast<std::size_t>(i)]; }
  int ActiveLanguageLabel() const { return m_activeLabel; }
  MBaseDialog* EmbeddedPage(int tab);
  ZEB_PreferenceDlg& PreferencePage() { return *m_preferenceDlg; }
  ZEB_FirmwareUpdateDlg& FactoryPage() { return *m_factoryDlg; }
  ZEB_CustomLogoDlg& LogoPage() { return *m_logoDlg; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void InitLanguageLabels();
  void CreateTabButtons();
  void CreateEmbeddedPages();
  // The seven embedded pages in creation order (null before they exist).
  std::array<MBaseDialog*, 7> EmbeddedPages() const;
  void ColourLabels();
  void PlaceEmbeddedPages();
  void OnExternSoftware();
  void OnShutDown();

  QFont m_tabFont;
  std::array<CGdipButton, kMiscTabCount> m_tabs;
  std::array<std::unique_ptr<QLabel>, 3> m_labels;
  int m_activeLabel = 0;
  // The embedded pages, in creation order.
  std::unique_ptr<ZEB_AuxPvwDlg> m_auxPvwDlg;
  std::unique_ptr<ZEB_MachineInfoDlg> m_machineInfoDlg;
  std::unique_ptr<ZEB_AuxCloneMainDlg> m_auxCloneDlg;
  std::unique_ptr<ZEB_FirmwareUpdateDlg> m_factoryDlg;
  std::unique_ptr<ZEB_MediaServerDlg> m_mediaServerDlg;
  std::unique_ptr<ZEB_CustomLogoDlg> m_logoDlg;
  std::unique_ptr<ZEB_PreferenceDlg> m_preferenceDlg;
};
