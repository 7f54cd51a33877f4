#pragma once
// The "Edge Blending" popup of one output, main or AUX: where the pictures of
// neighbouring projectors overlap, the machine fades the output out over a
// band along each of its four edges (H1, H2, V1, V2). The popup edits a copy
// of the output's blend record; "Send Data" stores the copy in both banks of
// the side and sends it, and releasing a dragged curve point stores it the
// same way and sends only the user curves.
#include <QLabel>
#include <array>
#include <memory>

#include "core/rect.h"
#include "core/records/display_records.h"
#include "ui/drop_button.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/mbase_dialog.h"
#include "ui/num_edit.h"

class ZEB_BlendingDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 180;
  enum : int {
    IDC_ENABLE = 1024,
    IDC_DIRECTION_0 = 1025,
    IDC_DIRECTION_1 = 1026,
    IDC_TABLE_0 = 1027,  // .. 1031
    IDC_EDGE_0 = 1032,   // .. 1035: H1, H2, V1, V2
    IDC_SEND = 1036,
    IDC_HPOS = 1204,
    IDC_VPOS = 1205,
    IDC_HACT = 1206,
    IDC_VACT = 1207,
    IDC_GROUP = 1321,
    IDC_GAMMA = 48063,
  };
  // The popup's size in pixels.
  static constexpr int kWidth = 780, kHeight = 520;

  explicit ZEB_BlendingDlg(QWidget* parent = nullptr);
  ~ZEB_BlendingDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Takes the copy of output's blend record from the edited bank of the side
  // (mode 0 MAIN, 1 AUX) and shows H1's entry; discards unsent edits.
  void LoadOutput(int output, int mode);
  // A command of the popup's buttons, by control id.
  void OnCommand(int id);
  void SendBlendData();
  void SendCurve();

  // Curve geometry: a value point 0..255 to pixels in the curve area, and back.
  static zeb::Point CurvePixel(const zeb::Rect& area, int x, int y);
  static void CurveValue(const zeb::Rect& area, zeb::Point px, int* x, int* y);
  // The edge band rule: the value that keeps start + length inside size (not below 0).
  static int FitBand(int value, int other, int size);

  const BlendRecord& Copy() const { return copy_; }
  int SelectedEdge() const { return edge_; }
  int Output() const { return output_; }
  int Mode() const { return mode_; }
  bool CurveEditing() const { return curveOn_; }
  zeb::Rect CurveArea() const { return curve_; }
  zeb::Point HandleCentre(int point) const { return points_[point]; }
  QString Title() const { return title_; }
  CGdipButton& Button(int id);
  oRealEdit& Edit(int id);
  CDropButton& Gamma() { return gamma_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void CreateControls();
  void Layout();
  void ShowEdgeEntry(int e);
  void EnableEdgeControls(bool enabled);
  void DisableUsedTables();
  void SetDirectionCaptions();
  void SetCurvePoints(int x1, int y1, int x2, int y2);
  void StoreCurvePoint(int point);
  void MovePointTo(QPoint p);
  void OnEditCommit(int id);
  // Copies the edited copy into both banks of the side; false without a machine or edited bank.
  bool StoreInBothBanks();
  void RedrawCurve();
  BlendEdge& Entry() { return copy_.edges[edge_]; }
  zeb::Rect HandleRect(int point) const;

  BlendRecord copy_{};
  int edge_ = 0;
  int table_ = 0;
  bool curveOn_ = false;
  int output_ = 0;
  int mode_ = 0;
  QString title_;
  zeb::Rect curve_;
  std::array<zeb::Point, 2> points_{};
  bool dragging_ = false;
  int dragPoint_ = 0;

  QLabel enableLabel_;
  QLabel gammaLabel_;
  CGdipButton enable_;
  std::array<CGdipButton, 2> direction_;
  CDropButton gamma_;
  std::array<oRealEdit, 4> edits_;  // 1204..1207
  std::array<QLabel, 4> editLabels_;
  CSxGroupBox group_;
  std::array<CGdipButton, 5> tables_;
  std::array<QLabel, 5> tableLabels_;
  std::array<CGdipButton, 4> edges_;
  CGdipButton send_;
};
