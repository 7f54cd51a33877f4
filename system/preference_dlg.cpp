/*
 * Shows one toggle button and one label for each preference and carries the values between the
 * buttons, the system context and the settings file. Opening the page reads the file into the
 * context and sets the buttons from there; a click goes the other way, from the button through
 * StorePreference to both. One index ties together the control id, the label text, the ini key and
 * the layout cell. The labels are not widgets: resizeEvent stores their rectangles and paintEvent
 * draws the texts into them.
 */
#include "system/preference_dlg.h"

#include <QPainter>

#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "ui/messages_ids.h"

namespace zeb {

static QString InfoIniPath() { return GetModuleFolder() + QStringLiteral("Info.ini"); }

// Scans the digits instead of converting them, so a very long number cannot overflow. "+12abc" and
// "007" are on; "-0", "0.5" and "x1" are off, since the scan stops at the first character that is
// no digit.
bool PreferenceValueIsOn(const QString& value) {
  const QString t = value.trimmed();
  int i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  bool nonZero = false;
  const int digitsFrom = i;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
    if (t[i] != u'0') nonZero = true;
  return i > digitsFrom && nonZero;
}

void LoadPreferencesFromInfoIni() {
  CSystemContext& c = GetSystemContext();
  const QString path = InfoIniPath();
  for (int i = 0; i < PREF_COUNT; ++i)
    c.preferences[i] = PreferenceValueIsOn(IniRead(path, QStringLiteral("Preference"), FormatIndexedKey(QStringLiteral("Preference"), i))) ? 1 : 0;
}

// An index outside 0..2 changes neither the context nor the file.
void StorePreference(int i, bool on) {
  if (i < 0 || i >= PREF_COUNT) return;
  GetSystemContext().preferences[i] = on ? 1 : 0;
  IniWrite(InfoIniPath(), QStringLiteral("Preference"), FormatIndexedKey(QStringLiteral("Preference"), i),
           FormatInt(on ? 1 : 0));
}

}  // namespace zeb

namespace {
// Indices into g_uiTexts in the order of PreferenceIndex. A new preference needs its entry here,
// otherwise the array is filled up with 0 and the label shows text 0.
const int kLabelText[PREF_COUNT] = {205, 206, 263};
}

ZEB_PreferenceDlg::ZEB_PreferenceDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 158, false, 0, true, false) {}

ZEB_PreferenceDlg::~ZEB_PreferenceDlg() = default;

bool ZEB_PreferenceDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  CreatePreferenceButtons();
  LoadPreferences();
  return true;
}

void ZEB_PreferenceDlg::CreatePreferenceButtons() {
  for (int i = 0; i < PREF_COUNT; ++i) {
    CGdipButton& b = Button(i);
    // The rectangle is only a placeholder; resizeEvent sets the real one.
    b.Create(QString(), zeb::Rect{0, 0, 10, 10}, this, IDC_PREFERENCE_FIRST + i);
    b.LoadNormalImage(261);
    b.LoadCheckedImage(262);
    b.SetToggleMode(true);
    connect(&b, &QAbstractButton::clicked, this, [this, i] { OnPreferenceClicked(IDC_PREFERENCE_FIRST + i); });
    m_labelTexts[static_cast<std::size_t>(i)] = g_uiTexts[kLabelText[i]];
  }
}

void ZEB_PreferenceDlg::LoadPreferences() {
  zeb::LoadPreferencesFromInfoIni();
  for (int i = 0; i < PREF_COUNT; ++i) Button(i).SetChecked(GetSystemContext().preferences[i] ? 1 : 0);
}

void ZEB_PreferenceDlg::OnPreferenceClicked(int controlId) {
  const int i = controlId - IDC_PREFERENCE_FIRST;
  if (i < 0 || i >= PREF_COUNT) return;
  zeb::StorePreference(i, Button(i).IsChecked() != 0);
  // Sent after the value is stored, so the parent finds the new setting in the context when it
  // handles the message.
  if (i == PREF_SHOW_LANGUAGE) zeb::PostMessage(parentWidget(), UM_LANGUAGE_OPTION_CHANGED_MISC, 0, 0);
}

void ZEB_PreferenceDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  // The labels hold copies of the texts, which must be fetched again and repainted when the
  // language changes.
  for (int i = 0; i < PREF_COUNT; ++i) m_labelTexts[static_cast<std::size_t>(i)] = g_uiTexts[kLabelText[i]];
  update();
}

// Divides the area inside the frame into 4 columns and 15 rows with gaps of 20, and uses the first
// three cells of the top row. For a window of 808 x 640, W is 800 and H is 600, so cw = 740 / 4 =
// 185 and ch = 320 / 15 = 21; the cells start at x = 14, 219 and 424. The button stays 32 x 32
// whatever the cell height.
ZEB_PreferenceDlg::Cells ZEB_PreferenceDlg::Layout(const zeb::Rect& window) {
  const int L = window.left + 4, T = window.top + 36, R = window.right - 4, B = window.bottom - 4;
  const int W = R - L, H = B - T;
  const int cw = (W - 3 * 20) / 4, ch = (H - 14 * 20) / 15;
  Cells out;
  zeb::Rect cell{L + 10, T + 10, L + 10 + cw, T + 10 + ch};
  for (int i = 0; i < PREF_COUNT; ++i) {
    out.labels[static_cast<std::size_t>(i)] = {cell.left + 37, cell.top, cell.right, cell.bottom};
    out.buttons[static_cast<std::size_t>(i)] = {cell.left, cell.top, cell.left + 32, cell.top + 32};
    cell.Offset(cw + 20, 0);
  }
  return out;
}

void ZEB_PreferenceDlg::resizeEvent(QResizeEvent* e) {
  const Cells cells = Layout({0, 0, width(), height()});
  for (int i = 0; i < PREF_COUNT; ++i) {
    // A resize can come before OnInitDialog has created the buttons; one without a control id is
    // left alone.
    if (Button(i).GetDlgCtrlID() == 0) continue;
    m_labelRects[static_cast<std::size_t>(i)] = cells.labels[static_cast<std::size_t>(i)];
    Button(i).setGeometry(cells.buttons[static_cast<std::size_t>(i)].ToQRect());
  }
  MBaseDialog::resizeEvent(e);
}

void ZEB_PreferenceDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_204, 0);
  FillBackground(&p, true);
  p.setFont(ChildFont());
  p.setPen(zeb::ToQColor(zeb::theme::kOrange));
  for (int i = 0; i < PREF_COUNT; ++i)
    p.drawText(m_labelRects[static_cast<std::size_t>(i)].ToQRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
               m_labelTexts[static_cast<std::size_t>(i)]);
}
