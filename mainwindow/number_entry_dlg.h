#pragma once
// The number-entry window: the operator types or steps one number (position or
// size of an output, a layer or a layer's zoom window) with the control
// keyboard's number keys; each value goes to the main window as
// UM_NUMBER_ENTERED (wParam the value, lParam the parameter).
#include <QLabel>
#include <memory>

#include "core/panel/key_state.h"
#include "platform/messages.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"

class ZEB_EditNumTipDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 284;
  static constexpr unsigned IDT_REPEAT_UP = 3277;    // every 500 ms while +1 is held
  static constexpr unsigned IDT_REPEAT_DOWN = 3278;  // every 300 ms while -1 is held
  static constexpr unsigned IDT_ENTER_WAIT = 3279;   // 200 ms after Enter, then the value counts
  static constexpr unsigned kRepeatUpMs = 500, kRepeatDownMs = 300, kEnterWaitMs = 200;
  static constexpr int kMaxStep = 32;

  explicit ZEB_EditNumTipDlg(QWidget* parent = nullptr);

  // The labels and the starting value for output / layer / zoom window
  // `index` on the key bus; nothing without a current machine.
  void SetTarget(int index, zeb::KeyTarget target);
  // One number key: 148..153, 160..174.
  void OnControlKey(int key);
  // Release of -1 (150) or +1 (153): its repeat stops.
  void StopRepeat(int key);
  // A timer tick (the repeat timers and the wait after Enter).
  void OnTimer(unsigned id);

  bool IsTimerSet(unsigned id) const { return timers_.IsSet(id); }
  float Value() const { return const_cast<ZEB_EditNumTipDlg*>(this)->Edit().GetValue(); }
  QString ValueText() const { return const_cast<ZEB_EditNumTipDlg*>(this)->Edit().text(); }
  QString TargetText() const { return m_target.text(); }
  QString ParamText() const { return m_param.text(); }
  oRealEdit& ValueEdit() { return Edit(); }
  // Where UM_NUMBER_ENTERED and UM_KEYBOARD go (the parent by default).
  void SetNotifyTarget(QObject* target) { notify_ = target; }
  void ApplyLanguage() override {}

 protected:
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void Post(int value);
  void Step(int delta);
  void FocusValue();
  void SetFromText(const QString& text);
  void Close();
  // The value edit, made at its first use: its large font costs a font load
  // that a window still hidden at the start need not pay.
  oRealEdit& Edit();

  std::unique_ptr<oRealEdit> m_value;
  QLabel m_param;
  QLabel m_target;
  int m_repeatStep = 0;
  QObject* notify_;
  zeb::IdTimers timers_;
};
