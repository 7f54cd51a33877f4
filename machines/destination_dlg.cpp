#include "machines/destination_dlg.h"

#include <QPainter>
#include <cstring>

#include "core/color.h"
#include "core/system_context.h"

ZEB_DestinationDlg::ZEB_DestinationDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Destination")) {}

QString ZEB_DestinationDlg::RowText(int position) {
  const CSystemContext& c = GetSystemContext();
  if (position < 0 || position >= static_cast<int>(c.machines.size())) return {};
  const MachineRecord& m = c.machines[static_cast<std::size_t>(position)];
  const QString ip = QString::fromUtf8(m.ipText, static_cast<int>(strnlen(m.ipText, sizeof m.ipText)));
  const QString name = m.displayName.isEmpty() ? QStringLiteral("(querying)") : m.displayName;
  return QStringLiteral("%1%2   %3   %4")
      .arg(m.current ? QStringLiteral("> ") : QStringLiteral("  "), name, ip,
           m.online ? QStringLiteral("online") : QStringLiteral("offline"));
}

QStringList ZEB_DestinationDlg::Rows() {
  const CSystemContext& c = GetSystemContext();
  QStringList rows;
  for (int i = 0; i < static_cast<int>(c.machines.size()); ++i) rows << RowText(i);
  if (rows.isEmpty()) rows << QStringLiteral("No machine found");
  return rows;
}

void ZEB_DestinationDlg::OnDeviceEvent(int, int) { RefreshMachines(); }

void ZEB_DestinationDlg::RefreshMachines() {
  const QStringList rows = Rows();
  if (rows == shown_) return;
  shown_ = rows;
  ++rowRepaints_;
  update(ListRect());
}

QRect ZEB_DestinationDlg::ListRect() const {
  return QRect(16, kTitleHeight + 40, std::max(0, std::min(640, width() - 32)), 8 * kRowHeight + 8);
}

void ZEB_DestinationDlg::paintEvent(QPaintEvent* e) {
  CHostedPage::paintEvent(e);
  QPainter p(this);
  const QRect box = ListRect();
  p.setPen(zeb::ToQColor(zeb::theme::kLightText));
  p.drawText(QRect(box.left(), kTitleHeight + 8, box.width(), 28), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Machines"));
  p.fillRect(box, zeb::ToQColor(zeb::theme::kInnerPanel));
  p.setPen(zeb::ToQColor(zeb::theme::kTitleUnderline));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  const CSystemContext& c = GetSystemContext();
  const QStringList rows = Rows();
  int y = box.top() + 4;
  for (int i = 0; i < rows.size() && y + kRowHeight <= box.bottom() + 4; ++i, y += kRowHeight) {
    const bool inList = i < static_cast<int>(c.machines.size());
    const bool current = inList && c.machines[static_cast<std::size_t>(i)].current;
    const bool online = inList && c.machines[static_cast<std::size_t>(i)].online;
    const QRect row(box.left() + 6, y, box.width() - 12, kRowHeight - 4);
    if (current) p.fillRect(row, zeb::ToQColor(zeb::theme::kEditBack));
    p.setPen(zeb::ToQColor(online ? zeb::theme::kLightText : zeb::theme::kTitleUnderline));
    p.drawText(row.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, rows[i]);
    if (inList) {
      const int d = 10;
      const QRect lamp(row.right() - d - 6, row.center().y() - d / 2, d, d);
      p.setBrush(zeb::ToQColor(online ? zeb::theme::kGreen : zeb::theme::kTitleUnderline));
      p.setPen(Qt::NoPen);
      p.drawEllipse(lamp);
      p.setBrush(Qt::NoBrush);
    }
  }
}
