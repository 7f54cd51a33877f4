#pragma once
// The preferences page of the MISC page: three program-wide options kept in
// the system context (CSystemContext::preferences) and in "Info.ini"
// [Preference] Preference0..2 so that they survive a restart.
#include <QString>
#include <array>

#include "core/rect.h"
#include "ui/gdip_button.h"
#include "ui/mbase_dialog.h"
#include "ui/shell_messages.h"

enum PreferenceIndex : int {
  PREF_FOLLOW_KEYBOARD_BUS = 0,
  PREF_COPY_LAYERS_CENTERED = 1,
  PREF_SHOW_LANGUAGE = 2,
  PREF_COUNT = 3,
};

inline constexpr int IDC_PREFERENCE_FIRST = 4096;
// Posted to the MISC page after "Show Language" changed.
inline constexpr unsigned UM_LANGUAGE_OPTION_CHANGED_MISC = UM_LANGUAGE_OPTION_CHANGED;

namespace zeb {
// A stored preference value: a decimal number (an optional sign, then digits)
// that is not zero is on; a missing key, an empty value or a text that does not
// begin with a number is off.
bool PreferenceValueIsOn(const QString& value);
// Reads the three preferences of "Info.ini" into the system context.
void LoadPreferencesFromInfoIni();
// Stores preference i in the system context and in "Info.ini".
void StorePreference(int i, bool on);
}  // namespace zeb

class ZEB_PreferenceDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 327;
  explicit ZEB_PreferenceDlg(QWidget* parent = nullptr);
  ~ZEB_PreferenceDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void OnPreferenceClicked(int controlId);

  CGdipButton& Button(int i) { return m_buttons[static_cast<std::size_t>(i)]; }
  zeb::Rect LabelRect(int i) const { return m_labelRects[static_cast<std::size_t>(i)]; }
  QString LabelText(int i) const { return m_labelTexts[static_cast<std::size_t>(i)]; }

  // The layout for a window rectangle in client coordinates: label rectangle and
  // check-button square of each preference.
  struct Cells {
    std::array<zeb::Rect, PREF_COUNT> labels;
    std::array<zeb::Rect, PREF_COUNT> buttons;
  };
  static Cells Layout(const zeb::Rect& window);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void CreatePreferenceButtons();
  void LoadPreferences();

  std::array<CGdipButton, PREF_COUNT> m_buttons;
  std::array<zeb::Rect, PREF_COUNT> m_labelRects;
  std::array<QString, PREF_COUNT> m_labelTexts;
};
