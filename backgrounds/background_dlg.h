#pragma once
// The Background page (PAGE_BACKGROUND): for the current machine a grid of 8
// output rows by 8 columns, the seven memory background slots the machine
// keeps pictures in and the colour slot. The user picks one column per output,
// names the columns, picks the colour of the colour slot and runs the memory
// operations: save the preview picture into the selected slots, load them,
// clear and reload the whole memory, and check every stored slot by cutting a
// thumbnail of it out of the live preview.
//
// Every wait between the steps of an operation is a timer of the page; an
// operation that waits for the machine gives up after the background time-out
// (core/seams.h), hides the busy window and releases the keyboard.
#include <QImage>
#include <QLabel>
#include <array>
#include <cstdint>
#include <memory>

#include "backgrounds/background_ops.h"
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/page_host.h"
#include "ui/role_layer.h"

struct DisplayBlock;
struct MachineState;

// One output's row of the grid.
struct BackgroundRow {
  std::array<zeb::Rect, zeb::backgrounds::kColumns> cells{};
  std::array<bool, zeb::backgrounds::kColumns> selected{};
  std::array<zeb::Rect, zeb::backgrounds::kColumns> crop{};        // the part of the thumbnail drawn
  std::array<QImage, zeb::backgrounds::kColumns> thumbnails{};     // the whole snapshot picture; null: none
  std::uint8_t savedMask = 0;                              // bit s: memory slot s holds a picture
  bool present = true;                                     // absent outputs are not drawn
};

class ZEB_BackgroundDlg : public CHostedPage, public zeb::ScreenChoiceFollower {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 248;
  enum : int {
    IDC_BKG_SAVE = 43944,
    IDC_BKG_LOAD = 43945,
    IDC_BKG_CLEAR_ALL = 43946,
    IDC_BKG_CHECK_ALL = 43947,
    IDC_BKG_RELOAD_ALL = 43948,
    IDC_BKG_RENAME = 43949,
    IDC_BKG_NAME_EDIT = 256,
    IDC_BKG_SOURCE_TEXT = 1320,
  };
  // Timers by id: the four the operations are known by, and the page's own
  // steps that follow a wait.
  static constexpr unsigned IDT_BKG_SAVE = 43963;
  static constexpr unsigned IDT_BKG_CHECK_ALL = 43965;
  static constexpr unsigned IDT_BKG_SAVE_TIMEOUT = 43967;
  static constexpr unsigned IDT_BUSY_DEFER = 43392;
  static constexpr unsigned IDT_BKG_SAVE_SNAPSHOT = 43968;   // 500 ms after the save command
  static constexpr unsigned IDT_BKG_SAVE_CUT = 43969;        // 1 s after the snapshot request
  static constexpr unsigned IDT_BKG_CHECK_LOAD = 43970;      // 1 s after the test layout
  static constexpr unsigned IDT_BKG_CHECK_SNAPSHOT = 43971;  // 2 s after a slot was loaded
  static constexpr unsigned IDT_BKG_CHECK_CUT = 43972;       // 2 s after the snapshot request
  static constexpr unsigned IDT_BKG_CHECK_TIMEOUT = 43973;
  static constexpr unsigned IDT_BKG_RELOAD_TIMEOUT = 43974;
  static constexpr unsigned UM_BACKGROUND_KEY = 0x1EAB;

  explicit ZEB_BackgroundDlg(QWidget* parent = nullptr);
  ~ZEB_BackgroundDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  void OnDeviceEvent(int id, int value) override;
  void FollowScreenChoice() override { RefreshFromMachine(); }
  // A new project: the colour slots and the names of its machine folder, none
  // of the old project's pictures or names.
  void OnProjectReset() override;
  // An opened project: its slot choices and the names of its machine folder.
  void OnProjectOpened() override { RefreshFromMachine(); }

  // What the main window calls.
  void RefreshFromMachine();
  void RefreshSavedSlots();
  void OnCaptureEvent(int value);
  void ResetPage();
  void SelectColourSlots();
  void PostPanelKey(int key);

  void OnToolCommand(int id);
  void OnBackgroundKey(int key);
  void CommitRename();

  // What the page shows, for the main window and for tests.
  const BackgroundRow& Row(int o) const { return rows_[o]; }
  zeb::Rect HeaderRect(int column) const;
  zeb::Rect LabelRect(int o) const { return labelRects_[o]; }
  const QString& ColumnName(int column) const { return columnNames_[column]; }
  QString ColumnCaption(int column) const;
  CGdipButton& ToolButton(int id) { return tools_[id - IDC_BKG_SAVE]; }
  CMyEdit* NameEdit() { return nameEdit_.get(); }
  int LastColumn() const { return lastColumn_; }
  int KeyCursor() const { return keyCursor_; }
  bool CheckPending() const { return checkPending_; }
  int CheckSlot() const { return checkSlot_; }
  bool Saving() const { return timers_.IsSet(IDT_BKG_SAVE_TIMEOUT); }
  bool Checking() const { return checking_; }
  // The slot byte of each row as the operations send it.
  zeb::backgrounds::SlotBytes SelectedSlots() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  // The columns' names from the current project's machine folder.
  void ReadColumnNames();
  void LayoutPage();
  void OnTimer(unsigned id);
  void Busy(bool on, const QString& text = QString());
  void PostBusyOff();
  void SelectInRow(int o, int column);
  void SelectColumnEverywhere(int column);
  void RepaintCell(int o, int column);
  void RepaintHeader(int column, int inflate);
  void OpenRename();
  void PickColour(int o);
  // The operations.
  void StartSave();
  void SendSave();
  void FinishSave();
  void SaveTimedOut();
  void Load();
  void ClearAll();
  void ReloadAll();
  void StartCheck();
  void BeginCheck();
  void CheckSlotLoaded();
  void CutCheckThumbnails();
  void SendCheckLoad();
  void EndCheck();
  void CutThumbnails(const DisplayBlock& block, const std::array<int, zeb::backgrounds::kRows>& targets);
  // Sends the load of the rows' selections and keeps them as the outputs' background slots.
  void SendSelectionsLoad(MachineState& s, int block);

  std::array<BackgroundRow, zeb::backgrounds::kRows> rows_{};
  std::array<zeb::Rect, zeb::backgrounds::kRows> labelRects_{};
  zeb::Rect headerStrip_{};
  std::array<CGdipButton, 6> tools_;
  QLabel* sourceText_ = nullptr;
  QImage selectedImage_;
  QImage savedImage_;
  bool picturesLoaded_ = false;
  std::array<QString, zeb::backgrounds::kColumns> columnNames_{};
  std::unique_ptr<CMyEdit> nameEdit_;
  int renameColumn_ = -1;
  int lastColumn_ = 0;
  int keyCursor_ = 0;
  bool checkPending_ = false;
  bool checking_ = false;
  int checkSlot_ = 0;
  int checkBlock_ = 0;
  // The test layout a check loads each slot on.
  std::unique_ptr<MachineState> testLayout_;
  zeb::IdTimers timers_;
};
