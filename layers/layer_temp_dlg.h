#pragma once
// The LAYER TEMPLATE page (PAGE_LAYER_TEMPLATE): the layer templates of the
// current machine, three kinds of 240 each, drawn as tiles in ten pages of 24.
// A template is selected, applied (Load, double click), captured from the
// layer pages (Save, Save All), renamed and cleared. The page never touches a
// layer itself: captures and applies go to the pages that play the template
// roles (ui/role_templates.h), and a capture's answer arrives inside the request.
#include <QImage>
#include <QLabel>
#include <array>
#include <memory>
#include <vector>

#include "layers/color_key_entry.h"
#include "layers/layer_temp_cell.h"
#include "platform/messages.h"
#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/page_host.h"
#include "ui/role_templates.h"

class ZEB_LayerTempDlg : public CHostedPage, public zeb::LayerTemplateStore {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 322;
  static constexpr unsigned IDT_APPLY_TEMPLATE = 30940;
  enum : int {
    IDC_TEMPLATE_KIND_FIRST = 47792,
    IDC_TEMPLATE_PAGE_FIRST = 47795,
    IDC_TEMPLATE_TOOL_FIRST = 2048,
    IDC_TEMPLATE_APPLY_POSITION = 2048,
    IDC_TEMPLATE_APPLY_SIZE = 2049,
    IDC_TEMPLATE_LOAD = 2050,
    IDC_TEMPLATE_SAVE = 2051,
    IDC_TEMPLATE_SAVE_ALL = 2052,
    IDC_TEMPLATE_RENAME = 2053,
    IDC_TEMPLATE_CLEAR = 2054,
    IDC_TEMPLATE_CLEAR_ALL = 2055,
    IDC_TEMPLATE_RENAME_EDIT = 256,
  };
  // The option byte of a size/position apply.
  static constexpr int APPLY_SIZE = 1, APPLY_POSITION = 2;
  static constexpr int kPages = 10, kTilesPerPage = 24;

  explicit ZEB_LayerTempDlg(QWidget* parent = nullptr);
  ~ZEB_LayerTempDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  void OnDeviceEvent(int id, int value) override;
  // A new project: the templates its folder holds (none yet).
  void OnProjectReset() override { LoadAllTemplates(); }
  void OnProjectOpened() override { LoadAllTemplates(); }

  // Reads all 720 templates of the current machine from its three files.
  void LoadAllTemplates();
  // The capture answers of the layer pages and the colour keyer page.
  void StorePositionTemplates(zeb::KeyBus from, std::span<const zeb::Rect> layers) override;
  void StoreZoomTemplates(zeb::KeyBus from, std::span<const std::int32_t> zoomed) override;
  void StoreKeyerTemplates(std::span<const ColorKeyEntry> keyers) override;

  // Writes template `index` of the shown kind to its file.
  void WriteTemplate(int index);
  void CommitRename();
  void ShowApplyOptions(bool show);

  // What the page shows, for the main window and for tests.
  int ShownKind() const { return shownKind_; }
  int PageOfKind(int kind) const { return pageOfKind_[kind]; }
  int ScrollOfKind(int kind) const { return scrollOfKind_[kind]; }
  int SelectedIndex() const { return selectedIndex_; }
  int GridBottom() const { return gridBottom_; }
  const LayerTempCell& Tile(int kind, int index) const { return tiles_[kind][index]; }
  LayerTempCell& Tile(int kind, int index) { return tiles_[kind][index]; }
  CGdipButton& KindTab(int kind) { return kindTabs_[kind]; }
  CGdipButton& PageButton(int page) { return pageButtons_[page]; }
  CGdipButton& ToolButton(int id) { return toolButtons_[id - IDC_TEMPLATE_TOOL_FIRST]; }
  CMyEdit* RenameEdit() { return renameEdit_.get(); }
  // The template the apply and the captures start from: the marked tile of the shown kind.
  int MarkedIndex() const;
  // Runs the pending apply at once (the timer's work).
  void ApplySelectedTemplate();
  // Where tile `index` of the shown kind lies on the page now (window coordinates).
  zeb::Rect TileOnPage(int index) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void CreateButtons();
  void LayoutPage();
  void OnKindTab(int kind);
  void OnPageButton(int page);
  void OnToolButton(int id);
  void OnTimer(unsigned id);
  int HitTile(QPoint p) const;
  void RepaintTile(int kind, int index);
  void RepaintBand();
  void ClearTemplate(int kind, int index);
  void RequestCapture(bool all);
  QString FileOf(int kind) const;
  void Busy(bool on);
  void OpenRename();
  void OnRenameEditEnd(int how);

  int shownKind_ = TEMPLATE_POSITION;
  std::array<int, kTemplateKinds> pageOfKind_{};
  std::array<int, kTemplateKinds> scrollOfKind_{};
  int selectedIndex_ = 0;
  int clickedIndex_ = -1;
  int renameIndex_ = -1;
  int gridRows_ = 5, gridColumns_ = 6, gridGap_ = 10;
  int cellHeight_ = 0, tileWidth_ = 0, gridBottom_ = 0, contentBottom_ = 0;
  LayerTempCell::Brushes brushes_;
  std::array<std::vector<LayerTempCell>, kTemplateKinds> tiles_;
  QImage selectImage_;
  std::array<CGdipButton, 3> kindTabs_;
  std::array<CGdipButton, kPages> pageButtons_;
  std::array<CGdipButton, 8> toolButtons_;
  QLabel* positionLabel_ = nullptr;
  QLabel* sizeLabel_ = nullptr;
  std::unique_ptr<CMyEdit> renameEdit_;
  zeb::IdTimers timers_;
};
