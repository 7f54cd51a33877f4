#pragma once
// ServerPlayerCell: one scene of a media server in the scene grid: a header
// with the scene name and one row per layer position with its number, a
// thumbnail and four buttons (play/pause, stop, loop, volume). Clicks of the
// row buttons go to the grid as UM_PLAYER_BUTTON (4 x row + k, cell index).
#include <QImage>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/rect.h"
#include "ui/image_utils.h"

class CGdipButton;

class ServerPlayerCell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxRows = 100;
  static constexpr int kHeaderHeight = 64;
  static constexpr int kRowPitch = 66;
  static constexpr int kFirstButtonId = 256;
  static constexpr int kAllRows = 0xFFFF;

  // The cell's window, a child of the grid (hidden until the grid shows it).
  ServerPlayerCell(QWidget* grid, int index, int id);
  ~ServerPlayerCell() override;

  void SetIndex(int index) { m_index = index; }
  int Index() const { return m_index; }
  int ControlId() const { return m_id; }

  void SetColors(zeb::ColorRef first, zeb::ColorRef second);
  void LoadBackgroundPng(unsigned id);
  void SetRowCount(const unsigned standard[4], const unsigned checked[4], int n, bool create);
  int RowCount() const { return m_rowCount; }
  void MarkRowInUse(int row);
  bool RowInUse(int row) const;
  void SetRowPicture(const unsigned char* bytes, unsigned count, int row);
  bool HasThumbnail(int row) const;
  void SetSelected(bool on);
  bool IsSelected() const { return m_selected; }
  // The selected flag alone (the grid lays the cell out wider before it shows its buttons).
  void SetSelectedFlag(bool on) { m_selected = on; }
  void SetEnabled(bool on);
  bool IsCellEnabled() const { return m_enabled; }
  void SetRowChecked(int k, bool state, int row);
  void SetRowHidden(int k, bool hidden);
  void EnableRowButtons(int k, bool enable);
  bool IsRowChecked(int k, int row) const;
  bool AnyRowChecked(int k) const;
  bool HitHeader(QPoint screen) const;
  void SetSceneName(const QString& name);
  const QString& GetSceneName() const { return m_name; }
  // The button k of a row (null when it has none), for tests and the grid.
  CGdipButton* RowButton(int row, int k) const;
  zeb::Rect HeaderRect() const { return m_header; }
  zeb::Rect RowRect(int row) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct PlayerRow {
    zeb::Rect row, number, thumb;
    std::array<CGdipButton*, 4> buttons{};
    std::unique_ptr<ImageHolder> thumbnail = std::make_unique<ImageHolder>();
    std::array<bool, 4> hidden{};
    bool inUse = false;
  };
  void LayoutRow(PlayerRow& r, const zeb::Rect& rect);
  void OnRowButton(int id);
  void ShowButtons();
  bool RowOk(int row) const { return row >= 0 && row < m_rowCount; }

  int m_index;
  int m_id;
  bool m_selected = false;
  bool m_enabled = true;
  bool m_loopEnabled = true;
  QString m_name;
  zeb::ColorRef m_first = zeb::theme::kEditBack;
  zeb::ColorRef m_second = zeb::theme::kInnerPanel;
  QImage m_background;  // greyed overlay of locked rows
  zeb::Rect m_header;
  std::array<zeb::Rect, kMaxRows> m_slots;
  std::vector<PlayerRow> m_rows;
  int m_rowCount = 0;
};
