#pragma once
// The on-screen copy of the 177-key control keyboard: key buttons in seven
// framed groups showing the key lamps, a T-bar, the preset page field, and
// the lamp push to the hardware keyboards. A click acts as a press of the
// hardware key (the save, clear, layer-clear, effect-shift, source-shift and
// panel-function keys latch instead of being held).
#include <QFont>
#include <QRect>
#include <array>
#include <memory>

#include "core/panel/key_table.h"
#include "ui/bitmap_slider.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"
#include "ui/six_image_button.h"

// Pure layout of the keys, in client pixels: computed from the client size and
// the T-bar edit's size.
struct KeyboardLayout {
  static constexpr int kKeyW = 56, kKeyH = 48;
  std::array<QRect, 177> keys;
  QRect numberField, tbarEdit, tbarSlider;
  std::array<QRect, 7> frames;  // PRESET, OUTPUT, LAYER, SOURCE, TRANSITION, EFFECT, FUNCTION
};
KeyboardLayout ComputeKeyboardLayout(QSize client, QSize tbarEdit);

// The masks of one lamp push with the button faces it gives (image and blink).
struct KeyFace {
  int image = 0;
  int blinkWith = -1;  // -1 steady
};

class ZEB_KeyBoardDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 134;
  static constexpr int IDC_KEY_FIRST = 61088;
  static constexpr int IDC_TBAR_SLIDER = 1184;
  static constexpr int IDC_TBAR_EDIT = 1185;
  static constexpr int IDC_KEYBOARD_PAGE = 1256;
  static constexpr int kWidthDlu = 1273, kHeightDlu = 583;
  static constexpr QSize kTbarEditSize{100, 44};
  // Title buttons: close (hides the keyboard and tells the main window), maximize / restore.
  static constexpr unsigned kCloseImage = 158, kMaximizeImage = 259, kRestoreImage = 260;
  // Modifier indices.
  enum Modifier { kModShift, kModSave, kModClear, kModClearLayer, kModEffect, kModSource };

  explicit ZEB_KeyBoardDlg(QWidget* parent = nullptr);
  ~ZEB_KeyBoardDlg() override;

  // The on-screen keys show the lamps and the control keyboard's masks go out.
  void PushPanelLamps();
  // The USB keyboard's lamp masks go out.
  void PushUsbKeyboardLamps();
  // The number field shows the preset page (page + 1).
  void ShowPresetPage(int page);
  int PresetPage() const { return presetPage_; }
  // The T-bar shows the machine's position without committing.
  void ShowTbarPosition();

  // A click on key k (what the button's click does).
  void OnKeyButton(int key);
  // The T-bar edit committed (every thumb move).
  void OnTbarCommit();

  bool Modifier(int m) const { return modifiers_[m] != 0; }
  CGdipButtonEx& KeyButton(int k) {
    Build();
    return *buttons_[k];
  }
  const KeyboardLayout& Layout() const {
    const_cast<ZEB_KeyBoardDlg*>(this)->Build();
    return layout_;
  }
  oBitmapSlider& TbarSlider() {
    Build();
    return *slider_;
  }
  oSliderEdit& TbarEdit() {
    Build();
    return *tbarEdit_;
  }
  QString NumberFieldText() const {
    const_cast<ZEB_KeyBoardDlg*>(this)->Build();
    return number_->text();
  }
  void ApplyLanguage() override;
  // Panel keys (lamps) and the T-bar's position.
  void OnDeviceEvent(int id, int value) override;
  bool OnInitDialog() override;

 protected:
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Makes the keys, the T-bar and the number field (once).
  void Build();
  // Key k's picture and blink from its lamp record: only a changed record
  // unless unchanged is set (keys just made).
  void ShowLamp(int k, bool unchanged);
  void SelectMode4(int k, std::initializer_list<std::pair<int, int>> ranges);
  void SendToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l);

  std::array<std::unique_ptr<CGdipButtonEx>, 177> buttons_;
  // Made by Build() with the keys: until then a hidden keyboard lays out no text.
  std::unique_ptr<oSliderEdit> tbarEdit_;
  std::unique_ptr<oBitmapSlider> slider_;
  std::unique_ptr<oRealEdit> number_;
  QFont largeFont_, keyFont_;
  KeyboardLayout layout_;
  std::uint8_t modifiers_[6]{};
  int presetPage_ = 0;
  bool built_ = false;
};
