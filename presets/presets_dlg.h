#pragma once
// The Presets page (PAGE_PRESETS): 300 presets of the current machine shown as
// 10 pages of 30 tiles; save (one machine or the whole group), clear, rename,
// clear all, load, the Main / Aux choice of the next save, the page buttons,
// the preset keys and lamps of both keyboards and their name pictures. It owns
// the preview panel, the rename dialog and a worker thread that reads the
// shown page's name pictures for the control keyboard.
#include <QPixmap>
#include <QPoint>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/preview/preview_channel.h"
#include "core/records/machine_state.h"
#include "presets/preset_cell.h"
#include "presets/preset_detail_dlg.h"
#include "presets/preset_layout.h"
#include "presets/preset_picture.h"
#include "presets/rename_dlg.h"
#include "ui/drag_image.h"
#include "ui/gdip_button.h"
#include "ui/framed_edit.h"
#include "ui/image_utils.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"
#include "ui/role_input.h"
#include "ui/role_preset_slots.h"

// The selected tile takes the name wParam points to (nothing is stored).
inline constexpr unsigned UM_PRESET_SET_NAME = 0x484;

inline constexpr int IDC_PRESET_SAVE = 52432;
inline constexpr int IDC_PRESET_CLEAR = 52433;
inline constexpr int IDC_PRESET_RENAME = 52434;
inline constexpr int IDC_PRESET_CLEAR_ALL = 52435;
inline constexpr int IDC_PRESET_MAIN = 52436;
inline constexpr int IDC_PRESET_AUX = 52437;
inline constexpr int IDC_PRESET_LOAD = 52438;
inline constexpr int IDC_PRESET_PAGE_DOWN = 47792;
inline constexpr int IDC_PRESET_PAGE_UP = 47793;
inline constexpr int IDC_PRESET_PAGE_NUMBER = 1263;

class ZEB_PresetsDlg : public CHostedPage,
                       public zeb::PresetSlots,
                       public zeb::InputPictureFollower,
                       public zeb::InputPreviewFollower {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 201;
  static constexpr int kPresets = zeb::presets::kPresetCount;
  static constexpr int kDragThreshold = 15;

  explicit ZEB_PresetsDlg(QWidget* parent = nullptr);
  ~ZEB_PresetsDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void ShowPanel(bool show) override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Commands of the buttons (and of the posted WM_COMMANDs of the keys).
  void OnPresetButton(int id);
  void OnPageButton(int id);

  // Key operations of the main window's key interpreter.
  void DoPresetAction(int action);
  void OnPanelKey(int key);
  void ShowPage(int page);
  void StepPage(bool next);
  // UM_SELECT_PRESET.
  void OnSelectPreset(int value, int mode);

  void SetPresetMatchState(int preset, int state);
  void RequestReload();
  // A new project: the tiles show the presets it holds.
  void OnProjectReset() override { RequestReload(); }
  void OnProjectOpened() override { RequestReload(); }
  // The rename dialog committed name for preset: the name (and, when given,
  // its picture) is written for the current machine or every group member,
  // all or none. True when all were written: the tile then shows the name, and
  // lastPicture (when given) names the last picture file written. False when
  // one could not be written: every file is as it was, the tile keeps its
  // name, and the user was told with the box a failed save shows.
  bool OnRenameDone(int preset, const QString& name, const QImage& picture = QImage(), QString* lastPicture = nullptr);
  void GetSelectedPresetFlags(uint8_t& mainFlag, uint8_t& auxFlag) const;
  void GetPresetFlags(int preset, uint8_t& mainFlag, uint8_t& auxFlag) const;
  // What a save does to a tile: stored, with these flags (the tile is made when missing).
  void MarkStored(int preset, uint8_t mainFlag, uint8_t auxFlag);

  // Lamps of the 177-key keyboard's preset keys for a page and of the
  // 79-key keyboard's bank and preset keys; each pushes them.
  void UpdatePresetKeyLamps(int page);
  void UpdateBankKeyLamps(int bank);
  void RefreshKeyLamps();
  void UpdateMainAuxButtons(int preset);

  // Name pictures.
  void SendDefaultIcon(int preset);
  void SendPresetPage();

  // The preset slots (the preview panel).
  void ShowCurrentLayout() override;
  void PlaceLiveViewers() override { m_detail.PlaceLiveViewers(); }
  void ReloadSlotPresets() { m_detail.ReloadSlotPresets(); }
  // The slots show their presets again with the input's new picture.
  void InputPictureChanged(int /*input*/) override { ReloadSlotPresets(); }
  void SetLivePreviewChannels(CPreviewChannel* channels) { m_detail.StartLivePreview(channels); }
  // The slots' live viewers follow the preview's state and the inputs panel's previews.
  void OnDeviceEvent(int id, int value) override;
  void InputPreviewSwitched(int /*inputKey*/) override { m_detail.RefreshLivePreview(); }
  void ClearLiveSlots() { m_detail.ResetSlots(); }

  // What tests and the gallery look at.
  int SelectedPreset() const { return m_selected; }
  int ShownPage() const { return m_shownPage; }
  const PresetCell* Cell(int preset) const;
  CGdipButton* Button(int id);
  ZEB_RenameDlg& RenameDialog() { return m_rename; }
  ZEB_PresetDetailDlg& DetailPanel() { return m_detail; }
  const zeb::presets::PresetPageLayout& Layout() const { return m_layout; }
  bool Dragging() const { return m_dragging; }
  // How many picture runs the worker finished (tests wait on it).
  int PictureRuns() const { return m_pictureRuns.load(); }
  // How many times the worker came out of its wait (tests count that it sleeps while nothing is asked).
  int WorkerWakes() const { return m_workerWakes.load(); }
  bool WorkerRunning() const { return m_worker.joinable(); }
  void StopWorker();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // One preset key's picture: the files to try in order, and the picture
  // drawn from its number when none can be read.
  struct PictureJob {
    int key = 0, display = 0;
    QStringList paths;
    zeb::presets::KeyPicture fallback{};
  };

  // Sets preset's tile matched (1) or not (2) by comparing its stored state with the machine's.
  void CheckPresetMatch(int preset);
  void CreateButtons();
  void PlaceChildren();
  void LoadPresetNames();
  void CheckStoredPresets();
  void ClearAllPresets();
  void SelectPreset(int preset);
  void InvalidateTiles();
  void SetPageNumber();
  void OnSave();
  void OnClear();
  void OnRename();
  void OnClearAll();
  void OnMainAux(int id);
  void OnLoad();
  void KeyboardClear();
  void StepPageBy(int delta);
  void SetSaveToggle(bool main, bool on);
  int HitTile(QPoint p) const;
  void BeginTileDrag(QPoint screen);
  // The machines a group save or rename writes for (their MAC texts and last octets).
  std::vector<int> GroupOctets() const;
  // The MAC texts a rename writes for: the current machine's, or each group member's.
  QStringList RenameMacs() const;
  // Whether a save has a machine state to store: the current machine's, or a group member's.
  bool HasStateToStore() const;
  // Writes preset n's file for the current machine, or for every member of the
  // current group, with these flags for n; true only when every file was
  // written. A group save is all or none: when one member's file fails, the
  // files already written are put back as they were.
  bool WritePresetFiles(int n, uint8_t mainFlag, uint8_t auxFlag);

  // Worker: reads the shown page's pictures.
  void StartWorker();
  void WorkerLoop();
  std::vector<PictureJob> PageJobs(int page);
  void SendPicture(int key, int display, const zeb::presets::KeyPicture& picture);
  zeb::presets::KeyPicture NumberPicture(int preset) const;

  ZEB_PresetDetailDlg m_detail;
  ZEB_RenameDlg m_rename;
  std::array<CGdipButton, 6> m_actions;
  std::array<CGdipButton, 2> m_pageButtons;
  CMyEdit m_hiddenEdit;
  oRealEdit m_pageNumber;
  std::array<std::unique_ptr<PresetCell>, kPresets> m_cells;
  ImageHolder m_overlay;
  bool m_overlayLoaded = false;  // tried once, at the first drawing of the tiles
  QPixmap m_dragBitmap;
  zeb::DragImage m_drag;
  zeb::presets::PresetPageLayout m_layout;
  int m_selected = 0;
  int m_shownPage = 0;
  bool m_pressed = false;
  bool m_dragging = false;
  int m_pressedPreset = -1;
  QPoint m_pressPoint;
  bool m_quickSave = false;
  int m_savingPreset = -1;  // the preset being written, whose flags the files take from m_savingFlags
  std::pair<uint8_t, uint8_t> m_savingFlags{0, 0};
  bool m_reloadQueued = false;

  // Worker state: guarded by m_workerLock.
  std::thread m_worker;
  std::mutex m_workerLock;
  std::condition_variable m_wake;
  bool m_running = false;
  bool m_picturesPending = false;
  bool m_stopPictures = false;
  std::vector<PictureJob> m_jobs;
  std::atomic<int> m_pictureRuns{0};
  std::atomic<int> m_workerWakes{0};
};
