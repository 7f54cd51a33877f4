/*
 * Shows the project name, a clock, a save button and four status lamps in one strip, and answers
 * clicks on unlit lamps with a message. The setters change a lamp's state and ask for a repaint of
 * its box; paintEvent alone turns state into pictures. Two timers drive the clock and the blink,
 * and they too just request repaints. Drawing, repaint requests and hit tests share the rectangles
 * that resizeEvent computes.
 */
#include "mainwindow/status_strip.h"

#include <ctime>

#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "core/color.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"

namespace {

void Load(ImageHolder& h, unsigned id) {
  if (id) LoadImageFromResource(id, "PNG", &h);
}

// The local wall-clock time for the clock. The time zone is looked up again
// once a minute, not at every second's paint (each look is a file check), so
// a change of the system's zone shows within a minute.
std::tm LocalClockTime() {
  static std::time_t zoneCheckedAt = 0;
  const std::time_t now = std::time(nullptr);
  // The zero start value makes the first call look the zone up. The second test covers a system
  // clock that was set back, which would otherwise put off the next lookup until the old time is
  // reached again.
  if (now - zoneCheckedAt >= 60 || now < zoneCheckedAt) {
    tzset();
    zoneCheckedAt = now;
  }
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}
}  // namespace

ZEB_MStateDlg::ZEB_MStateDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QString()),
      timers_(std::make_unique<zeb::IdTimers>(this, [this](unsigned id) { OnTimerId(id); })) {
  save_ = std::make_unique<CGdipButton>();
  save_->Create(QString(), zeb::Rect{0, 2, 28, 30}, this, IDC_STATE_SAVE);
  save_->LoadNormalImage(324);
  QObject::connect(save_.get(), &QAbstractButton::clicked, this, [this] { OnSave(); });
  // Lamp 2 counts as good until SetHardwareLamp reports otherwise, so a click on it gives no
  // message before that.
  lamps_[2].state = 1;
  timers_->Set(IDT_CLOCK, 1000);
}

ZEB_MStateDlg::~ZEB_MStateDlg() = default;

void ZEB_MStateDlg::LoadLampImages() {
  // Decoded for the first paint, not while the program starts.
  if (lampImagesLoaded_) return;
  // Set before loading, so an image that fails to load is not tried again at each paint.
  lampImagesLoaded_ = true;
  Load(lamps_[0].imageA, 292);
  Load(lamps_[0].imageB, 293);
  Load(lamps_[0].off, 289);
  Load(lamps_[1].imageA, 291);
  Load(lamps_[1].off, 290);
  // Lamp 2 gets just an off image and lamp 3 just an on image. For the other state nothing is
  // loaded, and paintEvent skips a null image.
  Load(lamps_[2].off, 294);
  Load(lamps_[3].imageA, 291);
}

ZEB_MStateDlg::Geometry ZEB_MStateDlg::GeometryFor(const zeb::Rect& R) {
  Geometry g;
  // The parts right of the name have fixed widths and take 328 pixels with their gaps; the name
  // gets the rest. A strip 1301 wide has the name at 0 to 973, the clock at 975 to 1059, the save
  // button at 1087 to 1115 and the lamps from 1143 to 1285.
  g.name = zeb::Rect{R.left, R.top, R.right - 328, R.top + 30};
  g.clock = zeb::Rect{g.name.right + 2, R.top, g.name.right + 86, R.top + 30};
  g.save = zeb::Rect{g.clock.right + 28, R.top + 2, g.clock.right + 56, R.top + 30};
  g.lamps[0] = zeb::Rect{g.save.right + 28, R.top + 2, g.save.right + 56, R.top + 30};
  for (int i = 1; i < 4; ++i) {
    const zeb::Rect& p = g.lamps[static_cast<std::size_t>(i - 1)];
    g.lamps[static_cast<std::size_t>(i)] = zeb::Rect{p.right + 10, R.top + 2, p.right + 38, R.top + 30};
  }
  return g;
}

void ZEB_MStateDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  geometry_ = GeometryFor(zeb::Rect{0, 0, width(), height()});
  for (std::size_t i = 0; i < 4; ++i) lamps_[i].rect = geometry_.lamps[i];
  save_->setGeometry(geometry_.save.ToQRect());
}

bool ZEB_MStateDlg::BlinkTimerRunning() const { return timers_->IsSet(IDT_STATE_BLINK); }

void ZEB_MStateDlg::SetMachineLamp(bool online) {
  StatusLamp& l = lamps_[0];
  // Every heartbeat of the current machine says "online" again: a lamp already
  // in that state keeps its blink going (no restart, no repaint).
  if ((l.state != 0) == online && l.blinking == online && timers_->IsSet(IDT_STATE_BLINK) == online) return;
  // Counts real changes between on and off, not calls that just bring the blink back in step.
  if ((l.state != 0) != online) ++machineLampChanges_;
  l.state = online ? 1 : 0;
  l.blinking = online;
  if (online) timers_->Set(IDT_STATE_BLINK, 800);
  else timers_->Kill(IDT_STATE_BLINK);
  update(l.rect.ToQRect());
}

void ZEB_MStateDlg::SetPanelLinkState(uint8_t value) {
  // The low bit says up or down, the bits above it give the link number 0 to 2. The values 1, 3
  // and 5 set bits 0, 1 and 2, which together make 7; from 6 on the value is ignored.
  const int link = value >> 1;
  if (link >= 3) return;
  StatusLamp& l = lamps_[1];
  if (value & 1) l.state = static_cast<uint8_t>(l.state | (1u << link));
  else l.state = 0;
  update(l.rect.ToQRect());
}

void ZEB_MStateDlg::SetHardwareLamp(bool ok) {
  StatusLamp& l = lamps_[2];
  if ((l.state != 0) == ok) return;
  l.state = ok ? 1 : 0;
  update(l.rect.ToQRect());
}

void ZEB_MStateDlg::OnDeviceEvent(int id, int value) {
  if (id == EVT_BOARD_STATUS) SetHardwareLamp(value != 0);
}

void ZEB_MStateDlg::SetUsbKeyboardLamp(bool open) {
  StatusLamp& l = lamps_[3];
  if ((l.state != 0) == open) return;
  l.state = open ? 1 : 0;
  update(l.rect.ToQRect());
}

void ZEB_MStateDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  update();
}

QString ZEB_MStateDlg::ProjectNameText() {
  // Cuts at the last dot: a file show.v2.abc gives show.v2. Without a project the text ends after
  // the colon.
  const QString title = CurrentProjectPath.isEmpty() ? QString() : QFileInfo(CurrentProjectPath).completeBaseName();
  // Both texts go in with one arg call, so a percent sign and digit in a project name are not
  // taken for a placeholder.
  return QStringLiteral("%1:%2").arg(SIDS_260, title);
}

void ZEB_MStateDlg::OnTimerId(unsigned id) {
  if (id == IDT_STATE_BLINK) {
    for (const StatusLamp& l : lamps_)
      if (l.blinking) update(l.rect.ToQRect());
  } else if (id == IDT_CLOCK) {
    update(geometry_.clock.ToQRect());
  }
}

void ZEB_MStateDlg::paintEvent(QPaintEvent* e) {
  // Only what lies in the repainted area is drawn (the clock's second or a
  // lamp's blink repaint a small box); the blink phases flip at every paint.
  const QRect dirty = e->rect();
  LoadLampImages();
  QPainter p(this);
  p.fillRect(dirty, zeb::ToQColor(zeb::theme::kTitleBar));
  for (std::size_t i = 0; i < lamps_.size(); ++i) {
    StatusLamp& l = lamps_[i];
    const QImage* img = nullptr;
    if (i == 1) {
      // Lit at 7 alone, when all three links are up; a partial state looks the same as off.
      img = l.state == 7 ? l.imageA.image : l.off.image;
    } else if (l.state == 0) {
      img = l.off.image;
    } else if (!l.blinking) {
      img = l.imageA.image;
    } else {
      l.phase = !l.phase;
      img = l.phase ? l.imageB.image : l.imageA.image;
    }
    if (img && l.rect.ToQRect().intersects(dirty)) DrawImageStretched(img, &p, &l.rect);
  }
  p.setFont(ChildFont());
  p.setPen(zeb::ToQColor(zeb::theme::kOrange));
  const QRect name = geometry_.name.ToQRect();
  if (name.intersects(dirty))
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(ProjectNameText(), Qt::ElideRight, name.width()));
  // The clock is drawn last, so returning here leaves out nothing else.
  if (!geometry_.clock.ToQRect().intersects(dirty)) return;
  const std::tm now = LocalClockTime();
  const QString clock = QString::asprintf("%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  const int textHeight = p.fontMetrics().height();
  const zeb::Rect& c = geometry_.clock;
  // drawText with a point expects the baseline, hence the added ascent. In a box 30 high, a font
  // of height 16 and ascent 12 has its baseline 7 + 12 = 19 below the top.
  p.drawText(QPoint(c.left, c.top + (c.Height() - textHeight) / 2 + p.fontMetrics().ascent()), clock);
}

void ZEB_MStateDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    OnClick(zeb::Point{static_cast<int>(e->position().x()), static_cast<int>(e->position().y())});
    return;
  }
  CHostedPage::mousePressEvent(e);
}

void ZEB_MStateDlg::OnClick(zeb::Point pt) {
  for (std::size_t i = 0; i < lamps_.size(); ++i) {
    const StatusLamp& l = lamps_[i];
    if (!l.rect.Contains(pt)) continue;
    if (i == 1 && l.state != 7) {
      // Finds the lowest link that is not up, which picks the message: state 5 has bits 0 and 2,
      // so missing is 1 and text 193 is shown. As the state is not 7 here, the result stays within
      // 0 to 2.
      int missing = 0;
      while (missing < 3 && (l.state & (1u << missing))) ++missing;
      const QString title = SIDS_195;
      // The link is started only when the message returns 1; another answer leaves it as it is.
      if (ShowMessage(g_uiTexts[192 + missing], &title, MB_ICON_FLAGS) == 1) LinkStart();
    } else if (i == 0 && l.state == 0) {
      ShowMessage(SIDS_196, nullptr, MB_ICON_FLAGS);
    } else if (i == 2 && l.state == 0) {
      ShowMessage(SIDS_197, nullptr, MB_ICON_FLAGS);
    }
  }
}

ZEB_MStateDlg::SaveOutcome ZEB_MStateDlg::OnSave() {
  // The old file stays until the new text has replaced it as a whole.
  const ProjectSaveResult r = SaveProject(GetSystemContext(), CurrentProjectPath);
  // A missing project and a failed save show the same message; just the returned outcome tells
  // them apart.
  const SaveOutcome outcome = r == ProjectSaveResult::Saved       ? SaveOutcome::Saved
                              : r == ProjectSaveResult::NoProject ? SaveOutcome::NoProject
                                                                  : SaveOutcome::Failed;
  ShowMessage(outcome == SaveOutcome::Saved ? SIDS_198 : SIDS_299, nullptr, 0);
  return outcome;
}
