#pragma once
// The multiviewer's input page editor ("Input Edit"): the 40 input cells split
// into pages of n, the selected page choosing the sources of the ten input
// windows. A popup over the multiviewer editor; inputs come into cells by drag
// and drop from the inputs panel or by choosing one while a cell is selected.
// Every user change sends the selected page to the editor (UM_OSD_INPUT_PAGE).
#include <QImage>
#include <array>
#include <memory>

#include "outputs/multiviewer_model.h"
#include "ui/gdip_button.h"
#include "ui/mbase_dialog.h"
#include "ui/role_input.h"

// Sent to the editor: wParam -> ten 32-bit input keys, lParam -> ten 32-bit sub-indexes.
inline constexpr unsigned UM_OSD_INPUT_PAGE = 0x48A;

class ZEB_InputSetOSDDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 226;
  static constexpr int IDC_RESET = 1243;
  explicit ZEB_InputSetOSDDlg(QWidget* parent);
  ~ZEB_InputSetOSDDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;

  void SetInputsPerPage(std::uint32_t n);
  void SetPageCells(const std::array<zeb::outputs::Cell, zeb::outputs::kInputWindows>& items);
  void ResetCells();
  // input -1: cursor feedback only.
  void DragInputOver(int input, zeb::Point screen);
  // p: a quarter of a 4K input, or the right part of a DP input.
  void DragInputQuadOver(const zeb::InputPiece& p, zeb::Point screen);
  void DragInputSplitOver(const zeb::InputPiece& p, zeb::Point screen);
  void PutInput(int input);
  void PutInputQuad(const zeb::InputPiece& p);
  void PutInputSplit(const zeb::InputPiece& p);
  void StepPageSelection(bool forward);
  void OnReset();

  const zeb::outputs::InputPages& Pages() const { return m_pages; }
  const zeb::outputs::PageGeometry& Geometry() const { return m_geometry; }
  CGdipButton& ResetButton() { return m_reset; }
  // The cell under a client point, -1 for none.
  int CellAt(zeb::Point client) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void SendPage();
  void Relayout();
  // Puts an input (whole, quarter or part) into a cell and sends the page.
  void PutInto(int cell, int input, int quarter, int part);
  void DragOver(int input, int quarter, int part, zeb::Point screen);

  zeb::outputs::InputPages m_pages;
  zeb::outputs::PageGeometry m_geometry;
  std::unique_ptr<QImage> m_highlight;
  bool m_highlightLoaded = false;
  std::array<std::uint32_t, zeb::outputs::kInputWindows> m_keys{};
  std::array<std::int32_t, zeb::outputs::kInputWindows> m_subs{};
  CGdipButton m_reset;
};
