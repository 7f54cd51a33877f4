#pragma once
// The multiviewer editor ("Multi Preview"), a tab of the MISC page: five layout
// thumbnails and the canvas of the edited layout with its fourteen windows and
// forty labels, the tool, save and Download buttons, the position edits and the
// label group. Windows and labels are selected, moved and resized on the
// canvas; thumbnails are applied by dragging them onto it; the edited layout
// and the labels go to the machine on Download and come back on its reload.
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <array>
#include <memory>

#include "core/records/board_records.h"
#include "outputs/multiviewer_input_page.h"
#include "outputs/multiviewer_model.h"
#include "ui/drag_image.h"
#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/mbase_dialog.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"

class ZEB_AuxPvwDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 224;
  enum : int {
    IDC_MV_HPOS = 1256, IDC_MV_VPOS = 1257, IDC_MV_HACTIVE = 1258, IDC_MV_VACTIVE = 1259,
    IDC_MV_INPUTS_PER_PAGE = 1260, IDC_MV_DOWNLOAD = 1266, IDC_MV_LABEL_GROUP = 1365, IDC_MV_LABEL_TEXT = 1366,
    IDC_MV_TOOL_FIRST = 48059, IDC_MV_SAVE_USER_FIRST = 48068,
  };
  enum Tool : int {
    TOOL_PROGRAM = 0, TOOL_PREVIEW, TOOL_AUX_PGM, TOOL_AUX_PVW, TOOL_INPUT_PAGE,
    TOOL_ADD_LABEL, TOOL_DELETE_LABEL, TOOL_MODIFY_LABEL, TOOL_DELETE_ALL_LABELS,
  };
  static constexpr int kItems = zeb::outputs::kWindows + zeb::outputs::kLabels;
  // The pause between the layout sections and the apply command.
  static constexpr int kApplyDelayMs = 200;

  // page: the registered page that holds the editor (the preset slots learn of a new layout through its host).
  ZEB_AuxPvwDlg(QWidget* parent, const zeb::PageClient* page);
  ~ZEB_AuxPvwDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Called by the MISC page.
  void RedrawAll();
  void DragInputOver(int input, zeb::Point screen);
  void PutInput(int input);
  void PutInputQuad(int input, int quarter);
  void DragInputQuadOver(int input, int quarter, zeb::Point screen);
  void PutInputSplit(int input, int part);
  void DragInputSplitOver(int input, int part, zeb::Point screen);
  void MoveCellSelection(bool forward);
  void LoadLayoutFromMachine();
  void ApplyFollowKeyboardPreference();

  // Commands of the buttons.
  void OnDownload();
  void OnToolButton(int id);
  void OnSaveUserLayout(int id);
  void OnEditCommitted(int id);
  void OnEditChar(int ch);
  bool WindowsOverlap() const { return zeb::outputs::WindowsOverlap(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout]); }
  void SetInputWindows(const std::uint32_t* keys, const std::int32_t* subs);
  void SendLabel(int position);

  // What the page shows, for the tests and the gallery.
  ZEB_InputSetOSDDlg& InputPage() { return *m_inputPage; }
  const zeb::Rect& LayoutRect(int i) const { return m_layoutRects[static_cast<std::size_t>(i)]; }
  zeb::Rect CanvasInner() const;
  const zeb::Rect& ItemRect(int i) const { return m_itemRects[static_cast<std::size_t>(i)]; }
  int SelectedItem() const { return m_selected; }
  int AppliedLayout() const { return m_applied; }
  const OsdLabelRecord& Label(int i) const { return m_labels[static_cast<std::size_t>(i)]; }
  int InputsPerPage() const { return m_perPage; }
  int WindowCaption(int k) const { return m_captions[static_cast<std::size_t>(k)]; }
  zeb::ColorRef LabelColor() const { return m_colour; }
  const zeb::Rect& SwatchRect() const { return m_swatch; }
  CGdipButton& ToolButton(int i) { return m_tools[static_cast<std::size_t>(i)]; }
  CGdipButton& SaveButton(int i) { return m_save[static_cast<std::size_t>(i)]; }
  CGdipButton& DownloadButton() { return m_download; }
  oRealEdit& Edit(int id) { return m_edits[static_cast<std::size_t>(id - IDC_MV_HPOS)]; }
  CMyEdit& LabelEdit() { return m_labelEdit; }
  bool ApplyPending() const { return m_applyTimer.isActive(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  enum Mode { MODE_NONE, MODE_MOVE, MODE_RESIZE };
  // HS, VS, HACT, VACT of an item (x, y, w, h of a label).
  std::array<std::int32_t, 4> ItemValues(int i) const;
  void SetItemValues(int i, const std::array<std::int32_t, 4>& v);
  bool ItemShown(int i) const;
  void RecomputeItem(int i);
  void RecomputeItems();
  void Select(int i);
  void ShowItemValues();
  void CreateButtons();
  void SetupEdits();
  void PlaceControls();
  void SetToolState(int tool, bool checked);
  void ApplyThumbnail(int t);
  void BeginLayoutDrag(QPoint screen);
  void EndLayoutDrag();
  void LabelSizeFromText(OsdLabelRecord& l, zeb::outputs::LabelWidth width = zeb::outputs::LabelWidth::AtLeast64);
  void EnforceMinimum(zeb::Rect& r, int i, bool updateRaster);
  void DrawLayouts(QPainter& p);
  void OnAddLabel();
  void OnDeleteLabel();
  void OnModifyLabel();
  void OnDeleteAllLabels();
  void OnColourSwatch();
  void SendApply();

  const zeb::PageClient* m_page;
  std::unique_ptr<ZEB_InputSetOSDDlg> m_inputPage;
  std::array<zeb::Rect, 6> m_layoutRects{};
  std::array<zeb::Rect, kItems> m_itemRects{};
  std::array<OsdLabelRecord, zeb::outputs::kLabels> m_labels{};
  zeb::Rect m_swatch{};
  std::array<int, zeb::outputs::kInputWindows> m_captions{};
  CGdipButton m_download;
  std::array<CGdipButton, 9> m_tools;
  std::array<CGdipButton, 3> m_save;
  int m_applied = 0;
  int m_pressedThumb = -1;
  bool m_dragPending = false;
  bool m_dragShown = false;
  zeb::DragImage m_dragImage;
  QPixmap m_dragBitmap;
  QPoint m_pressPoint;
  int m_zone = 9;
  Mode m_mode = MODE_NONE;
  QPoint m_lastPoint;
  int m_selected = 0;
  std::array<oRealEdit, 5> m_edits;
  std::array<QLabel*, 5> m_captionsStatic{};
  CMyEdit m_labelEdit;
  int m_perPage = 10;
  CSxGroupBox m_group;
  zeb::ColorRef m_colour = 0x0000FF;
  QTimer m_applyTimer;
};
