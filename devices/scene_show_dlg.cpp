// ZEB_SceneShowDlg: the scene grid: rebuild, merge, layout, scrolling, clicks.
#include "devices/scene_show_dlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "devices/device_ids.h"
#include "ui/gdip_button.h"

using namespace zeb;

namespace {

// Both tables are indexed by the row button k: 0 play/pause, 1 stop, 2 loop, 3 volume. A zero in
// kChecked gives the button no checked picture and no toggle mode, so stop stays a plain push
// button.
const unsigned kStandard[4] = {318, 349, 350, 351};
const unsigned kChecked[4] = {317, 0, 346, 352};
constexpr unsigned kCellPicture = 170;
constexpr int kScrollStep = 330;

QString Switch(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

ZEB_SceneShowDlg::ZEB_SceneShowDlg(QWidget* browser)
    : MBaseDialog(IDD_SCENE_GRID, browser, 0, 0, false, 0, true) {
  // Qt::Widget makes the dialog an embedded child of the browser instead of a window of its own.
  setParent(browser, Qt::Widget);
  setObjectName(QStringLiteral("sceneGrid"));
  m_timers = std::make_unique<IdTimers>(this, [this](unsigned id) { OnTimer(id); });
}

ZEB_SceneShowDlg::~ZEB_SceneShowDlg() {
  m_timers->KillAll();
  // The vector owns the cells although they are also Qt children. Deleting a cell takes it off its
  // parent's list, so Qt does not delete it again.
  m_cells.clear();
}

bool ZEB_SceneShowDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  m_scroll = std::make_unique<ScrollHelper>();
  m_scroll->AttachWnd(this);
  CreateInitialCells();
  m_scroll->SetDisplaySize(128, 128);
  LayoutCells();
  return true;
}

// Null means an index out of range or a slot that has no cell yet, so callers test the result.
ServerPlayerCell* ZEB_SceneShowDlg::Cell(int i) const {
  if (i < 0 || i >= int(m_cells.size())) return nullptr;
  return m_cells[std::size_t(i)].get();
}

// The index must lie inside m_cells, as it is not tested here. For a slot that already has a cell,
// the id argument is ignored.
ServerPlayerCell* ZEB_SceneShowDlg::MakeCell(int index, int id) {
  std::unique_ptr<ServerPlayerCell>& c = m_cells[std::size_t(index)];
  if (!c)
    c = std::make_unique<ServerPlayerCell>(this, index, id);
  else
    c->SetIndex(index);  // an existing window keeps its control id
  c->SetColors(zeb::theme::kEditBack, zeb::theme::kInnerPanel);
  c->LoadBackgroundPng(kCellPicture);
  return c.get();
}

void ZEB_SceneShowDlg::CreateInitialCells() {
  m_cells.clear();
  // The spare slots stay null. RebuildScenes replaces the vector only when a record has more
  // scenes than slots.
  m_cells.resize(200);
  m_sceneCount = 10;
  m_rowCount = 1;
  for (int i = 0; i < 10; ++i) {
    ServerPlayerCell* c = MakeCell(i, kFirstCellId + i);
    c->SetRowCount(kStandard, kChecked, 1, true);
    c->SetSceneName(QStringLiteral("Scene:%1").arg(i + 1));
    c->show();
  }
}

int ZEB_SceneShowDlg::SelectedCell() const {
  for (int i = 0; i < m_sceneCount && i < int(m_cells.size()); ++i)
    if (m_cells[std::size_t(i)] && m_cells[std::size_t(i)]->IsSelected()) return i;
  return -1;
}

// Places the cells side by side at the current scroll offset. Unscrolled, the first starts at 2 +
// 4 = 6 and an unselected cell takes 220 + 2, so a selected cell 3 starts at 6 + 3 * 222 = 672.
// Selection and offset both go into the geometry, so a change of either needs a new layout.
void ZEB_SceneShowDlg::LayoutCells() {
  QRect r = rect();
  r.setLeft(r.left() + 2);
  if (m_scroll) r.translate(-m_scroll->GetScrollPos().width(), -m_scroll->GetScrollPos().height());
  m_scrollTarget = 0;
  int left = r.left() + 4;
  const int top = r.top();
  const int height = (m_rowCount + 20) * 64;
  for (int i = 0; i < m_sceneCount && i < int(m_cells.size()); ++i) {
    ServerPlayerCell* c = m_cells[std::size_t(i)].get();
    const bool selected = c && c->IsSelected();
    const int width = selected ? kSelectedWidth : kCellWidth;
    // The scroll offset is already taken off left, so this is a distance from the current view,
    // not a position in the whole grid.
    if (selected) m_scrollTarget = left - 1;
    if (c) c->setGeometry(left, top, width, height);
    left += width + 2;
  }
}

void ZEB_SceneShowDlg::SetServerInfo(const MediaServerInfo& r) {
  if (!m_ready) return;  // a record while the last one is applied is dropped
  // FinishUpdate sets the flag again at the end of the rebuild that the message below starts.
  m_ready = false;
  m_record.scenes.clear();
  m_record = r;
  // Never more cells than the grid can hold.
  if (int(m_record.scenes.size()) > kMaxScenes) m_record.scenes.resize(std::size_t(kMaxScenes));
  SendMessage(this, UM_SCENES_UPDATED);
}

// Relies on the target noted by the last LayoutCells, so the selection must be laid out before
// this call. Afterwards the caller lays out again to move the cells to the new offset.
void ZEB_SceneShowDlg::ScrollToSelection() {
  if (!m_scroll) return;
  m_scroll->ScrollHorzBy(m_scrollTarget);
  m_timers->Set(IDT_SCENE_SCROLL, 800);
}

void ZEB_SceneShowDlg::RebuildScenes() {
  if (m_scroll) m_scroll->ScrollToOrigin(false, true);
  m_sceneCount = int(m_record.scenes.size());
  // Rows for the layer positions 0..99 that the scenes use; other positions
  // (negative, or beyond the rows a cell has) change no row.
  int maxPos = -1;
  for (const ServerScene& s : m_record.scenes)
    for (const ServerLayer& l : s.layers)
      if (l.posId >= 0 && l.posId < ServerPlayerCell::kMaxRows) maxPos = std::max(maxPos, l.posId);
  // The highest position sets the row count of every cell: layers at 0 and 5 give 6 rows, and no
  // usable layer gives 0.
  m_rowCount = maxPos + 1;
  if (m_sceneCount > int(m_cells.size())) {
    // Doubling takes 200 slots to 400 for 201 scenes. The old cells are destroyed, so pointers
    // obtained from Cell() before this are no longer valid.
    std::size_t capacity = std::max<std::size_t>(m_cells.size(), 1);
    while (capacity < std::size_t(m_sceneCount)) capacity *= 2;
    m_cells.clear();
    m_cells.resize(capacity);
    update();
  } else {
    // Reused cells are hidden first, because the new record may have no scene for some of them. A
    // selected flag left over would make LayoutCells widen the wrong cell.
    for (auto& c : m_cells)
      if (c) {
        c->hide();
        c->SetSelectedFlag(false);
      }
  }
  int selected = -1;
  for (int n = 0; n < int(m_record.scenes.size()); ++n) {
    const ServerScene& s = m_record.scenes[std::size_t(n)];
    const int p = s.posId;
    // With 3 scenes, only positions 0 to 2 get a cell; a scene at position 3 stays in the record
    // without one.
    if (p < 0 || p >= m_sceneCount) continue;
    ServerPlayerCell* c = MakeCell(p, kFirstCellId + n);
    // This clears the in-use and hidden marks of the rows, so it must come before MarkRowInUse. If
    // two scenes share a position, the later one takes over the cell.
    c->SetRowCount(kStandard, kChecked, m_rowCount, true);
    c->SetSceneName(s.name);
    c->show();
    for (const ServerLayer& l : s.layers) {
      if (l.posId < 0 || l.posId >= m_rowCount) continue;
      c->MarkRowInUse(l.posId);
      c->SetRowPicture(l.picture.data(), unsigned(l.picture.size()), l.posId);
      c->SetRowChecked(0, l.playStatus == PLAY_PLAYING, l.posId);
      c->SetRowChecked(2, l.loopPlay, l.posId);
      c->SetRowChecked(3, l.volumeOn, l.posId);
    }
    c->EnableRowButtons(2, s.loopValid);
    c->SetSelected(false);
    if (s.name == m_record.currentScene) selected = p;  // the last match is the selection
  }
  // LayoutCells reads this flag for the 330 width and for the scroll target, so it is set before
  // the layout.
  if (selected >= 0) Cell(selected)->SetSelectedFlag(true);
  // Each cell counts 222 for width and gap, and the extra 220 covers the wider selected cell. Ten
  // scenes give 2440, while the cells end at 6 + 9 * 222 + 330 = 2334.
  if (m_scroll) m_scroll->SetDisplaySize(m_sceneCount * 222 + 220, (m_rowCount + 2) * 64);
  LayoutCells();
  FinishUpdate(selected);
}

void ZEB_SceneShowDlg::FinishUpdate(int selected) {
  if (selected >= 0) {
    Cell(selected)->SetSelected(true);
    ScrollToSelection();
    LayoutCells();
  }
  SetListPlayAll(m_record.listPlay, false);
  // In a rebuild this must follow EnableRowButtons, which enables the loop buttons whatever the
  // lock says. SetEnabled then combines the lock with the loop setting.
  SetLockAll(m_record.locked, false);
  m_ready = true;
  m_timers->Set(IDT_SCENE_UNLOCK, 800);
}

// Updates the server-wide state and one scene without a rebuild. Scenes match by name and layers
// by position; only loop, play status and volume are copied from a layer, so pictures and cells
// stay as they are. As in SetServerInfo, a call during an update is dropped.
void ZEB_SceneShowDlg::MergeCurrentInfo(const MediaServerInfo& r, const ServerScene& scene) {
  if (!m_ready) return;
  m_ready = false;
  m_record.autoPlay = r.autoPlay;
  m_record.currentScene = r.currentScene;
  m_record.playStatus = r.playStatus;
  m_record.locked = r.locked;
  m_record.listPlay = r.listPlay;
  m_record.loopPlay = r.loopPlay;
  int newSelection = -1;
  for (ServerScene& s : m_record.scenes) {
    ServerPlayerCell* c = Cell(s.posId);
    // Slots past m_sceneCount can still hold hidden cells of an earlier record, which must not be
    // touched.
    if (s.posId >= m_sceneCount) c = nullptr;
    if (s.name == scene.name) {
      for (ServerLayer& l : s.layers)
        for (const ServerLayer& w : scene.layers) {
          if (l.posId != w.posId) continue;
          l.loopPlay = w.loopPlay;
          l.playStatus = w.playStatus;
          l.volumeOn = w.volumeOn;
          if (c) {
            c->SetRowChecked(0, l.playStatus == PLAY_PLAYING, l.posId);
            c->SetRowChecked(2, l.loopPlay, l.posId);
            c->SetRowChecked(3, l.volumeOn, l.posId);
          }
        }
      s.loopValid = scene.loopValid;
      if (c) {
        c->EnableRowButtons(2, s.loopValid);
        // A cell that is already selected is no new selection, so repeated state updates do not
        // scroll the grid back to it.
        if (!c->IsSelected()) {
          c->SetSelected(true);
          newSelection = s.posId;
        }
      }
    } else if (c) {
      c->SetSelected(false);
    }
  }
  // FinishUpdate scrolls to the target noted here, so the new widths are laid out first.
  if (newSelection >= 0) LayoutCells();
  FinishUpdate(newSelection);
}

void ZEB_SceneShowDlg::SendRecord() {
  if (m_page) SendMessage(m_page, UM_UPDATE_SERVER_INFO, WPARAM(&m_record));
}

void ZEB_SceneShowDlg::SendRequest(int kind, const QString& v1, const QString& v2) {
  // The text is a local passed by address, so the receiver can use it only until SendMessage
  // returns.
  const QString text = BuildMediaServerRequest(kind, v1, v2);
  if (m_page) SendMessage(m_page, UM_SEND_SERVER_REQUEST, WPARAM(&text), LPARAM(&m_record.ip));
}

// With list play on, only row 0 and the first layer of the current scene change; otherwise all of
// them do. With no cell selected, Cell(-1) is null and only the record changes.
void ZEB_SceneShowDlg::SetPlayAll(bool checked, int status, bool notify) {
  const int sel = SelectedCell();
  if (ServerPlayerCell* c = Cell(sel)) {
    if (m_record.listPlay)
      c->SetRowChecked(0, checked, 0);
    else
      c->SetRowChecked(0, checked, ServerPlayerCell::kAllRows);
  }
  for (ServerScene& s : m_record.scenes) {
    if (s.name != m_record.currentScene) continue;
    for (std::size_t i = 0; i < s.layers.size(); ++i) {
      if (m_record.listPlay && i > 0) break;
      s.layers[i].playStatus = status;
    }
    break;
  }
  m_record.playStatus = status;
  if (notify) SendRecord();
}

// The argument is inverted: 0 turns looping on, any other value turns it off.
void ZEB_SceneShowDlg::SetLoopAll(int notLooping, bool notify) {
  for (int i = 0; i < m_sceneCount; ++i)
    if (ServerPlayerCell* c = Cell(i)) c->SetRowChecked(2, notLooping == 0, ServerPlayerCell::kAllRows);
  m_record.loopPlay = notLooping == 0;
  if (notify) SendRecord();
}

void ZEB_SceneShowDlg::SetListPlayAll(bool listPlay, bool notify) {
  for (int i = 0; i < m_sceneCount; ++i)
    if (ServerPlayerCell* c = Cell(i)) c->SetRowHidden(2, listPlay);
  m_record.listPlay = listPlay;
  if (notify) SendRecord();
}

void ZEB_SceneShowDlg::SetLockAll(bool locked, bool notify) {
  for (int i = 0; i < m_sceneCount; ++i)
    if (ServerPlayerCell* c = Cell(i)) c->SetEnabled(!locked);
  m_record.locked = locked;
  if (notify) SendRecord();
}

void ZEB_SceneShowDlg::OnSceneClick(QPoint screen) {
  int hit = -1;
  for (int i = 0; i < m_sceneCount; ++i) {
    ServerPlayerCell* c = Cell(i);
    if (c && c->HitHeader(screen)) {
      hit = i;
      break;
    }
  }
  if (hit < 0) return;
  ServerPlayerCell* h = Cell(hit);
  // The scene number counts from 1 and comes from the control id, not from the slot: id 2050 gives
  // 2050 - 2048 + 1 = 3.
  SendRequest(MSREQ_SWITCH_SCENE, QString::number(h->ControlId() - kFirstCellId + 1), QStringLiteral("false"));
  m_record.currentScene = h->GetSceneName();
  SendRecord();
  for (int i = 0; i < m_sceneCount; ++i)
    if (ServerPlayerCell* c = Cell(i)) c->SetSelected(i == hit);
  // This layout sets the widths and the scroll target for the new selection; the one after
  // ScrollToSelection applies the new offset.
  LayoutCells();
  for (int i = 0; i < m_sceneCount; ++i)
    if (ServerPlayerCell* c = Cell(i)) c->SetSelected(i == hit);
  ScrollToSelection();
  LayoutCells();
  if (m_browserTarget) SendMessage(m_browserTarget, UM_SCENE_PLAY_STATE, WPARAM(m_record.autoPlay ? 1 : 0));
}

void ZEB_SceneShowDlg::OnSceneCellCommand(int w, int cellIndex) {
  ServerPlayerCell* c = Cell(cellIndex);
  if (!c) return;
  // w packs row and button as 4 * row + k: 14 is row 3, button 2 (loop), and the request names
  // position 4. If the scene or layer is not in the record, the request is still sent and only the
  // layer update is skipped.
  const int row = w / 4, k = w % 4;
  ServerScene* s = nullptr;
  for (ServerScene& x : m_record.scenes)
    if (x.name == c->GetSceneName()) {
      s = &x;
      break;
    }
  ServerLayer* l = nullptr;
  if (s)
    for (ServerLayer& y : s->layers)
      if (y.posId == row) {
        l = &y;
        break;
      }
  const QString pos = QString::number(row + 1);
  QString text;
  switch (k) {
    case 0: {
      const bool playing = c->IsRowChecked(0, row);
      text = BuildMediaServerRequest(playing ? MSREQ_LAYER_PLAY : MSREQ_LAYER_PAUSE, pos, QStringLiteral("false"));
      if (l) l->playStatus = playing ? PLAY_PLAYING : PLAY_PAUSE;
      // The browser has one play button for the whole cell, so it stays on while another row in
      // use is playing.
      const bool any = c->AnyRowChecked(0);
      m_record.playStatus = any ? PLAY_PLAYING : PLAY_PAUSE;
      if (m_setBrowserButton) m_setBrowserButton(0, any);
      break;
    }
    case 1: {
      text = BuildMediaServerRequest(MSREQ_LAYER_STOP, pos, QStringLiteral("false"));
      if (l) l->playStatus = PLAY_STOP;
      m_record.playStatus = PLAY_STOP;
      // The cell unchecks the row's play button before it sends the stop command, so the stopped
      // row no longer counts here.
      if (m_setBrowserButton) m_setBrowserButton(0, c->AnyRowChecked(0));
      break;
    }
    case 2: {
      const bool loop = c->IsRowChecked(2, row);
      text = BuildMediaServerRequest(MSREQ_LAYER_LOOP, pos, Switch(loop));
      if (l) l->loopPlay = loop;
      m_record.loopPlay = c->AnyRowChecked(2);
      if (m_setBrowserButton) m_setBrowserButton(2, m_record.loopPlay);
      break;
    }
    case 3: {
      const bool on = c->IsRowChecked(3, row);
      text = BuildMediaServerRequest(MSREQ_VOLUME, pos, Switch(on));
      if (l) l->volumeOn = on;
      break;
    }
  }
  if (m_page) {
    SendMessage(m_page, UM_SEND_SERVER_REQUEST, WPARAM(&text), LPARAM(&m_record.ip));
    SendRecord();
  }
}

LRESULT ZEB_SceneShowDlg::HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UM_SCENES_UPDATED:
      RebuildScenes();
      return 0;
    case UM_PLAYER_BUTTON:
      OnSceneCellCommand(int(wParam), int(lParam));
      return 0;
    default:
      return MBaseDialog::HandleMessage(msg, wParam, lParam);
  }
}

void ZEB_SceneShowDlg::OnTimer(unsigned id) {
  switch (id) {
    case IDT_SCENE_SCROLL: {
      if (!m_scroll) return;
      const int page = m_scroll->GetPageSize().height();
      if (page <= 0) {
        m_timers->Kill(IDT_SCENE_SCROLL);
        return;
      }
      // Steps down until the page reaches the end of the display. With a page of 400 and a display
      // of 768, offsets 0 and 330 both step on, since 330 + 400 = 730 is below 768. At the end a
      // second timer takes the grid back to the origin.
      if (m_scroll->GetScrollPos().height() + page < m_scroll->GetDisplaySize().height()) {
        m_scroll->ScrollVertBy(kScrollStep);
      } else {
        m_timers->Kill(IDT_SCENE_SCROLL);
        m_timers->Set(IDT_SCENE_REBUILD, 800);
      }
      return;
    }
    case IDT_SCENE_REBUILD:
      m_timers->Kill(IDT_SCENE_REBUILD);
      if (m_scroll) m_scroll->ScrollToOrigin(false, true);
      LayoutCells();
      return;
    case IDT_SCENE_UNLOCK:
      m_timers->Kill(IDT_SCENE_UNLOCK);
      if (m_browser) PostMessage(m_browser, UM_ENABLE_SCENE_BUTTONS);
      return;
    default:
      return;
  }
}

void ZEB_SceneShowDlg::mousePressEvent(QMouseEvent* e) {
  // The point is passed in screen coordinates because each cell maps it into its own space in
  // HitHeader.
  if (e->button() == Qt::LeftButton) OnSceneClick(e->globalPosition().toPoint());
}

void ZEB_SceneShowDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  // LayoutCells reads the scroll offset, so the scroller takes in the new size first.
  if (m_scroll) m_scroll->UpdateScrollInfo();
  LayoutCells();
}

void ZEB_SceneShowDlg::FillBackground(QPainter* dc, bool) {
  dc->fillRect(QRect(4, 0, width() - 8, height() - 4), ToQColor(zeb::theme::kInnerPanel));
}

void ZEB_SceneShowDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The order matters: the panel is painted over the client background, which stays visible in the
  // margin of 4 at the left, right and bottom.
  DrawClientBackground(&p);
  FillBackground(&p, false);
}
