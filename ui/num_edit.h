#pragma once
// The numeric edits of the pages: oRealEdit on its own, oSliderEdit bound to an
// oBitmapSlider that shows and sets the same value. Both keep a float shown
// through a printf-style format, let through only the characters the format and
// range allow, clamp on commit and post UM_NUMEDIT_COMMIT (wParam = control id)
// to their parent when a value is committed with notification.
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
// Whether ch may go in at the selection s..e of text under the limit.
bool CanInsertNumChar(const QString& text, QChar ch, int s, int e, int limit);
// The text limit and the accepted characters for a format and range.
void NumEditLimits(const QString& format, float minimum, float maximum, int* limit, int* accepted);

// What both edits share: the filter, the frame and the formatting.
class NumEditBase : public QLineEdit {
  Q_OBJECT
 public:
  explicit NumEditBase(QWidget* parent = nullptr);

  int TextLimit() const { return m_textLimit; }
  int AcceptedChars() const { return m_accepted; }
  float Minimum() const { return m_min; }
  float Maximum() const { return m_max; }
  int FrameWidth() const { return m_frameWidth; }

 protected:
  bool CanInsertChar(QChar ch) const;
  void ApplySetup(float a, float b, int frameWidth, zeb::ColorRef frame, zeb::ColorRef disabledFrame,
                  const char* format);
  // Puts text in the window with the caret at its end and nothing selected.
  void ShowText(const QString& text);
  // The character filter; true when the key was handled here (let through or dropped).
  bool FilterChar(QKeyEvent* e, bool* typed);
  void paintEvent(QPaintEvent* e) override;
  virtual bool FrameEnabled() const = 0;
  void PostCommit();

  zeb::ColorRef m_frameColor = 0;
  zeb::ColorRef m_disabledFrameColor = 0;
  QString m_format = "%d";
  QString m_text = "0";
  float m_value = 0;
  float m_min = 0;
  float m_max = 99999.0f;
  int m_accepted = NUM_DIGITS;
  int m_frameWidth = 0;
  int m_textLimit = 4;
};

}  // namespace zeb

class oRealEdit : public zeb::NumEditBase {
  Q_OBJECT
 public:
  explicit oRealEdit(QWidget* parent = nullptr);
  ~oRealEdit() override;

  void Setup(int enable, float value, float a, float b, int frameWidth, zeb::ColorRef frameColor,
             zeb::ColorRef disabledFrameColor, const char* format);
  void EnableEdit(int enable);
  void SetValue(float value);
  float GetValue() const { return m_value; }
  void Commit(int notify);

  bool IsUnedited() const { return m_unedited; }

 protected:
  bool FrameEnabled() const override { return m_enabled; }
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void OnEnChange();

  bool m_enabled = true;
  bool m_unedited = true;
  bool m_typed = false;
  bool m_hasFocus = false;
};

class oSliderEdit : public zeb::NumEditBase {
  Q_OBJECT
 public:
  explicit oSliderEdit(QWidget* parent = nullptr);
  ~oSliderEdit() override;

  void Setup(int enable, float value, float a, float b, int frameWidth, zeb::ColorRef frameColor,
             zeb::ColorRef disabledFrameColor, const char* format);
  void EnableEdit(int enable);
  void SetValue(float value);
  float GetValue() const { return m_value; }
  void Commit(int notify);

  void AttachSlider(oBitmapSlider* slider);
  void OnSliderMoved(int position, int notify);
  void NotifyCommit(int notify);

  float Scale() const { return m_scale; }
  bool LastCommitNotified() const { return m_lastNotified; }

 protected:
  bool FrameEnabled() const override { return m_enabled; }
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void OnEnChange();

  oBitmapSlider* m_slider = nullptr;
  float m_scale = 1.0f;
  bool m_enabled = true;
  bool m_lastNotified = false;
  bool m_typed = false;
};
