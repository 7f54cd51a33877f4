#pragma once
// The dark dialog base of the main window, the message box and the pages:
// frameless, with its own 32-pixel title bar, optional close and maximize
// buttons, fonts chosen by the primary screen width, a key filter (Enter,
// Escape and Alt keys are swallowed; a close asked by the window manager is
// ignored), moving and resizing by the title strip and the edges, and the
// hooks through which the main window shows, hides and re-labels pages.
//
// A page paints with the usual pattern:
//   QPainter p(this);
//   DrawClientBackground(&p); DrawTitleBar(&p, title, 0); FillBackground(&p, true); ... own content
#include <QDialog>
#include <QFont>
#include <QPoint>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/group_box.h"
#include "ui/image_utils.h"

class CGdipButton;
class QKeyEvent;

// Hit-test codes of the window edges and the title strip.
enum HitCode : int {
  HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12,
  HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17
};

class MBaseDialog : public QDialog, public zeb::MessageTarget {
  Q_OBJECT
 public:
  static constexpr int kTitleHeight = 32;
  static constexpr int kBufferWidth = 3840, kBufferHeight = 2160;

  // Creates no window system resources; the window is initialised by Create() or DoModal().
  MBaseDialog(unsigned idd, QWidget* parent, int spare = 0, unsigned closeImageId = 0,
              bool closePostsWmClose = false, unsigned titleIconId = 0, bool notifyParent = true,
              bool hasMaximize = false, unsigned maximizeImageId = 0, unsigned restoreImageId = 0);
  ~MBaseDialog() override;

  unsigned GetDialogId() const { return m_idd; }

  // Modeless: initialises the window once (OnInitDialog) and leaves it hidden.
  bool Create();
  // Modal run: initialises the window when not done yet and runs it; returns the end code.
  int DoModal();
  // Ends a modal run with a code (IDOK 1, IDCANCEL 2).
  void EndDialog(int code) { done(code); }

  // Hooks.
  virtual void FillBackground(QPainter* dc, bool belowTitle);
  virtual void EmptyHook(int) {}
  virtual void ShowPanel(bool show);
  virtual void ApplyLanguage() {}
  virtual void ApplyLayout() {}
  virtual void OnTitleClose();
  virtual void OnTitleMaximize();

  // Runs once before the window is first shown. Derived windows call the base first.
  virtual bool OnInitDialog();
  // Key filter; true swallows the key. Keys reach it after the focused control has had them
  // (a control that takes Enter itself, like a numeric edit, keeps it); what the controls leave
  // comes here before the dialog's own key handling.
  virtual bool PreTranslateMessage(QKeyEvent* e);

  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Drawing helpers for derived windows.
  void DrawClientBackground(QPainter* dc);
  // align 0 left, 1 centred, 2 right; any other value draws no text.
  void DrawTitleBar(QPainter* dc, const QString& title, int align);
  void DrawBorder(QPainter* dc);

  void CreateTitleButtons();
  void ApplyChildFont();
  void StyleGroupBox(CSxGroupBox* box, unsigned lineWidth);
  void CreateFonts();
  void GetCloseButtonRect(zeb::Rect* rect) const;

  // Edges and title strip, for a point in screen coordinates (first match wins).
  int OnNcHitTest(zeb::Point screen) const;
  // Starts the move or resize a hit code stands for.
  void OnNcLButtonDown(int hitCode, zeb::Point screen);
  void OnSize(int type, int cx, int cy);

  // The strips a size change invalidates (client coordinates), from the old and new window rectangles.
  static std::vector<zeb::Rect> SizeInvalidRects(const zeb::Rect& previous, const zeb::Rect& now,
                                                 const zeb::Rect& client);
  // Title, child and group-box font heights for a primary screen width.
  struct FontHeights {
    int title, child, groupTenthsPt;
  };
  static FontHeights FontHeightsForScreenWidth(int width);
  // The width the font choice looks at: the first monitor of ZEB_MONITORS, else the primary screen.
  static int PrimaryScreenWidth();

  CGdipButton* CloseButton() const { return m_closeButton.get(); }
  CGdipButton* MaximizeButton() const { return m_maxButton.get(); }
  const QFont& TitleFont() const { return m_titleFont; }
  const QFont& ChildFont() const { return m_childFont; }
  const CSxGroupBox::LogFont& GroupBoxFont() const { return m_groupFont; }
  zeb::Rect TitleTextRect() const { return m_lastTitleText; }
  bool IsInitialised() const { return m_initialised; }

  // Windows that report their edges and title strip as non-client (the message box, the
  // on-screen keyboard, ...) turn this on; the window then moves and resizes by them.
  void SetNcHitTestEnabled(bool on) { m_ncHitTest = on; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void EnsureInitialised();
  zeb::Rect WindowRect() const;

  QFont m_titleFont;
  QFont m_childFont;
  CSxGroupBox::LogFont m_groupFont;
  std::unique_ptr<CGdipButton> m_closeButton;
  std::unique_ptr<CGdipButton> m_maxButton;
  int m_spare;
  unsigned m_closeImageId;
  unsigned m_maximizeImageId;
  unsigned m_restoreImageId;
  unsigned m_titleIconId;
  unsigned m_idd;
  ImageHolder m_titleIcon;
  bool m_closePostsWmClose;
  bool m_notifyParent;
  bool m_hasMaximize;
  zeb::Rect m_previousWindowRect;

  bool m_initialised = false;
  bool m_ncHitTest = false;
  bool m_closingByUs = false;
  zeb::Rect m_lastTitleText;
  // Manual move/resize when the window manager does not do it.
  int m_dragHit = HTNOWHERE;
  QPoint m_dragStart;
  QRect m_dragGeometry;
};

// The end codes of a modal run.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
