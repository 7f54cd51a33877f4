#pragma once
// ScrollHelper scrolls the content of the window it is attached to: it keeps
// the size of the whole content, the visible page and the position per axis,
// drives the window's scroll bars and moves the window's content.
// CTopColorDialog is the colour picker that stays above all other windows.
#include <QColorDialog>
#include <QPointer>
#include <QSize>

#include "core/color.h"
#include "core/rect.h"

class QScrollBar;

// Scroll codes of the window's bars.
enum : unsigned {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};
enum : int { SB_HORZ = 0, SB_VERT = 1 };

class ScrollHelper {
 public:
  ScrollHelper();
  ~ScrollHelper();
  ScrollHelper(const ScrollHelper&) = delete;
  ScrollHelper& operator=(const ScrollHelper&) = delete;

  // The window gets a horizontal and a vertical bar of its own, shown while
  // its content does not fit.
  void AttachWnd(QWidget* wnd);
  void DetachWnd();

  void SetDisplaySize(int cx, int cy);
  const QSize& GetDisplaySize() const { return m_displaySize; }
  const QSize& GetPageSize() const { return m_pageSize; }
  const QSize& GetScrollPos() const { return m_scrollPos; }

  void ScrollToOrigin(bool horizontal, bool vertical);
  void ScrollHorzBy(int dx);
  void ScrollVertBy(int dy);

  // The window's scroll notifications; position is not used (the bar's track
  // position is read instead).
  void OnHScroll(unsigned code, unsigned position, QScrollBar* bar);
  void OnVScroll(unsigned code, unsigned position, QScrollBar* bar);

  void UpdateScrollInfo();

  // The attached window's own bar (null while detached).
  QScrollBar* WindowBar(int bar) const;

 private:
  void UpdateScrollBar(int bar, int windowSize, int displaySize, int& pageSize, int& scrollPos, int& deltaPos);
  int GetScrollTrackPos(int bar, QScrollBar* scrollBar) const;
  static void FullClientRect(QWidget* wnd, zeb::Rect* rect);
  void ScrollAxisBy(int bar, int delta);
  void SetBarPos(int bar, int pos);
  void PlaceBars();
  void ScrollContent(int dx, int dy);
  void OnBarAction(int bar, int action);

  QPointer<QWidget> m_wnd;
  QSize m_pageSize{0, 0};
  QSize m_displaySize{0, 0};
  QSize m_scrollPos{0, 0};
  QPointer<QScrollBar> m_bars[2];
  bool m_inAction = false;
};

// The colour picker that puts itself above every window that is not itself topmost.
class CTopColorDialog : public QColorDialog {
  Q_OBJECT
 public:
  // The colour structure the caller fills before the run and reads after it.
  struct ColorChoice {
    unsigned Flags = 0;
    zeb::ColorRef rgbResult = 0;
  };
  static constexpr unsigned CC_RGBINIT = 0x1;
  static constexpr unsigned CC_FULLOPEN = 0x2;
  static constexpr int IDOK = 1;
  static constexpr int IDCANCEL = 2;

  CTopColorDialog(zeb::ColorRef initial = 0, unsigned flags = 0, QWidget* parent = nullptr);
  ~CTopColorDialog() override;

  // Runs the dialog; IDOK with the chosen colour in m_cc.rgbResult, IDCANCEL otherwise.
  int DoModal();
  zeb::ColorRef GetColor() const { return m_cc.rgbResult; }

  ColorChoice m_cc;

 protected:
  virtual bool OnInitDialog();
  void showEvent(QShowEvent* e) override;
};
