/*
 * Paints the known machines as text rows, each with a status lamp. Rows() builds the texts through
 * RowText(), and paintEvent() reads the same machine list again by row index for the highlight,
 * the text colour and the lamp. Nothing is cached, so a changed list shows at the next repaint.
 */
#include "mainwindow/machines_strip.h"

#include <QPainter>
#include <cstring>

#include "core/color.h"
#include "core/system_context.h"

namespace zeb {

MachinesStrip::MachinesStrip(QWidget* parent) : QWidget(parent) {}

QString MachinesStrip::RowText(int position) {
  const CSystemContext& c = GetSystemContext();
  if (position < 0 || position >= static_cast<int>(c.machines.size())) return {};
  const MachineRecord& m = c.machines[static_cast<std::size_t>(position)];
  // The length is bounded by the array, so a text that fills ipText without a terminating zero is
  // not read past its end.
  const QString ip = QString::fromUtf8(m.ipText, static_cast<int>(strnlen(m.ipText, sizeof m.ipText)));
  const QString name = m.displayName.isEmpty() ? QStringLiteral("(querying)") : m.displayName;
  // One arg() call fills all four places in a single pass, so a "%1" inside a display name is left
  // as text.
  return QStringLiteral("%1%2   %3   %4")
      .arg(m.current ? QStringLiteral("> ") : QStringLiteral("  "), name, ip,
           m.online ? QStringLiteral("online") : QStringLiteral("offline"));
}

QStringList MachinesStrip::Rows() {
  const CSystemContext& c = GetSystemContext();
  QStringList rows;
  for (int i = 0; i < static_cast<int>(c.machines.size()); ++i) rows << RowText(i);
  if (rows.isEmpty()) rows << QStringLiteral("No machine found");
  return rows;
}

void MachinesStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(theme::kInnerPanel));
  p.setPen(ToQColor(theme::kTitleUnderline));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const CSystemContext& c = GetSystemContext();
  const QStringList rows = Rows();
  int y = 4;
  for (int i = 0; i < rows.size(); ++i, y += kRowHeight) {
    // An empty machine list still gives one row, the "No machine found" text; the bound keeps its
    // index 0 out of the list, and the row gets the dim colour and no lamp.
    const bool current = i < static_cast<int>(c.machines.size()) && c.machines[static_cast<std::size_t>(i)].current;
    const bool online = i < static_cast<int>(c.machines.size()) && c.machines[static_cast<std::size_t>(i)].online;
    const QRect row(6, y, width() - 12, kRowHeight - 4);
    if (current) p.fillRect(row, ToQColor(theme::kEditBack));
    p.setPen(ToQColor(online ? theme::kLightText : theme::kTitleUnderline));
    p.drawText(row.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, rows[i]);
    if (i < static_cast<int>(c.machines.size())) {
      const int d = 10;
      // In a strip 300 wide the row ends at x = 293 and the lamp starts at 293 - 10 - 6 = 277.
      const QRect lamp(row.right() - d - 6, row.center().y() - d / 2, d, d);
      p.setBrush(ToQColor(online ? theme::kGreen : theme::kTitleUnderline));
      p.setPen(Qt::NoPen);
      p.drawEllipse(lamp);
      p.setBrush(Qt::NoBrush);
    }
  }
}

}  // namespace zeb
