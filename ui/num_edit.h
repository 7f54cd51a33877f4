#pragma once
// The numeric edits of the pages: oRealEdit on its own, oSliderEdit bound to an
// oBitmapSlider that shows and sets the same value. Both keep a float shown
// through a printf-style format, let through only the characters the format and
// range allow, clamp on commit and post UM_NUMEDIT_COMMIT (wParam = control id)
// to their parent when a value is committed with notification.
//
// As a user expects of a number field: focus by click or Tab selects the whole
// text (typing replaces it), and so does a commit by Enter; Ctrl+A selects all,
// Backspace may empty the field, and half-typed text ("", "-", "3.", a first
// digit below the range) is neither clamped nor committed while typing. A
// commit takes the number the text holds (the last value when it holds none),
// clamped to the range and rounded to the format, and the field then shows
// exactly the value kept.
#include <QFocusEvent>
#include <QLineEdit>
#include <QString>

#include "core/color.h"
#include "ui/kitctl_messages.h"

class oBitmapSlider;

namespace zeb {

// Accepted character classes.
enum : int { NUM_DIGITS = 1, NUM_MINUS = 2, NUM_POINT = 4 };

// The value shown through the format: a format with a '.' gets a double, any
// other the value truncated toward zero to an int.
QString FormatNumber(const QString& format, float value);
// The decimal number at the start of the text, 0 when it does not start with one.
float LeadingNumber(const QString& text);
// The same; false (and *value untouched) when the text does not start with a number.
bool ReadLeadingNumber(const QString& text, float* value);
// The digits a format shows after the point: 0 for an integer format.
int FormatDecimals(const QString& format);
// What typed text holds for a field of range lo..hi, text limit and decimals:
// no number yet; a prefix (a trailing point, or a number outside the range that
// more typing within the limit can still bring into it); or a complete number.
enum class NumText { kNone, kPrefix, kComplete };
NumText ClassifyNumText(const QString& text, float lo, float hi, int limit, int decimals);
// Whether ch may go in at the selection s..e of text under the limit.
bool CanInsertNumChar(const QString& text, QChar ch, int s, int e, int limit);
// The text limit and the accepted characters for a format and range.
void NumEditLimits(const QString& format, float minimum, float maximum, int* limit, int* accepted);

// The edit's own context menu borrows the focus and gives it back: such a
// focus loss is no leave and commits nothing.
bool FocusLentToMenu(const QFocusEvent* e);

// What both edits share: setup, the filter, commit and clamp, the frame and
// the keys. The two kinds differ only in the hooks below.
class NumEditBase : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumEditBase(QWidget* parent = nullptr);

  // a and b are the bounds in either order.
  void Setup(int enable, float value, float a, float b, int frameWidth, zeb::ColorRef frameColor,
             zeb::ColorRef disabledFrameColor, const char* format);
  void EnableEdit(int enable);
  // Shows the value and commits it silently.
  void SetValue(float value);
  // The last committed value.
  float GetValue() const { return m_value; }
  // Reads the leading number, clamps it and, with notify, rewrites and announces it.
  void Commit(int notify);

  int TextLimit() const { return m_textLimit; }
  int AcceptedChars() const { return m_accepted; }
  float Minimum() const { return m_min; }
  float Maximum() const { return m_max; }
  int FrameWidth() const { return m_frameWidth; }
  // Whether the text holds typing not yet committed.
  bool Dirty() const { return m_dirty; }

 protected:
  // After setup has taken a new format and range.
  virtual void FormatChanged() {}
  // After the enabled state has changed.
  virtual void EnabledChanged() {}
  // The last step of a commit: the value is read, clamped and shown.
  virtual void Committed(int notify) = 0;
  // Enter or Escape (consumed either way).
  virtual void EnterOrEscape() = 0;
  // The change notification that follows a typed keystroke.
  virtual void TypedChange() = 0;

  bool CanInsertChar(QChar ch) const;
  // Puts text in the window with the caret at its end and nothing selected
  // (all of it selected when all of the old text was and the field has the focus).
  void ShowText(const QString& text);
  // The commit of Enter or Escape: it notifies and leaves the text selected.
  void CommitByKey();
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void PostCommit();

  zeb::ColorRef m_frameColor = 0;
  zeb::ColorRef m_disabledFrameColor = 0;
  QString m_format = "%d";
  QString m_text = "0";
  float m_value = 0;
  float m_min = 0;
  float m_max = 99999.0f;
  bool m_enabled = true;
  bool m_typed = false;
  // Typed since the last commit.
  bool m_dirty = false;
  // Focus came by a mouse press: its release selects the text.
  bool m_selectOnRelease = false;
  int m_decimals = 0;
  int m_accepted = NUM_DIGITS;
  int m_frameWidth = 0;
  int m_textLimit = 4;

 private:
  // The character filter; true when the key was handled here (let through or dropped).
  bool FilterChar(QKeyEvent* e);
  void OnEnChange();
};

}  // namespace zeb

class oRealEdit : public zeb::NumEditBase {
  Q_OBJECT
 public:
  explicit oRealEdit(QWidget* parent = nullptr);
  ~oRealEdit() override;

  bool IsUnedited() const { return m_unedited; }

 protected:
  void Committed(int notify) override;
  void EnterOrEscape() override;
  void TypedChange() override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  bool m_unedited = true;
  bool m_hasFocus = false;
};

class oSliderEdit : public zeb::NumEditBase {
  Q_OBJECT
 public:
  explicit oSliderEdit(QWidget* parent = nullptr);
  ~oSliderEdit() override;

  void AttachSlider(oBitmapSlider* slider);
  void OnSliderMoved(int position, int notify);
  void NotifyCommit(int notify);

  float Scale() const { return m_scale; }
  bool LastCommitNotified() const { return m_lastNotified; }

 protected:
  void FormatChanged() override;
  void EnabledChanged() override;
  void Committed(int notify) override;
  void EnterOrEscape() override;
  void TypedChange() override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  oBitmapSlider* m_slider = nullptr;
  float m_scale = 1.0f;
  bool m_lastNotified = false;
};
