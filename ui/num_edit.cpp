#include "ui/num_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>
#include <string>

#include "ui/bitmap_slider.h"

namespace zeb {

namespace {
bool IsRealFormat(const QString& format) { return format.contains('.'); }

// Numbers in the edits are written and read in the C locale whatever the
// process locale is: the decimal point is always '.', as the filter expects.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// Switches this thread to the C locale for the lifetime of the object.
class InCLocale {
 public:
  InCLocale() : old_(uselocale(CLocale())) {}
  ~InCLocale() { uselocale(old_); }
  InCLocale(const InCLocale&) = delete;
  InCLocale& operator=(const InCLocale&) = delete;

 private:
  locale_t old_;
};
}  // namespace

QString FormatNumber(const QString& format, float value) {
  const QByteArray fmt = format.toLatin1();
  char buf[128];
  int n;
  const InCLocale c;
  if (IsRealFormat(format)) {
    n = std::snprintf(buf, sizeof buf, fmt.constData(), double(value));
  } else {
    // Truncated toward zero; values beyond int are held at its ends.
    const double t = std::trunc(double(value));
    const int i = std::isnan(t) ? 0 : t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? int(-2147483647 - 1) : int(t);
    n = std::snprintf(buf, sizeof buf, fmt.constData(), i);
  }
  if (n < 0) return QString();
  return QString::fromLatin1(buf, std::min<int>(n, int(sizeof buf) - 1));
}

float LeadingNumber(const QString& text) {
  float v = 0.0f;
  ReadLeadingNumber(text, &v);
  return v;
}

bool ReadLeadingNumber(const QString& text, float* value) {
  // Optional blanks, sign, digits, fraction and exponent; nothing else counts
  // (no "inf", "nan" or hexadecimal), so the result is always a number.
  const QByteArray s = text.toLatin1();
  int i = 0;
  const int n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  const int start = i;
  if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
  int digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    int j = i + 1;
    if (j < n && (s[j] == '-' || s[j] == '+')) ++j;
    if (j < n && s[j] >= '0' && s[j] <= '9') {
      while (j < n && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  const double v = strtod_l(std::string(s.constData() + start, size_t(i - start)).c_str(), nullptr, CLocale());
  *value = float(v);
  return true;
}

int FormatDecimals(const QString& format) {
  if (!IsRealFormat(format)) return 0;
  const int p = int(format.indexOf('.'));
  int i = p + 1, d = 0;
  while (i < format.size() && format.at(i).isDigit()) d = d * 10 + format.at(i++).digitValue();
  // "%f" and "%.f" alike: printf's default precision when none is written.
  return i == p + 1 ? 6 : std::min(d, 9);
}

NumText ClassifyNumText(const QString& text, float lo, float hi, int limit, int decimals) {
  // The shape typing gives: [-]digits[.digits]. Other text (a paste) is taken
  // for the number it starts with.
  int i = 0;
  const int n = int(text.size());
  const bool neg = n > 0 && text.at(0) == '-';
  if (neg) ++i;
  int whole = 0, frac = 0;
  while (i < n && text.at(i).isDigit()) ++i, ++whole;
  const bool point = i < n && text.at(i) == '.';
  if (point) {
    ++i;
    while (i < n && text.at(i).isDigit()) ++i, ++frac;
  }
  float v = 0.0f;
  if (i < n) return ReadLeadingNumber(text, &v) ? NumText::kComplete : NumText::kNone;
  if (whole + frac == 0) return NumText::kNone;
  if (point && frac == 0) return NumText::kPrefix;
  ReadLeadingNumber(text, &v);
  if (v >= lo && v <= hi) return NumText::kComplete;
  // Could more characters, within the limit, bring the number into the range?
  const double a = std::fabs(double(v));
  const int room = std::max(0, limit - n);
  auto meets = [&](double from, double to) {  // magnitudes from..to, signed as typed
    const double x = neg ? -to : from, y = neg ? -from : to;
    return y >= double(lo) && x <= double(hi);
  };
  if (point) {
    const int more = std::min(room, decimals - frac);
    return more > 0 && meets(a, a + std::pow(10.0, -frac)) ? NumText::kPrefix : NumText::kComplete;
  }
  for (int j = 1; j <= room; ++j) {
    const double scale = std::pow(10.0, j);
    if (meets(a * scale, (a + 1.0) * scale - (decimals > 0 ? 0.0 : 1.0))) return NumText::kPrefix;
  }
  // A point and decimals after the whole number typed so far.
  if (decimals > 0 && room >= 2 && meets(a, a + 1.0)) return NumText::kPrefix;
  return NumText::kComplete;
}

bool CanInsertNumChar(const QString& text, QChar ch, int s, int e, int L) {
  const bool minus = text.contains('-');
  // One minus, in front: a second one only over the selected first.
  if (ch == '-') return s == 0 && (!text.startsWith('-') || e > 0);
  if (ch == '.') {
    const int lo = minus ? 2 : 1;
    const int P = int(text.indexOf('.'));
    if (P < 0) return lo <= s && s <= L - 2;
    return lo <= s && s <= P && e > P;
  }
  if (ch == '0') {
    if (!minus) {
      if (text.startsWith('0')) return (s == 0 && e > 0) || s > 1;
      return true;
    }
    if (text.indexOf('0') == 1) return (s <= 1 && e > 1) || s > 2;
    return e >= 1;
  }
  if (ch >= '1' && ch <= '9') return minus ? e >= 1 : true;
  return false;
}

void NumEditLimits(const QString& format, float minimum, float maximum, int* limit, int* accepted) {
  *accepted = NUM_DIGITS;
  long long m = std::llabs(static_cast<long long>(std::trunc(double(maximum))));
  int digits = 1;
  while (m >= 10) m /= 10, ++digits;
  *limit = digits;
  if (minimum < 0) {
    *accepted |= NUM_MINUS;
    *limit += 1;
  }
  if (format.contains('.')) {
    *accepted |= NUM_POINT;
    *limit += 3;
  }
}

NumEditBase::NumEditBase(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  QPalette pal = palette();
  // The panel is painted here (frame and edit-grey text area); the line edit draws only the text.
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, zeb::ToQColor(zeb::theme::kOrange));
  setPalette(pal);
  setText(m_text);
  connect(this, &QLineEdit::textChanged, this, [this] { OnEnChange(); });
}

void NumEditBase::Setup(int enable, float value, float a, float b, int frameWidth, ColorRef frameColor,
                        ColorRef disabledFrameColor, const char* format) {
  m_format = QString::fromLatin1(format ? format : "%d");
  m_frameWidth = frameWidth;
  m_frameColor = frameColor;
  m_disabledFrameColor = disabledFrameColor;
  m_min = std::min(a, b);
  m_max = std::max(a, b);
  m_decimals = FormatDecimals(m_format);
  NumEditLimits(m_format, m_min, m_max, &m_textLimit, &m_accepted);
  setTextMargins(m_frameWidth, m_frameWidth, m_frameWidth, m_frameWidth);
  FormatChanged();
  SetValue(value);
  EnableEdit(enable);
}

void NumEditBase::EnableEdit(int enable) {
  m_enabled = enable != 0;
  setEnabled(m_enabled);
  EnabledChanged();
  update();
}

void NumEditBase::SetValue(float value) {
  ShowText(FormatNumber(m_format, value));
  Commit(0);
}

void NumEditBase::Commit(int notify) {
  const QString typed = text();
  float v = m_value;
  // Text without a number (emptied, a lone minus) keeps the last value.
  const bool number = ReadLeadingNumber(typed, &v);
  bool rewrite = notify != 0 || !number;
  if (v < m_min) v = m_min, rewrite = true;
  if (v > m_max) v = m_max, rewrite = true;
  // What is kept is what the format shows: "2.27" under "%0.1f" is kept as 2.3.
  const QString shown = FormatNumber(m_format, v);
  const float kept = LeadingNumber(shown);
  if (kept != v) rewrite = true;
  m_value = kept;
  m_dirty = false;
  if (rewrite) ShowText(shown);
  else m_text = typed;
  Committed(notify);
}

void NumEditBase::OnEnChange() {
  // Text changes made here (SetValue, Commit, a slider move) come with typed clear.
  if (m_typed) {
    m_typed = false;
    m_dirty = true;
    TypedChange();
  }
}

void NumEditBase::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  const Qt::FocusReason r = e->reason();
  if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) selectAll();
  // The press that gave the focus has placed the caret; its release selects.
  else if (r == Qt::MouseFocusReason) m_selectOnRelease = true;
}

void NumEditBase::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  if (!m_selectOnRelease) return;
  m_selectOnRelease = false;
  // A drag that selected part of the text keeps its selection.
  if (!hasSelectedText()) selectAll();
}

bool FocusLentToMenu(const QFocusEvent* e) { return e->reason() == Qt::PopupFocusReason; }

bool NumEditBase::CanInsertChar(QChar ch) const {
  const QString t = text();
  int s = cursorPosition(), e = s;
  if (hasSelectedText()) {
    s = selectionStart();
    e = selectionEnd();
  }
  if (!CanInsertNumChar(t, ch, s, e, m_textLimit)) return false;
  // No more decimals than the format shows, so what is typed is what is kept.
  const QString after = t.left(s) + ch + t.mid(e);
  const int p = int(after.indexOf('.'));
  return p < 0 || int(after.size()) - p - 1 <= m_decimals;
}

void NumEditBase::ShowText(const QString& t) {
  // A focused field whose whole text is selected (after an Enter, say) keeps
  // it so when it shows another value, such as the page's echo of the commit:
  // the next value typed still replaces it.
  const bool whole = hasFocus() && hasSelectedText() && selectedText() == text();
  m_text = t;
  // The limit holds for what the user types or pastes; text the edit shows
  // itself is never cut (a format may give more characters than the limit).
  setMaxLength(std::max(m_textLimit, int(t.size())));
  setText(t);
  setCursorPosition(int(t.size()));
  if (whole) selectAll();
  else deselect();
}

void NumEditBase::CommitByKey() {
  Commit(1);
  // As after a click or Tab: the next value typed replaces the one committed.
  selectAll();
}

void NumEditBase::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    EnterOrEscape();
    e->accept();
    return;
  }
  if (key == Qt::Key_Delete) {
    m_typed = true;
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (!FilterChar(e)) QLineEdit::keyPressEvent(e);
}

bool NumEditBase::FilterChar(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Backspace) {
    m_typed = true;
    QLineEdit::keyPressEvent(e);
    return true;
  }
  const QString t = e->text();
  if (e->matches(QKeySequence::SelectAll)) {
    selectAll();
    e->accept();
    return true;
  }
  if (e->matches(QKeySequence::Copy)) return false;  // changes nothing
  // Paste, cut and undo would pass text by the filter: dropped.
  if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
      e->matches(QKeySequence::Redo)) {
    e->accept();
    return true;
  }
  if (t.isEmpty()) return false;  // caret keys and the like are no characters
  const QChar ch = t.at(0);
  int cls = 0;
  if (ch == '-') cls = NUM_MINUS;
  else if (ch == '.') cls = NUM_POINT;
  else if (ch >= '0' && ch <= '9') cls = NUM_DIGITS;
  const int selected = hasSelectedText() ? int(selectedText().size()) : 0;
  const bool fits = int(text().size()) - selected + 1 <= m_textLimit;
  if (cls != 0 && (m_accepted & cls) && CanInsertChar(ch) && fits) {
    m_typed = true;
    QLineEdit::keyPressEvent(e);
  } else {
    e->accept();
  }
  return true;
}

void NumEditBase::paintEvent(QPaintEvent* e) {
  if (m_frameWidth > 0) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(zeb::ToQColor(m_enabled ? m_frameColor : m_disabledFrameColor));
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int f = m_frameWidth;
    p.fillRect(rect().adjusted(f, f, -f, -f), zeb::ToQColor(zeb::theme::kEditBack));
  } else {
    QPainter p(this);
    p.fillRect(rect(), zeb::ToQColor(zeb::theme::kEditBack));
  }
  QLineEdit::paintEvent(e);
}

void NumEditBase::PostCommit() { PostMessage(parentWidget(), UM_NUMEDIT_COMMIT, WPARAM(KitCtrlId(this)), 0); }

}  // namespace zeb

// --- oRealEdit -------------------------------------------------------------

oRealEdit::oRealEdit(QWidget* parent) : NumEditBase(parent) { m_max = 99999.0f; }

oRealEdit::~oRealEdit() = default;

void oRealEdit::Committed(int notify) {
  if (notify) PostCommit();
}

void oRealEdit::EnterOrEscape() {
  // Never typed in: the key only clears the selection.
  if (m_unedited) deselect();
  else CommitByKey();
}

void oRealEdit::TypedChange() { m_unedited = false; }

void oRealEdit::focusInEvent(QFocusEvent* e) {
  NumEditBase::focusInEvent(e);
  m_hasFocus = true;
}

void oRealEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (zeb::FocusLentToMenu(e)) return;
  if (m_hasFocus) {
    m_hasFocus = false;
    // Only typing not yet committed: after an Enter the value has gone already.
    if (m_dirty) Commit(1);
  }
}

void oRealEdit::wheelEvent(QWheelEvent* e) {
  // One notch without keys or buttons steps the whole-number part by one.
  if (e->modifiers() == Qt::NoModifier && e->buttons() == Qt::NoButton && e->angleDelta().x() == 0) {
    const int whole = int(std::trunc(double(m_value)));
    if (e->angleDelta().y() == 120) SetValue(float(whole + 1));
    else if (e->angleDelta().y() == -120) SetValue(float(whole - 1));
  }
  QLineEdit::wheelEvent(e);
}

// --- oSliderEdit -----------------------------------------------------------

oSliderEdit::oSliderEdit(QWidget* parent) : NumEditBase(parent) { m_max = 9999.0f; }

oSliderEdit::~oSliderEdit() = default;

void oSliderEdit::FormatChanged() { m_scale = m_format.contains('.') ? 100.0f : 1.0f; }

void oSliderEdit::EnabledChanged() {
  if (m_slider) m_slider->EnableSlider(m_enabled);
}

void oSliderEdit::Committed(int notify) {
  // Rounded: 2.3 kept as 2.29999995 is position 230, not 229.
  if (m_slider) m_slider->SetPos(int(std::lround(m_value * m_scale)));
  NotifyCommit(notify);
}

void oSliderEdit::NotifyCommit(int notify) {
  m_lastNotified = notify != 0;
  if (notify) PostCommit();
}

void oSliderEdit::AttachSlider(oBitmapSlider* slider) {
  if (!slider) return;
  m_slider = slider;
  slider->SetBuddyEdit(this);
  slider->SetRange(int(m_min * m_scale), int(m_max * m_scale));
  slider->SetPos(int(std::lround(m_value * m_scale)));
  slider->EnableSlider(m_enabled);
}

void oSliderEdit::OnSliderMoved(int position, int notify) {
  // The value is the one the field shows (a position between two shown steps
  // is kept as the step shown).
  const QString shown = zeb::FormatNumber(m_format, float(position) / m_scale);
  m_value = zeb::LeadingNumber(shown);
  m_dirty = false;
  ShowText(shown);
  NotifyCommit(notify);
}

void oSliderEdit::TypedChange() {
  // Each complete number typed is taken at once (the slider follows); a
  // prefix of one waits for the next key, the Enter or the focus loss.
  if (zeb::ClassifyNumText(text(), m_min, m_max, m_textLimit, m_decimals) == zeb::NumText::kComplete) Commit(0);
}

void oSliderEdit::EnterOrEscape() {
  // After a commit that notified, and nothing typed since, the key only clears the selection.
  if (m_lastNotified && !m_dirty) deselect();
  else CommitByKey();
}

void oSliderEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (zeb::FocusLentToMenu(e)) return;
  if (!m_lastNotified || m_dirty) Commit(1);
}
