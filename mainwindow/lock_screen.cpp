#include "mainwindow/lock_screen.h"

#include <QFileInfo>
#include <QPainter>

#include "core/color.h"
#include "system/lock_logo_files.h"
#include "ui/gdi_paint.h"

ZEB_LockMachineDlg::ZEB_LockMachineDlg(QWidget* parent) : CHostedPage(IDD, parent, QString()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ZEB_LockMachineDlg::~ZEB_LockMachineDlg() { logo_.Free(); }

bool ZEB_LockMachineDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  timers_ = std::make_unique<zeb::IdTimers>(this, [this](unsigned id) { OnTimer(id); });
  timers_->Set(IDT_LOGO_SLIDE, kSlidePeriodMs);
  // The clock ticks while the lock screen shows (see showEvent).
  clockFont_ = zeb::gdi::MakeFont(QStringLiteral("Arial"), 38, 700);
  return true;
}

int ZEB_LockMachineDlg::NextSlot(int current, const std::function<bool(int)>& exists) {
  int s = current + 1;
  if (s >= kLockLogoSlots || s < 0) s = 0;
  for (int t = s; t < kLockLogoSlots; ++t)
    if (exists(t)) return t;
  return 0;
}

zeb::Rect ZEB_LockMachineDlg::ClockBox(const zeb::Rect& c, bool dual) {
  const int left = dual ? c.left + (c.Width() / 2 - 200) / 2 : c.left + (c.Width() - 200) / 2;
  return {left, c.top + 200, left + 200, c.top + 300};
}

QString ZEB_LockMachineDlg::ClockText(const QTime& t) {
  return QString::asprintf("%02d : %02d : %02d", t.hour(), t.minute(), t.second());
}

void ZEB_LockMachineDlg::OnTimer(unsigned id) {
  if (id == IDT_LOGO_SLIDE) {
    slot_ = NextSlot(slot_, [](int s) { return QFileInfo::exists(zeb::LockLogoFile(s + 1)); });
    update();
  } else if (id == IDT_CLOCK) {
    update(clockBox_.ToQRect());
  }
}

// A hidden lock screen has no clock to redraw: its tick would only wake the
// program every second.
void ZEB_LockMachineDlg::showEvent(QShowEvent* e) {
  CHostedPage::showEvent(e);
  if (timers_) timers_->Set(IDT_CLOCK, kClockPeriodMs);
}

void ZEB_LockMachineDlg::hideEvent(QHideEvent* e) {
  CHostedPage::hideEvent(e);
  if (timers_) timers_->Kill(IDT_CLOCK);
}

void ZEB_LockMachineDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  clockBox_ = ClockBox({0, 0, width(), height()}, dual_);
}

void ZEB_LockMachineDlg::LoadCurrentLogo() {
  // The file is looked at on every paint, so a logo replaced on the logo page
  // shows at once; it is decoded again only when it changed.
  const QFileInfo fi(zeb::LockLogoFile(slot_ + 1));
  if (!fi.exists()) return;  // the image loaded before stays
  if (fi.filePath() == logoPath_ && fi.lastModified() == logoStamp_ && fi.size() == logoSize_) return;
  logoPath_ = fi.filePath();
  logoStamp_ = fi.lastModified();
  logoSize_ = fi.size();
  if (!LoadImageFromFile(logoPath_, &logo_, kMaxLockLogoBytes)) logo_.Free();
}

void ZEB_LockMachineDlg::paintEvent(QPaintEvent*) {
  clockBox_ = ClockBox({0, 0, width(), height()}, dual_);
  QPainter p(this);
  LoadCurrentLogo();
  const zeb::Rect c{0, 0, width(), height()};
  // Where no logo is drawn the screen stays black.
  p.fillRect(rect(), Qt::black);
  zeb::Rect areas[2] = {c, {}};
  if (dual_) {
    areas[0] = {c.left, c.top, c.Width() / 2, c.bottom};
    areas[1] = {c.left + c.Width() / 2, c.top, c.right, c.bottom};
  }
  if (logo_.image && !logo_.image->isNull())
    for (const zeb::Rect& a : areas)
      if (!a.IsEmpty()) DrawImageStretched(logo_.image, &p, &a);
  p.setFont(clockFont_);
  p.setPen(zeb::ToQColor(zeb::theme::kOrange));
  p.drawText(clockBox_.ToQRect(), Qt::AlignCenter, ClockText(QTime::currentTime()));
}
