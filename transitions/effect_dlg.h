#pragma once
// The Transition Effect page (PAGE_TRANSITION): each Main output's transition
// effect and its area in the 1920 x 1080 effect frame, in three modes (all
// outputs over one mosaic frame, each output alone, or advance mode with up to
// four groups and an area per output and effect); the transition time every
// take uses; the user effects and the download of their pictures through the
// second monitor.
#include <QLabel>
#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/messages.h"
#include "transitions/effect_model.h"
#include "ui/bitmap_slider.h"
#include "ui/drag_image.h"
#include "ui/drop_button.h"
#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/image_utils.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"

class ZEB_MemoryBkgDlg;

// One effect group of advance mode: its tile (0) and eight member slots.
struct EffectGroupPanel {
  zeb::Rect slotRects[zeb::transitions::kGroupRects];
  std::uint8_t slotSelected[zeb::transitions::kGroupRects]{};
  std::uint8_t slotOutput[zeb::transitions::kGroupRects]{};  // 1..8: the output held, 255 empty
  std::array<std::unique_ptr<CGdipButton>, zeb::transitions::kGroupRects> slotButtons;
};

class ZEB_EffectDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 255;
  // The font of the page's own captions.
  const QFont& PageFont() const { return pageFont_; }
  // Tool buttons.
  static constexpr int IDC_ALL_OUTPUT = 24576, IDC_ADVANCE = 24577, IDC_BROWSE = 24578, IDC_RENAME = 24579,
                       IDC_DOWNLOAD = 24580, IDC_ADD_ALL = 24581, IDC_AUTO_AREA = 24582, IDC_RESET_AREA = 24583,
                       IDC_CONFIRM = 24584, IDC_SERVICE = 24585;
  static constexpr int IDC_GROUP_FIRST = 2560;  // 2560 + 9 g + k
  static constexpr int IDC_DURATION_EDIT = 1256, IDC_DURATION_SLIDER = 1342, IDC_DURATION_LABEL = 1343;
  static constexpr int IDC_INPUT_LIST = 48062, IDC_INPUT_LABEL = 1295, IDC_RENAME_EDIT = 256;
  static constexpr int IDC_ADVANCE_BOX = 1296, IDC_AREA_BOX = 1297, IDC_GROUP_BOX = 1298;
  // Timers.
  static constexpr unsigned IDT_EFFECT_DOWNLOAD = 48060, IDT_EFFECT_DOWNLOAD_TIMEOUT = 48061,
                            IDT_EFFECT_COMMIT_DONE = 48062;
  // The waits of a download between its steps.
  static constexpr unsigned IDT_EFFECT_CAPTURE_REQUEST = 48063, IDT_EFFECT_RESTORE_TAIL = 48064;

  explicit ZEB_EffectDlg(QWidget* parent = nullptr);
  ~ZEB_EffectDlg() override;

  // Called by the main window. lamps: the effect keys' lamps follow (a page
  // made after the machine reported leaves them as they were kept for it).
  void LoadFromMachine(bool lamps = true);
  // The effect keys' lamps while the page is not made, when the machine reports
  // its effects or the keys leave their MISC mode: lit as a page made at start
  // would light them, its first output current. shownEffect keeps the effect of
  // the first output last reported present (0 at first).
  static void LightKeysOfMachine(zeb::MessageTarget* mainWindow, unsigned& shownEffect);
  void FillInputSourceList();
  void OnImageCaptured(unsigned value);
  void OnPanelKey(unsigned key);
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  void OnDeviceEvent(int id, int value) override;
  bool OnInitDialog() override;

  // Operations.
  void CommitEffects();
  void UpdateKeyLamps();
  void AutoComputeCommonAreas();
  void AutoComputeGroupAreas(const std::uint8_t members[8]);
  void ShowAdvanceControls(bool show);
  void ShowAreaValues(int output, int entry);
  void ShowDownloadControls(bool show);
  void OnToolCommand(int id);
  void OnGroupCommand(int id);

  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // What tests look at.
  int EffectMode() const { return effectMode_; }
  int SelectedEffect() const { return int(selectedEffect_); }
  int OutputEffect(int o) const { return outputEffect_[o & 7]; }
  const zeb::transitions::AreaTable& Areas() const { return areas_; }
  zeb::transitions::AreaTable& Areas() { return areas_; }
  const zeb::transitions::EffectLayout& Layout() const { return layout_; }
  const EffectGroupPanel& Group(int g) const { return groups_[g & 3]; }
  int SelectedGroup() const { return int(selectedGroup_); }
  CGdipButton* ToolButton(int id) { return &toolButtons_[id - IDC_ALL_OUTPUT]; }
  CGdipButton* GroupButton(int g, int k) { return groups_[g & 3].slotButtons[k].get(); }
  oRealEdit* AreaEdit(int id) { return areaEdits_[id - zeb::transitions::kEditX].get(); }
  oSliderEdit* DurationEdit() { return durationEdit_.get(); }
  CDropButton* InputList() { return inputList_.get(); }
  ZEB_MemoryBkgDlg* PicturePane() { return picturePane_.get(); }
  QString UserEffectName(int i) const { return userEffectNames_[i & 1]; }
  QString UserImagePath(int i) const { return userImagePaths_[i & 1]; }
  bool ServiceMode() const { return serviceMode_ != 0; }
  bool DownloadRunning() const;
  bool Dragging() const { return dragging_; }
  // The time-out of a download (90 s); tests shorten it.
  static unsigned& DownloadTimeoutMs();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  static void SetKeyLamps(const std::uint8_t (&lit)[zeb::transitions::kEffects]);
  void Busy(bool on, int uiText);
  void CreateControls();
  void LayoutPage();
  void DrawPage(QPainter& p);
  void DrawCentred(QPainter& p, const QString& text, int cx, int cy, const zeb::Rect& clip);
  void OnTimer(unsigned id);
  void OnNumEditCommit(int id);
  void SelectTile(int effect);
  void OnAllOutput();
  void OnAdvance();
  void SetToggle(int id, bool on);
  void OnPress(QPoint pt);
  void OnGroupPress(QPoint pt);
  void PlaceInSlot(int g, int k, int output);
  int SelectedMemberOutput() const;
  bool SlotsHold(int output) const;
  // User effects and the download.
  void OnBrowse();
  void OnRename();
  void CommitRename();
  void OnEditFinish(int key);
  void OnServicePress();
  void StartDownload();
  void OnDownloadTimer();
  void OnCaptureRequest();
  void OnDownloadTimeout();
  void RestoreAfterDownload(bool timedOut);
  void FinishRestore();
  void EndDownload();
  QString PicturePathFor(unsigned slot) const;
  zeb::Rect NameStrip() const;
  void RepaintCellsOfEffect(int effect);

  zeb::IdTimers timers_;
  zeb::transitions::EffectLayout layout_;
  std::uint8_t outputSelected_[zeb::transitions::kOutputs];
  std::uint8_t outputEffect_[zeb::transitions::kOutputs]{};
  ImageHolder tileImages_[zeb::transitions::kEffects];
  std::uint8_t tileSelected_[zeb::transitions::kEffects]{1};
  QString userImagePaths_[2];
  QString userEffectNames_[2];
  zeb::transitions::AreaTable areas_;
  QImage selectionFrame_;
  bool selectionFrameLoaded_ = false;
  QPixmap dragPicture_;
  std::array<CGdipButton, 10> toolButtons_;
  EffectGroupPanel groups_[zeb::transitions::kGroups];
  std::unique_ptr<CSxGroupBox> advanceBox_, areaBox_, groupBox_;
  std::unique_ptr<CDropButton> inputList_;
  std::unique_ptr<QLabel> inputLabel_;
  std::unique_ptr<ZEB_MemoryBkgDlg> picturePane_;
  std::array<std::unique_ptr<oRealEdit>, 4> areaEdits_;
  std::array<std::unique_ptr<QLabel>, 4> areaLabels_;
  std::unique_ptr<CMyEdit> renameEdit_;
  QFont pageFont_;
  unsigned selectedEffect_ = 0;
  unsigned currentOutput_ = 0;
  unsigned imageSlot_ = 0;
  unsigned selectedGroup_ = 0;
  unsigned selectedMember_[zeb::transitions::kGroups]{};
  std::uint8_t serviceMode_ = 0;
  unsigned servicePresses_ = 0;
  bool pressedOnLabel_ = false;
  bool dragging_ = false;
  unsigned dragOutput_ = 0;
  std::unique_ptr<zeb::DragImage> dragImage_;
  QPoint pressPoint_;
  std::unique_ptr<oSliderEdit> durationEdit_;
  std::unique_ptr<oBitmapSlider> durationSlider_;
  std::unique_ptr<QLabel> durationLabel_;
  unsigned effectMode_ = zeb::transitions::kModeAllOutput;
  bool loadedOnce_ = false;
  // A download in progress: from the click to its end.
  bool downloading_ = false;
  bool restoreBlock1_ = false;
};
