// ZEB_InputSrcDlg: pressing, clicking and dragging tiles, the source keys,
// renaming in place, the input pictures and the connector of a 4K input.
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/panel/panel_keys.h"
#include "core/state/input_labels.h"
#include "core/system_context.h"
#include "inputs/input_src_dlg.h"
#include "ui/shell_messages.h"
#include "ui/dialog_seams.h"
#include "ui/framed_edit.h"

using zeb::Rect;

namespace {
// StartRename sets this as the editor's limit while typing, and CommitRename cuts to it again
// before the name is shown and stored.
constexpr int kMaxNameLength = 15;

// Left and top edges belong to the rectangle, right and bottom do not, so two tiles sharing an
// edge never both claim a point. With left 4 and right 100, x = 4 hits and x = 100 misses.
bool Contains(const Rect& r, QPoint p) { return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom; }

// A typed name goes into INI files: a line end would start a new key there.
QString OneLine(QString text) {
  // Both characters go, so "a\r\nb" becomes "ab" and the stored value stays on one line.
  text.remove(u'\r');
  text.remove(u'\n');
  return text;
}

}  // namespace

// Client coordinates, not scrolled: the window through which the tiles are seen. A tile scrolled
// beyond it cannot be hit.
Rect ZEB_InputSrcDlg::CellArea() const { return {4, 36, width() - 4, m_visibleBottom}; }

// Kind 1 is a whole tile, 2 a quarter with its index 0 to 3, 3 the right part of a split input; a
// miss returns the default Hit. For kinds 2 and 3 the position is that of the input, not the index
// of the group, so callers can use it on state->inputs directly.
ZEB_InputSrcDlg::Hit ZEB_InputSrcDlg::HitTest(QPoint client) const {
  Hit hit;
  if (!Contains(CellArea(), client)) return hit;
  // Cell rectangles are kept in content coordinates, so the scroll offset is added after the clip
  // test. A click at y = 100 with m_scrollY = 200 is looked up at y = 300.
  const QPoint p(client.x(), client.y() + m_scrollY);
  for (int i = 0; i < kPositions; ++i)
    if (Tile(i) && Contains(Tile(i)->GetCellRect(), p)) return {1, i, -1};
  for (int g = 0; g < kGroups; ++g)
    if (const InputQuadGroup* q = QuadGroup(g))
      for (int k = 0; k < 4; ++k)
        if (Contains(q->quarters[size_t(k)]->GetCellRect(), p)) return {2, q->position, k};
  for (int g = 0; g < kGroups; ++g)
    if (const InputSplitGroup* s = SplitGroup(g))
      if (Contains(s->right->GetCellRect(), p)) return {3, s->position, 0};
  return hit;
}

// A press mostly just records what was hit; highlighting, choosing and dropping wait for
// mouseReleaseEvent, because only then is it known whether this was a click or a drag. The delete
// mark is the exception and acts at once.
void ZEB_InputSrcDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() != Qt::LeftButton || p.y() < kTitleHeight) {
    CHostedPage::mousePressEvent(e);
    return;
  }
  setFocus(Qt::MouseFocusReason);  // a running rename commits
  const Hit hit = HitTest(p);
  const QPoint content(p.x(), p.y() + m_scrollY);
  if (hit.kind == 1) {
    InputSrcCell* tile = Tile(hit.position);
    // The mark counts only in mode 0 and only while the input has a picture file. Otherwise a
    // press on the same spot is an ordinary press on the tile.
    const bool markDrawn = m_panelMode == 0 && !PicturePathIfAny(hit.position).isEmpty();
    if (markDrawn && Contains(tile->DeleteMarkBox(), content)) {
      QFile::remove(GetInputImagePath(unsigned(hit.position), QString()));
      ReloadTilePicture(hit.position);
      TellPictureFollowers(hit.position);
      // Leaves before m_cellPressed is set, so the release that follows neither selects the tile
      // nor toggles its preview.
      return;
    }
    m_cellPressed = true;
    // Kept in client coordinates, because mouseMoveEvent compares it with the unscrolled mouse
    // position to detect a drag.
    m_pressPoint = p;
    m_selectedCell = hit.position;
  } else if (hit.kind == 2) {
    MachineState* state = GetSystemContext().GetCurrentState();
    // A 4K input whose quarters no window uses is passed over in mode 1.
    if (m_panelMode == 1 && state && state->inputs[size_t(hit.position)].preCrop[size_t(hit.quarter)].IPBOARD4KHACT <= 256)
      return;
    m_quarterPressed = true;
    m_pressPoint = p;
    m_selectedQuad = {zeb::InputPiece::Quarter, hit.position, hit.quarter};
  } else if (hit.kind == 3) {
    m_splitPressed = true;
    m_pressPoint = p;
    m_selectedSplit = {zeb::InputPiece::RightPart, hit.position, 0};
  }
}

void ZEB_InputSrcDlg::BeginDragImage(QPoint screen) {
  // Without a prepared bitmap the picture is a plain 128 x 69 block. A new QPixmap of a given size
  // has undefined content, so the fill on the next line is needed.
  QPixmap picture = m_dragBitmap.isNull() ? QPixmap(128, 69) : m_dragBitmap.copy(0, 0, 128, 69);
  if (m_dragBitmap.isNull()) picture.fill(zeb::ToQColor(zeb::theme::kOrange));
  setCursor(Qt::ArrowCursor);
  m_drag.Begin(picture, QPoint(50, 50), screen);
  m_dragging = true;
}

void ZEB_InputSrcDlg::EndDrag() {
  m_dragging = false;
  m_drag.End();
}

// Dragging exists in mode 1 only. The first move past the threshold just starts the drag picture;
// the target hears of the drag from the next move on.
void ZEB_InputSrcDlg::mouseMoveEvent(QMouseEvent* e) {
  if (m_panelMode != 1 || !(m_cellPressed || m_quarterPressed || m_splitPressed)) {
    CHostedPage::mouseMoveEvent(e);
    return;
  }
  const QPoint p = e->position().toPoint();
  const QPoint screen = e->globalPosition().toPoint();
  if (!m_dragging) {
    // The release handler sets the point to (-1, -1), which means that no press is waiting to
    // become a drag.
    if (m_pressPoint.x() < 0 || m_pressPoint.y() < 0) return;
    const QPoint d = p - m_pressPoint;
    // Exceeding the threshold on one axis is enough. Exactly kDragThreshold pixels still counts as
    // a click.
    if (std::abs(d.x()) <= kDragThreshold && std::abs(d.y()) <= kDragThreshold) return;
    BeginDragImage(screen);
    return;
  }
  m_drag.Move(screen);
  // The drag picture is hidden while the target reacts to the new point and shown again
  // afterwards, so it is not on screen during that update.
  m_drag.Show(false);
  // The target lies outside this panel, so the drop point is passed on in screen coordinates.
  m_dropPoint[0] = screen.x();
  m_dropPoint[1] = screen.y();
  DragOverTarget();
  m_drag.Show(true);
}

// Ends a press in one of two ways. A drag released outside the panel drops the piece on the target
// and then highlights its tile; a click highlights the tile and reports it through Choose. Whole
// tiles are handled first, quarters and right parts share the second branch.
void ZEB_InputSrcDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    CHostedPage::mouseReleaseEvent(e);
    return;
  }
  m_pressPoint = {-1, -1};
  const QPoint p = e->position().toPoint();
  const QPoint screen = e->globalPosition().toPoint();
  m_dropPoint[0] = screen.x();
  m_dropPoint[1] = screen.y();
  // Read before EndDrag, which clears m_dragging; the branches below depend on the saved value.
  const bool dragged = m_dragging;
  if (dragged) EndDrag();
  const bool overPanel = rect().contains(mapFromGlobal(screen));
  // Leaves m_selectedCell alone. Callers set it themselves, to the clicked position or to -1 when
  // a part is selected.
  const auto clearAll = [this] {
    ClearHighlights();
    m_selectedQuad.input = -1;
    m_selectedSplit.input = -1;
  };
  const auto mark = [this](InputSrcCell* t) {
    if (!t) return;
    // Adds the selected bit and keeps the tile's other flags.
    t->SetFlags(t->GetFlags() | InputSrcCell::kSelected);
    RepaintTile(t);
  };
  const auto marked = [](const InputSrcCell* t) { return t && (t->GetFlags() & InputSrcCell::kSelected); };
  if (m_cellPressed) {
    m_cellPressed = false;
    if (dragged) {
      if (overPanel) return;  // dropped back on the panel: nothing
      if (m_selectedCell != -1) DropOnTarget({zeb::InputPiece::Whole, m_selectedCell, 0});
      // The tile is already the highlighted one, so a repeated drop changes no selection.
      if (marked(Tile(m_selectedCell))) return;
      clearAll();
      mark(Tile(m_selectedCell));
      return;
    }
    // A click goes by the release point, not the press point. In mode 0, where moves start no
    // drag, pressing one tile and releasing over another selects the second.
    const Hit hit = HitTest(p);
    if (hit.kind != 1) return;
    InputSrcCell* tile = Tile(hit.position);
    // Tested before the selection code, so switching a preview never changes which input is
    // selected.
    if (Contains(tile->VideoOnIpBox(), QPoint(p.x(), p.y() + m_scrollY))) {
      TogglePreview(hit.position);
      return;
    }
    // Only mode 1 ignores a click on the tile already selected; in mode 0 it runs Choose again.
    if (marked(tile) && m_panelMode == 1) return;
    clearAll();
    mark(Tile(hit.position));
    m_selectedCell = hit.position;
    Choose({zeb::InputPiece::Whole, hit.position, 0}, m_panelMode == 1);
    UpdateSourceKeyLamps();
    return;
  }
  if (m_quarterPressed || m_splitPressed) {
    const bool quarter = m_quarterPressed;
    m_quarterPressed = m_splitPressed = false;
    // Unlike whole tiles, parts are not hit-tested again on release: the piece recorded by the
    // press is used, wherever a click ends.
    const zeb::InputPiece sel = quarter ? m_selectedQuad : m_selectedSplit;
    InputSrcCell* tile = nullptr;
    if (quarter) {
      if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(sel.input)))
        tile = g->quarters[size_t(std::clamp(sel.part, 0, 3))].get();
    } else if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(sel.input))) {
      tile = g->right.get();
    }
    // The tile is looked up anew through its group, and without a group for the input there is
    // nothing to highlight or drop.
    if (!tile) return;
    m_dropPart = {quarter ? zeb::InputPiece::Quarter : zeb::InputPiece::RightPart, sel.input, quarter ? sel.part : 0};
    if (dragged) {
      if (overPanel) return;
      DropOnTarget(m_dropPart);
      if (marked(tile)) return;
    } else if (marked(tile)) {
      return;
    }
    ClearHighlights();
    mark(tile);
    if (!dragged)
      Choose(m_dropPart, m_panelMode == 1);
    // A selected part replaces the whole-tile selection and the other kind of part.
    // ResendSelection relies on the -1 here, because it looks at m_selectedCell first.
    m_selectedCell = -1;
    if (quarter) m_selectedSplit.input = -1;
    else m_selectedQuad.input = -1;
    UpdateSourceKeyLamps();
    return;
  }
  CHostedPage::mouseReleaseEvent(e);
}

// Works in mode 0 only: the second text line opens the rename editor, the picture area asks for a
// BMP file to copy into the input's picture path.
void ZEB_InputSrcDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (m_panelMode != 0 || e->button() != Qt::LeftButton) return;
  const Hit hit = HitTest(p);
  if (hit.kind != 1) return;
  InputSrcCell* tile = Tile(hit.position);
  const QPoint content(p.x(), p.y() + m_scrollY);
  if (Contains(tile->SecondTextBox(), content)) {
    StartRename(hit.position);
    return;
  }
  if (!Contains(tile->PictureArea(), content)) return;
  const QString chosen = zeb::CurrentDialogSeams().chooseBmpFile(this);
  if (chosen.isEmpty()) return;
  const QString target = GetInputImagePath(unsigned(hit.position), QString());
  // QFile::copy does not overwrite, so the old file must go first. The path comparison matters
  // because choosing the picture already in use would otherwise delete the source before it is
  // copied.
  if (!target.isEmpty() && QFileInfo(chosen).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
    QFile::remove(target);
    if (!QFile::copy(chosen, target)) qCInfo(lcFiles) << "input picture not copied:" << chosen;
  }
  ReloadTilePicture(hit.position);
  TellPictureFollowers(hit.position);
}

void ZEB_InputSrcDlg::StartRename(int position) {
  InputSrcCell* tile = Tile(position);
  if (!tile) return;
  // The editor is made on first use and then reused for every tile; only its text, place and
  // m_renameCell change.
  if (!m_renameEdit) {
    m_renameEdit = std::make_unique<CMyEdit>(this);
    zeb::SetKitCtrlId(m_renameEdit.get(), IDC_RENAME_EDIT);
    m_renameEdit->setAlignment(Qt::AlignCenter);
    m_renameEdit->setMaxLength(kMaxNameLength);
    m_renameEdit->setFont(ChildFont());
    m_renameEdit->hide();
  }
  m_renameEdit->setText(tile->GetRemark());
  Rect box = tile->SecondTextBox();
  // The box is in content coordinates but the editor is a child of the dialog, so scrolling is
  // taken off: a box top of 500 with m_scrollY = 300 puts the editor at 200.
  box.Offset(0, -m_scrollY);
  m_renameEdit->setGeometry(box.left, box.top, box.Width(), box.Height() - 3);
  m_renameEdit->show();
  m_renameEdit->setFocus(Qt::OtherFocusReason);
  m_renameEdit->selectAll();
  m_renameCell = position;
}

// Does nothing unless the editor is visible and bound to a cell, so it may be called at any time,
// also twice for one rename.
void ZEB_InputSrcDlg::CommitRename() {
  if (!m_renameEdit || !m_renameEdit->isVisible() || m_renameCell == -1) return;
  InputSrcCell* tile = Tile(m_renameCell);
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!tile || !state) return;
  m_renameEdit->hide();
  // Line ends are removed before the cut, so they do not use up any of the 15 characters.
  QString text = OneLine(m_renameEdit->text()).left(kMaxNameLength);
  // An empty name is replaced rather than stored: both the tile and the file get "Rename". Blanks
  // are not trimmed and count as a name.
  if (text.isEmpty()) text = QStringLiteral("Rename");
  // The tile shows the name before the file path is known; without a project the name is shown but
  // not written.
  ShowTileName(m_renameCell, text);
  const QString file = GetInputNamesFilePath(GetSystemContext().GetCurrentMacText());
  if (file.isEmpty()) {
    qCInfo(lcFiles) << "input name not written: no current project";
    return;
  }
  // One key per input position, counted from 0, so names stay with the position and not with the
  // board type.
  IniWrite(file, QStringLiteral("IPBOARDREMARKENAME"), FormatIndexedKey(QStringLiteral("IPREMARKNAME"), m_renameCell), text);
}

// Loads the tile's picture again after its file was added or removed, handing over the icon that
// matches the input type. An input of a type not listed here keeps its tile unchanged.
void ZEB_InputSrcDlg::ReloadTilePicture(int position) {
  MachineState* state = GetSystemContext().GetCurrentState();
  InputSrcCell* tile = Tile(position);
  if (!state || !tile) return;
  const InputRecord& in = state->inputs[size_t(position)];
  unsigned icon = 0;
  switch (in.IPBOARDTYPE) {
    case kInputTypeVga: icon = kIconVga; break;
    case kInputTypeDvi: icon = kIconDvi; break;
    case kInputTypeHdmi: icon = kIconHdmi; break;
    case kInputTypeSdi: icon = kIconSdi; break;
    case kInputTypeDisplayPort: icon = kIconDp; break;
    case kInputType4K: icon = in.IPBOARD4KPort == 0 ? kIconHdmi : kIconDp; break;
    case kInputTypeLink: icon = kIconDp; break;
    default: return;
  }
  SetTilePicture(tile, position, icon);
  // The rectangle is the same as before; the call lays the cell out again now that its picture has
  // been set.
  tile->LayoutCell(tile->GetCellRect());
  RepaintTile(tile);
  // The right part uses the picture of the whole input, under the same position, so it has to be
  // refreshed along with it.
  if (in.IPBOARDTYPE == kInputTypeDisplayPort)
    if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(position))) {
      SetTilePicture(g->right.get(), position, icon);
      RepaintTile(g->right.get());
    }
  if (in.IPBOARDTYPE == kInputType4K)
    if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(position)))
      for (const auto& q : g->quarters) {
        SetTilePicture(q.get(), position, icon);
        RepaintTile(q.get());
      }
}

// Reports the current selection again through Choose. A whole tile takes precedence; a quarter is
// sent only while its input still has a quad group.
void ZEB_InputSrcDlg::ResendSelection() {
  if (m_selectedCell != -1) {
    Choose({zeb::InputPiece::Whole, m_selectedCell, 0}, m_panelMode == 1);
  } else if (QuadGroup(QuadGroupOf(m_selectedQuad.input))) {
    m_dropPart = m_selectedQuad;
    Choose(m_dropPart, m_panelMode == 1);
  }
}

// Turns a source key into slot, port and part for SelectInputCell. A 4K input is matched by slot
// alone since it answers to four keys; the others need slot and index. The loop does not stop at a
// match, so a later one wins, and without a match all three values stay 0.
void ZEB_InputSrcDlg::SelectInputByKey(int key) {
  CSystemContext& c = GetSystemContext();
  MachineState* state = c.GetCurrentState();
  if (!state || key < zeb::kKeyFirstInput || key > zeb::kKeyLastInput) return;
  const InputSlotIndex entry = c.inputByNumber[key - zeb::kKeyFirstInput];
  int slot = 0, port = 0, part = 0;
  for (const InputRecord& in : state->inputs) {
    if (!in.IsPresent()) continue;
    if (in.IPBOARDTYPE == kInputType4K && in.IPBOARDSLOT == entry.slot) {
      slot = in.IPBOARDSLOT, port = in.IPBOARDINDEX;
      // With the quad key held as well, part 0 selects the whole 4K input, and the quad key's
      // lamps are put out.
      if (c.keys[zeb::kKeyQuad].pressed && c.keys[key].pressed) {
        part = 0;
        c.keys[zeb::kKeyQuad].lampA = c.keys[zeb::kKeyQuad].lampB = 0;
        c.keys[zeb::kKeyQuad].mode = 0;
        c.keys[zeb::kKeyQuad].changed = 1;
      } else {
        // Parts count from 1 here, 0 being the whole input: with inputNumber 4, key kKeyFirstInput
        // + 4 gives part 1 and kKeyFirstInput + 7 gives part 4.
        part = key - in.inputNumber - zeb::kKeyFirstInput + 1;
      }
    } else if (in.IPBOARDSLOT == entry.slot && in.IPBOARDINDEX == entry.index) {
      slot = in.IPBOARDSLOT, port = in.IPBOARDINDEX;
      // The second key of a DisplayPort input gives part 1, its first key part 0.
      part = in.IPBOARDTYPE == kInputTypeDisplayPort ? key - in.inputNumber - zeb::kKeyFirstInput : 0;
    }
  }
  SelectInputCell(slot, port, part);
}

void ZEB_InputSrcDlg::FlashQuadInputKeys(int key) {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (key != zeb::kKeyQuad || !state) return;
  for (const InputRecord& in : state->inputs) {
    if (!in.IsPresent() || in.IPBOARDTYPE != kInputType4K) continue;
    // Four consecutive keys per 4K input: inputNumber 4 covers kKeyFirstInput + 4 to
    // kKeyFirstInput + 7, the same keys that SelectInputByKey maps to parts 1 to 4.
    for (int k = zeb::kKeyFirstInput + in.inputNumber; k <= zeb::kKeyFirstInput + 3 + in.inputNumber; ++k) {
      // keys holds kKeys entries, so a high inputNumber must not index past its end.
      if (k >= CSystemContext::kKeys) {
        qCInfo(lcUi) << "source key lamp ignored: no key" << k;
        continue;
      }
      GetSystemContext().keys[k].mode = 5;
      GetSystemContext().keys[k].changed = 1;
    }
  }
}

// Reads the connector from the input's record, so the caller must have stored the new
// IPBOARD4KPort before. Returns false, with nothing changed or sent, for a bad position, a missing
// state or an input that is not 4K.
bool ZEB_InputSrcDlg::ApplyConnectorChange(int input) {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (input < 0 || input >= kPositions) {
    qCInfo(lcUi) << "connector change ignored: no input position" << input;
    return false;
  }
  if (!state || state->inputs[size_t(input)].IPBOARDTYPE != kInputType4K) return false;
  const InputRecord& in = state->inputs[size_t(input)];
  const unsigned icon = in.IPBOARD4KPort == 0 ? kIconHdmi : kIconDp;
  const QString name = InputTypeName(kInputType4K, in.IPBOARD4KPort);
  static const char* const suffix[4] = {"-A", "-B", "-C", "-D"};
  if (InputSrcCell* tile = Tile(input)) {
    tile->SetTypeIcon(icon);
    tile->SetName(name);
  }
  if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(input)))
    for (int q = 0; q < 4; ++q) {
      g->quarters[size_t(q)]->SetTypeIcon(icon);
      // Quarter 0 gets "-A" and quarter 3 "-D" after the common type name.
      g->quarters[size_t(q)]->SetName(name + QLatin1String(suffix[q]));
      RepaintTile(g->quarters[size_t(q)].get());
    }
  TellLabelFollowers(input);
  std::uint8_t data[32] = {};
  // Only the position is sent; the remaining 31 bytes stay zero.
  data[0] = std::uint8_t(input);
  GetSystemContext().SendCommand(CMD_INPUT_CONNECTOR, data);
  RepaintTile(Tile(input));
  return true;
}
