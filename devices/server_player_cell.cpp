// ServerPlayerCell: rows, buttons, layout and painting of one scene cell.
#include "devices/server_player_cell.h"

#include <map>

#include <QFont>
#include <QPainter>
#include <QPaintEvent>

#include "core/color.h"
#include "devices/device_ids.h"
#include "platform/messages.h"
#include "ui/font_size.h"
#include "ui/gdip_button.h"

using zeb::Rect;

// index is the slot reported to the grid with each button command, while id is the control id that
// the grid turns into a scene number. The size stays 0 x 0 until the grid lays the cell out.
ServerPlayerCell::ServerPlayerCell(QWidget* grid, int index, int id) : QWidget(grid), m_index(index), m_id(id) {
  setObjectName(QStringLiteral("sceneCell%1").arg(index));
  setGeometry(10, 10, 0, 0);
  hide();
}

ServerPlayerCell::~ServerPlayerCell() = default;

void ServerPlayerCell::SetColors(zeb::ColorRef first, zeb::ColorRef second) {
  m_first = first;
  m_second = second;
  update();
}

void ServerPlayerCell::LoadBackgroundPng(unsigned id) {
  if (!m_background.isNull()) return;
  // Every cell greys the same picture: one greyed copy serves them all (cells live on the UI thread).
  static std::map<unsigned, QImage> greyed;
  // A failed load leaves a null image in the map and is not tried again; paintEvent then draws no
  // veil.
  auto [it, added] = greyed.try_emplace(id);
  if (added) {
    ImageHolder h;
    if (LoadImageFromResource(id, "PNG", &h) && h.image) it->second = CGdipButton::Grey(*h.image);
  }
  m_background = it->second;
}

// Prepares n rows, clamped to 0..100, and clears their in-use and hidden marks. m_rows only grows:
// going from 5 rows to 3 keeps all five with their buttons hidden, and m_rowCount tells which ones
// count. Nothing happens when create is false.
void ServerPlayerCell::SetRowCount(const unsigned standard[4], const unsigned checked[4], int n, bool create) {
  if (!create) return;
  n = std::clamp(n, 0, kMaxRows);
  for (PlayerRow& r : m_rows) {
    r.inUse = false;
    r.hidden = {};
    for (CGdipButton* b : r.buttons)
      if (b) b->hide();
  }
  if (n > int(m_rows.size())) {
    // PlayerRow holds plain pointers and does not delete its buttons, so they are deleted here
    // before the rows go. Otherwise they would live on as children of the cell.
    for (PlayerRow& r : m_rows)
      for (CGdipButton*& b : r.buttons) {
        delete b;
        b = nullptr;
      }
    m_rows.clear();
    m_rows.resize(std::size_t(n));
  }
  m_rowCount = n;
  for (int r = 0; r < n; ++r) {
    PlayerRow& row = m_rows[std::size_t(r)];
    row.inUse = false;
    row.hidden = {};
    for (int k = 0; k < 4; ++k) {
      CGdipButton*& b = row.buttons[std::size_t(k)];
      if (!b) {
        b = new CGdipButton(this);
        // The id carries row and button: row 3, button 2 gives 256 + 12 + 2 = 270, which
        // OnRowButton takes apart again.
        const int id = kFirstButtonId + 4 * r + k;
        b->Create(QString(), Rect{0, 0, 20, 20}, this, id);
        b->setObjectName(QStringLiteral("row%1button%2").arg(r).arg(k));
        b->hide();
        if (standard[k]) b->LoadNormalImage(standard[k]);
        if (checked[k]) {
          b->LoadCheckedImage(checked[k]);
          b->SetToggleMode(true);
        }
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnRowButton(id); });
      }
    }
    // Loop and volume start out checked, also in rows that no layer uses. The grid sets the real
    // states afterwards.
    row.buttons[2]->SetChecked(1);
    row.buttons[3]->SetChecked(1);
    // In a new cell the slots are not worked out yet; resizeEvent lays the rows out again once the
    // cell has its size.
    LayoutRow(row, RowRect(r));
  }
  update();
}

Rect ServerPlayerCell::RowRect(int row) const {
  if (row < 0 || row >= kMaxRows) return {};
  return m_slots[std::size_t(row)];
}

// Call this after SetRowCount, which clears the mark. Without it a row shows no buttons, thumbnail
// or veil, and SetEnabled and SetRowHidden pass it over.
void ServerPlayerCell::MarkRowInUse(int row) {
  if (!RowOk(row)) return;
  m_rows[std::size_t(row)].inUse = true;
}

bool ServerPlayerCell::RowInUse(int row) const { return RowOk(row) && m_rows[std::size_t(row)].inUse; }

void ServerPlayerCell::SetRowPicture(const unsigned char* bytes, unsigned count, int row) {
  if (!RowOk(row)) return;
  ImageHolder& h = *m_rows[std::size_t(row)].thumbnail;
  // Empty or unreadable bytes free the old thumbnail, so a reused row does not keep the picture of
  // an earlier scene.
  if (!bytes || !count || !LoadImageFromMemory(bytes, count, &h)) h.Free();
  update();
}

bool ServerPlayerCell::HasThumbnail(int row) const {
  return RowOk(row) && m_rows[std::size_t(row)].thumbnail->image != nullptr;
}

void ServerPlayerCell::ShowButtons() {
  // The loop covers all of m_rows, not just m_rowCount, so that the buttons of surplus rows are
  // hidden too.
  for (int r = 0; r < int(m_rows.size()); ++r) {
    const PlayerRow& row = m_rows[std::size_t(r)];
    for (int k = 0; k < 4; ++k) {
      CGdipButton* b = row.buttons[std::size_t(k)];
      if (!b) continue;
      b->setVisible(m_selected && r < m_rowCount && row.inUse && !row.hidden[std::size_t(k)]);
    }
  }
}

void ServerPlayerCell::SetSelected(bool on) {
  m_selected = on;
  ShowButtons();
  update();
}

void ServerPlayerCell::SetEnabled(bool on) {
  m_enabled = on;
  for (int r = 0; r < m_rowCount; ++r) {
    PlayerRow& row = m_rows[std::size_t(r)];
    if (!row.inUse) continue;
    for (int k = 0; k < 4; ++k) {
      CGdipButton* b = row.buttons[std::size_t(k)];
      if (!b) continue;
      // The loop button needs both the lock to be off and the scene to allow looping, so unlocking
      // does not enable it in a scene without a valid loop.
      b->SetEnabled(k == 2 ? on && m_loopEnabled : on);
    }
  }
  update();
}

void ServerPlayerCell::SetRowChecked(int k, bool state, int row) {
  if (k < 0 || k > 3) return;
  // kAllRows is 0xFFFF, far above the last row index 99, so it cannot be mistaken for a row.
  if (row == kAllRows) {
    for (PlayerRow& r : m_rows)
      if (CGdipButton* b = r.buttons[std::size_t(k)]) b->SetChecked(state ? 1 : 0);
    return;
  }
  if (!RowOk(row)) return;
  if (CGdipButton* b = m_rows[std::size_t(row)].buttons[std::size_t(k)]) b->SetChecked(state ? 1 : 0);
}

void ServerPlayerCell::SetRowHidden(int k, bool hidden) {
  if (k < 0 || k > 3) return;
  for (int r = 0; r < m_rowCount; ++r) {
    PlayerRow& row = m_rows[std::size_t(r)];
    if (!row.inUse) continue;
    // Buttons are visible only in a selected cell. In an unselected one just the mark is stored,
    // and ShowButtons applies it on selection.
    if (m_selected && row.buttons[std::size_t(k)]) row.buttons[std::size_t(k)]->setVisible(!hidden);
    row.hidden[std::size_t(k)] = hidden;
  }
}

void ServerPlayerCell::EnableRowButtons(int k, bool enable) {
  if (k < 0 || k > 3) return;
  for (PlayerRow& r : m_rows)
    if (CGdipButton* b = r.buttons[std::size_t(k)]) b->SetEnabled(enable);
  // Remembered for SetEnabled, which would otherwise enable the loop buttons again whenever the
  // server is unlocked.
  if (k == 2) m_loopEnabled = enable;
}

bool ServerPlayerCell::IsRowChecked(int k, int row) const {
  if (k < 0 || k > 3 || !RowOk(row)) return false;
  const CGdipButton* b = m_rows[std::size_t(row)].buttons[std::size_t(k)];
  return b && b->IsChecked();
}

// Rows not in use are skipped because their buttons can be checked as well, by the defaults in
// SetRowCount or by a call for all rows.
bool ServerPlayerCell::AnyRowChecked(int k) const {
  for (int r = 0; r < m_rowCount; ++r)
    if (m_rows[std::size_t(r)].inUse && IsRowChecked(k, r)) return true;
  return false;
}

bool ServerPlayerCell::HitHeader(QPoint screen) const {
  const QPoint local = mapFromGlobal(screen);
  return isVisible() && m_header.ToQRect().contains(local);
}

void ServerPlayerCell::SetSceneName(const QString& name) {
  m_name = name;
  update(m_header.ToQRect());
}

CGdipButton* ServerPlayerCell::RowButton(int row, int k) const {
  if (row < 0 || row >= int(m_rows.size()) || k < 0 || k > 3) return nullptr;
  return m_rows[std::size_t(row)].buttons[std::size_t(k)];
}

void ServerPlayerCell::OnRowButton(int id) {
  const int w = id - kFirstButtonId;
  const int row = w / 4, k = w % 4;
  // Stop also turns off the play button of its row. This comes before the message, because the
  // grid reads the play buttons while it handles the command.
  if (k == 1 && RowOk(row))
    if (CGdipButton* play = m_rows[std::size_t(row)].buttons[0]) play->SetChecked(0);
  // The command reaches the grid only if the parent widget is a MessageTarget; with another parent
  // the click goes no further.
  if (auto* grid = dynamic_cast<zeb::MessageTarget*>(parentWidget()))
    zeb::SendMessage(grid, UM_PLAYER_BUTTON, zeb::WPARAM(w), zeb::LPARAM(m_index));
}

// For a row at left 0, top 66 and height 64, the thumbnail spans x 28 to 108 from y 75, and the
// buttons start at x 138, 180, 222 and 264. The last ends at 296, which fits the selected width of
// 330 but not the normal 220.
void ServerPlayerCell::LayoutRow(PlayerRow& r, const Rect& rect) {
  r.row = rect;
  r.number = Rect{rect.left + 2, rect.top + 2, rect.left + 18, rect.top + 18};
  const int thumbLeft = r.number.right + 10;
  const int thumbTop = rect.top + (rect.Height() - 45) / 2;
  r.thumb = Rect{thumbLeft, thumbTop, thumbLeft + 80, thumbTop + 45};
  int left = r.thumb.right + 30;
  const int top = rect.top + (rect.Height() - 32) / 2;
  for (CGdipButton* b : r.buttons) {
    if (!b) continue;
    b->setGeometry(left, top, 32, 32);
    left += 32 + 10;
  }
}

void ServerPlayerCell::resizeEvent(QResizeEvent*) {
  const Rect c{0, 0, width(), height()};
  m_header = Rect{c.left, c.top, c.right, c.top + kHeaderHeight};
  for (int i = 0; i < kMaxRows; ++i) {
    // Row 3 starts at 64 + 2 + 3 * 66 = 264 and ends at 328, which leaves a gap of 2 before row 4.
    // Slots are worked out for all 100 positions, so paintEvent can draw empty ones below the
    // rows.
    const int top = m_header.bottom + 2 + i * kRowPitch;
    m_slots[std::size_t(i)] = Rect{c.left, top, c.right, top + 64};
  }
  for (int r = 0; r < int(m_rows.size()); ++r) LayoutRow(m_rows[std::size_t(r)], m_slots[std::size_t(r)]);
}

void ServerPlayerCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect client = rect();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(zeb::ToQColor(m_first));
  p.drawRect(client.adjusted(0, 0, -1, -1));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(zeb::PixelSizeForCellHeight(18));
  font.setWeight(QFont::Bold);
  p.setFont(font);
  // Header.
  p.setPen(QPen(zeb::ToQColor(m_first), 1));
  p.setBrush(zeb::ToQColor(m_selected ? m_second : m_first));
  const QRect header = m_header.ToQRect();
  p.drawRect(header.adjusted(0, 0, -1, -1));
  p.setPen(zeb::ToQColor(zeb::theme::kLightText));
  p.drawText(header, Qt::AlignCenter | Qt::TextSingleLine, m_name);
  // Empty slots, then the rows.
  p.setRenderHint(QPainter::Antialiasing, false);
  auto roundRect = [&](const Rect& r, zeb::ColorRef fill) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(zeb::ToQColor(fill));
    p.drawRoundedRect(QRect(r.left + 2, r.top, r.Width() - 4, r.Height()), 3, 3);
  };
  // The empty slots come first, so that the rows in use are painted over them.
  for (const Rect& s : m_slots) roundRect(s, zeb::theme::kClient);
  for (int r = 0; r < m_rowCount; ++r) {
    const PlayerRow& row = m_rows[std::size_t(r)];
    roundRect(row.row, row.inUse ? m_second : zeb::theme::kClient);
    if (m_selected) {
      p.setPen(zeb::ToQColor(zeb::theme::kLightText));
      p.drawText(row.number.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, QString::number(r + 1));
    }
  }
  p.setPen(QPen(zeb::ToQColor(m_selected ? 0xE79901 : zeb::theme::kInnerPanel), 1));
  p.drawLine(header.left(), header.bottom(), header.right(), header.bottom());
  // Thumbnails, and the grey veil of a locked server over the rows in use.
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (int r = 0; r < m_rowCount; ++r) {
    const PlayerRow& row = m_rows[std::size_t(r)];
    if (!row.inUse) continue;
    if (row.thumbnail->image) DrawImageStretched(row.thumbnail->image, &p, &row.thumb);
    if (!m_enabled && !m_background.isNull()) {
      // In a selected cell the veil ends 20 right of the thumbnail, at x 128, which is 10 short of
      // the first button. An unselected cell is veiled over the full row.
      const int w = m_selected ? row.thumb.right + 20 - row.row.left : row.row.Width();
      p.setOpacity(0.65);
      p.drawImage(QRect(row.row.left, row.row.top, w, row.row.Height()), m_background);
      // Back to full opacity, or the thumbnail of the next row would be drawn faded.
      p.setOpacity(1.0);
    }
  }
}
