#pragma once
// CListCtrlCl: the owner-drawn report list of the dark pages, and
// CHeaderCtrlCl, its header painted with a vertical colour gradient.
// The list draws every cell: fixed row height, one bold Arial row font, fixed
// selection colours, default / per-column / per-cell text colours and a text
// alignment per column from the format it was inserted with.
#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>
#include <cstdint>
#include <vector>

#include "core/color.h"

enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

struct CellColour {
  int row = 0;
  int column = 0;
  zeb::ColorRef colour = 0;
};

class CHeaderCtrlCl : public QHeaderView {
  Q_OBJECT
 public:
  explicit CHeaderCtrlCl(QWidget* parent = nullptr);

  void SetColumnTitle(int column, const QString& text);

  // As high as the title font's cell and 3 pixels above and below it, so the
  // bold titles fit whatever font the page gives the list.
  static constexpr int kTitlePad = 3;
  QSize sizeHint() const override;

  // The colour of pixel row n of a header cell: the start colour less n steps, never below 0.
  static zeb::ColorRef GradientRow(int red, int green, int blue, int step, int row);

  QStringList m_titles;
  QString m_align;  // '0' left, '1' centre, '2' right, one per column
  int m_red = 171, m_green = 199, m_blue = 235;
  int m_gradient = 8;
  int m_fontHeight = 18;
  int m_fontWidth = 0;
  zeb::ColorRef m_textColor = 0;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class CListCtrlCl : public QTableWidget {
  Q_OBJECT
 public:
  explicit CListCtrlCl(QWidget* parent = nullptr);
  ~CListCtrlCl() override;

  int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  void SetHeaderBkColor(int red, int green, int blue, int gradient);
  void SetHeaderTextColor(zeb::ColorRef color);
  void SetHeaderText(int column, const QString& text);
  bool SetTextColor(zeb::ColorRef color);
  void SetFontHW(int height, int width);
  void SetRowHeight(int pixels);
  void SetColTextColor(int column, zeb::ColorRef color);
  void SetItemTextColor(int column, int row, zeb::ColorRef color);
  bool GetColTextColor(int column, zeb::ColorRef* color) const;
  bool GetItemTextColor(int column, int row, zeb::ColorRef* color) const;
  void SetUnselectedColumn(int column) { m_unselectedColumn = column; }
  void ClearColours();

  // The list control's own operations the pages use.
  int InsertItem(int row, const QString& text);
  bool SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  bool DeleteItem(int row);
  bool DeleteAllItems();
  int GetItemCount() const { return rowCount(); }
  bool SetItemData(int row, std::uintptr_t data);
  std::uintptr_t GetItemData(int row) const;
  // The first selected row, -1 when none.
  int GetSelectedItem() const;
  void SelectItem(int row);

  CHeaderCtrlCl* Header() const { return m_header; }
  int RowHeight() const { return m_rowHeight; }
  int FontHeight() const { return m_fontHeight; }
  zeb::ColorRef TextColor() const { return m_textColor; }
  int UnselectedColumn() const { return m_unselectedColumn; }

  // A click (NM_CLICK) or double click (NM_DBLCLK) in the list: the row and
  // column hit, -1 for a row when the click hit no row.
  Q_SIGNAL void ListClick(int item, int subItem);
  Q_SIGNAL void ListDblClick(int item, int subItem);

  static constexpr zeb::ColorRef kSelBack = 0x505050;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  CHeaderCtrlCl* m_header;
  int m_rowHeight = 0;
  int m_defaultRowHeight = 0;
  std::vector<CellColour> m_colColours;
  std::vector<CellColour> m_cellColours;
  int m_fontHeight = 15;
  int m_fontWidth = 0;
  zeb::ColorRef m_textColor = 0;
  int m_unselectedColumn = -1;
};
