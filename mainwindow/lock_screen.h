#pragma once
// The lock screen: while the operator console is locked it covers the main
// window with the lock-screen logos as a slideshow (one per minute, stretched
// over the window or over each half in dual-screen mode) and a large clock.
// It takes no input; the console is unlocked from the control keyboard.
#include <QDateTime>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>

#include "core/color.h"
#include "core/rect.h"
#include "platform/messages.h"
#include "ui/image_utils.h"
#include "ui/page_host.h"

inline constexpr unsigned IDT_LOGO_SLIDE = 44237;
inline constexpr unsigned IDT_CLOCK = 43712;

class ZEB_LockMachineDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 309;
  static constexpr unsigned kSlidePeriodMs = 60000;
  static constexpr unsigned kClockPeriodMs = 1000;

  explicit ZEB_LockMachineDlg(QWidget* parent = nullptr);
  ~ZEB_LockMachineDlg() override;

  bool OnInitDialog() override;
  void SetDualScreen(bool dual) { dual_ = dual; }
  bool DualScreen() const { return dual_; }
  const QFont& ClockFont() const { return clockFont_; }
  void ApplyLanguage() override {}

  // The slideshow step from the current slot: the next slot whose file exists
  // from current + 1 up to 9, else 0.
  static int NextSlot(int current, const std::function<bool(int slot)>& exists);
  // The clock box for a client rectangle (200 x 100, 200 px below the top).
  static zeb::Rect ClockBox(const zeb::Rect& client, bool dual);
  // "hh : mm : ss".
  static QString ClockText(const QTime& time);

  void OnTimer(unsigned id);
  int CurrentSlot() const { return slot_; }
  zeb::Rect ClockRect() const { return clockBox_; }
  bool HasLogo() const { return logo_.image != nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void LoadCurrentLogo();

  int slot_ = 0;
  ImageHolder logo_;
  QString logoPath_;
  QDateTime logoStamp_;
  qint64 logoSize_ = -1;
  bool dual_ = false;
  zeb::Rect clockBox_;
  QFont clockFont_;
  std::unique_ptr<zeb::IdTimers> timers_;
};
