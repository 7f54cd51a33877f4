/*
 * Paints the machine strip of the AUX page and maps points back to its output boxes. Painting and
 * hit testing both take their rectangles from Entry and Box, so what is drawn and what is hit
 * agree. Drawing, hit testing and the lookup of the current machine walk the machine list in the
 * same order, counting from 0, which ties an entry's place to its machine. The machine state is
 * read anew on each call.
 */
#include "layerpages/aux_info_panel.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "core/color.h"
#include "core/system_context.h"
#include "ui/gdi_paint.h"

namespace zeb::layerpages {

namespace {
// Red sits in the low byte and blue in the third, so 0x00FF00 gives green and 0x0000FF gives red.
QColor C(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
QRect Q(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The machine's edited AUX bank: 1 for display choice 0, 0 for 1, none otherwise.
const DisplayBlock* EditedAuxBlock(const MachineState& st) {
  if (st.auxProgramBlock == 0) return &st.auxBlocks[1];
  if (st.auxProgramBlock == 1) return &st.auxBlocks[0];
  return nullptr;
}
}  // namespace

Rect InfoPanelGeometry::Entry(int k) const {
  // Entries repeat every 110 pixels: entry 2 runs from R.top + 230 to R.top + 330.
  const int top = R.top + 10 + 110 * k;
  return {R.right - P + 10, top, R.right - 10, top + 100};
}

int InfoPanelGeometry::Mid(const Rect& e) { return e.left + e.Width() / 2; }

Rect InfoPanelGeometry::Box(const Rect& e, int k) {
  // Box 5 falls in column 1 of row 1, at Mid + 45 and e.top + 65. The last column ends at Mid +
  // 155, which just fits the right half (163 pixels) of an entry 325 wide.
  const int left = Mid(e) + 5 + (k % 4) * 40, top = e.top + 25 + (k / 4) * 40;
  return {left, top, left + 30, top + 30};
}

QFont InfoEntryFont() { return zeb::gdi::MakeFont(QStringLiteral("Arial"), 16, 700); }

void DrawInfoEntries(QPainter& p, const InfoPanelGeometry& g) {
  p.save();
  const QFont font = InfoEntryFont();
  p.setFont(font);
  p.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics fm(font);
  int k = 0;
  for (const MachineRecord& m : GetSystemContext().machines) {
    const Rect e = g.Entry(k++);
    const int X = e.left, Y = e.top, mid = InfoPanelGeometry::Mid(e);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(C(zeb::theme::kClient));
    p.drawRoundedRect(Q(e).adjusted(0, 0, -1, -1), 10, 10);
    p.setPen(C(zeb::theme::kLightText));
    const QString mac = QString::asprintf("MAC:%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", m.mac[0], m.mac[1], m.mac[2], m.mac[3],
                                          m.mac[4], m.mac[5]);
    // At most 16 characters of the address are read, so a text that fills them without a
    // terminator does not run on.
    const QString lines[3] = {QStringLiteral("Name:") + m.displayName,
                              QStringLiteral("IP:") + QString::fromLatin1(m.ipText, int(qstrnlen(m.ipText, 16))), mac};
    for (int i = 0; i < 3; ++i)
      p.drawText(QRect(X + 5, Y + 5 + 30 * i, 150, 25), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    p.setPen(QPen(C(zeb::theme::kMidGrey), 1));
    p.drawLine(mid, Y + 1, mid, Y + 98);
    p.setPen(C(zeb::theme::kLightText));
    // Drawing at a point takes the text's baseline, so the ascent is added to put its top at Y +
    // 2.
    p.drawText(QPoint(mid + 5, Y + 2 + fm.ascent()), QStringLiteral("Outputs:"));
    const DisplayBlock* bank = EditedAuxBlock(m.state);
    for (int b = 0; b < 8; ++b) {
      const Rect box = InfoPanelGeometry::Box(e, b);
      // With no edited bank the boxes of present outputs are all drawn as switched off.
      const bool enabled = bank && bank->outputs[b].OUTPUTONOFF;
      const bool absent = !m.state.boards[b].OPBOARDACKED;
      ColorRef fill = enabled ? zeb::theme::kOrange : zeb::theme::kClient,
               text = enabled ? zeb::theme::kDarkText : zeb::theme::kLightText;
      // Absence overrides the enabled colour, so an output left on without its board still looks
      // grey.
      if (absent) fill = 0x606060, text = zeb::theme::kDarkText;
      p.setPen(QPen(C(0x00FF00), 1));
      p.setBrush(C(fill));
      p.drawRoundedRect(Q(box).adjusted(0, 0, -1, -1), 2.5, 2.5);
      p.setPen(C(text));
      p.drawText(Q(box), Qt::AlignCenter, QString::number(b + 1));
    }
    if (m.current) {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(Qt::NoPen);
      p.setBrush(zeb::ToQColor(zeb::theme::kOrange));
      p.drawEllipse(QRect(mid - 20, Y + 2, 16, 16));
    }
  }
  p.restore();
}

void DrawInfoSeparator(QPainter& p, const InfoPanelGeometry& g) {
  p.save();
  p.setPen(QPen(C(zeb::theme::kMidGrey), 1));
  p.drawLine(g.StripLeft(), g.R.top, g.StripLeft(), g.R.bottom - 1);
  p.restore();
}

int HitInfoBox(const InfoPanelGeometry& g, Point pt, Rect* hit) {
  int k = 0;
  for (const MachineRecord& m : GetSystemContext().machines) {
    const Rect e = g.Entry(k++);
    for (int b = 0; b < 8; ++b) {
      const Rect box = InfoPanelGeometry::Box(e, b);
      // The right and bottom edges lie outside, as in the drawn rectangle.
      if (pt.x < box.left || pt.x >= box.right || pt.y < box.top || pt.y >= box.bottom) continue;
      if (!m.state.boards[b].OPBOARDACKED) continue;  // an absent output is passed over
      if (hit) *hit = box;
      // Whichever machine's entry holds the box, the current machine's output switches.
      return b;
    }
  }
  return -1;
}

bool CurrentEntry(const InfoPanelGeometry& g, Rect* entry) {
  int k = 0;
  for (const MachineRecord& m : GetSystemContext().machines) {
    // The caller's rectangle is left untouched when no machine is current.
    if (m.current) {
      *entry = g.Entry(k);
      return true;
    }
    ++k;
  }
  return false;
}

}  // namespace zeb::layerpages
