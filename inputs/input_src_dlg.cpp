// ZEB_InputSrcDlg: the tiles from the machine state, their layout, scrolling,
// painting, the selection and the source-key lamps.
#include "inputs/input_src_dlg.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "core/color.h"
#include "core/log.h"
#include "core/main_window_services.h"
#include "core/panel/panel_keys.h"
#include "core/state/input_labels.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "platform/ui_thread.h"
#include "ui/shell_messages.h"
#include "ui/framed_edit.h"

using zeb::Rect;

namespace {

// Placeholder shown on inputs without a user name. GetInputRemarkName compares with it to report
// such an input as unnamed, so both uses need the same text.
const QString kRename = QStringLiteral("Rename");
const char* const kQuarterSuffix[4] = {"-A", "-B", "-C", "-D"};

QString ResolutionText(const InputRecord& in) {
  return in.HasSignal() ? QStringLiteral("%1 x %2").arg(in.IPBOARDCAPHACTSTD).arg(in.IPBOARDCAPVACTSTD)
                        : QStringLiteral("NO SIGNAL");
}

// Left and right suffixes of a DP input's two tiles by resolution class.
QString DpSuffix(const InputRecord& in, bool right) {
  switch (CSystemContext::GetResolutionClass(in.IPBOARDCAPHACTSTD, in.IPBOARDCAPVACTSTD)) {
    case 1: return right ? QStringLiteral("-RIGHT") : QStringLiteral("-LEFT");
    case 2: return right ? QStringLiteral("-RIGHTTOP") : QStringLiteral("-LEFTTOP");
    default: return {};
  }
}

QString NumberText(const InputRecord& in) {
  // inputNumber counts from 0 and is shown from 1. Links begin at number 36, so subtracting 35
  // turns 36 into LINK 1.
  if (in.IPBOARDTYPE == kInputType4K) return QStringLiteral(" %1   4K").arg(in.inputNumber + 1);
  if (in.IPBOARDTYPE == kInputTypeLink) return QStringLiteral("LINK  ") + QString::number(int(in.inputNumber) - 35);
  return QString::number(in.inputNumber + 1);
}

// The type icon of an input, 0 for the types that keep what they show.
unsigned TypeIcon(const InputRecord& in) {
  switch (in.IPBOARDTYPE) {
    case kInputTypeVga: return ZEB_InputSrcDlg::kIconVga;
    case kInputTypeDvi: return ZEB_InputSrcDlg::kIconDvi;
    case kInputTypeHdmi: return ZEB_InputSrcDlg::kIconHdmi;
    case kInputTypeSdi: return ZEB_InputSrcDlg::kIconSdi;
    case kInputTypeDisplayPort: return ZEB_InputSrcDlg::kIconDp;
    // The icon of a 4K input follows its active connector, port 0 being HDMI.
    case kInputType4K: return in.IPBOARD4KPort == 0 ? ZEB_InputSrcDlg::kIconHdmi : ZEB_InputSrcDlg::kIconDp;
    case kInputTypeLink: return ZEB_InputSrcDlg::kIconDp;
    default: return 0;
  }
}

QString UserName(int position) {
  const QString name = ReadInputName(position);
  return name.isEmpty() ? kRename : name;
}

}  // namespace

ZEB_InputSrcDlg::ZEB_InputSrcDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Inputs")),
      m_tileBrush(zeb::ToQColor(zeb::theme::kEditBack)),
      m_boxBrush(zeb::ToQColor(zeb::theme::kInnerPanel)),
      m_quarterBrush(zeb::ToQColor(zeb::theme::kTitleBar)) {
  setFocusPolicy(Qt::ClickFocus);
  for (int i = 0; i < 2; ++i) {
    CGdipButton& b = m_scrollButtons[size_t(i)];
    b.setParent(this);
    b.SetDlgCtrlID(i == 0 ? IDC_SCROLL_UP : IDC_SCROLL_DOWN);
    // Hidden until RebuildCells has tiles to scroll.
    b.hide();
    connect(&b, &QAbstractButton::clicked, this, [this, i] { OnScrollButton(i == 0 ? IDC_SCROLL_UP : IDC_SCROLL_DOWN); });
  }
}

ZEB_InputSrcDlg::~ZEB_InputSrcDlg() {
  // The name source goes first, since its callback reads the tiles destroyed below. Groups and
  // cells are taken down through DestroyTile so that the preview channels let go of their viewers.
  ClearInputNameSource(this);
  EndDrag();
  ClearGroups();
  for (auto& tile : m_cells) DestroyTile(tile);
}

bool ZEB_InputSrcDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  m_scrollButtons[0].LoadNormalImage(kScrollUpImage);
  m_scrollButtons[1].LoadNormalImage(kScrollDownImage);
  ImageHolder bmp;
  // The pixmap takes its own copy of the picture, so the holder can be freed right after.
  if (LoadImageFromResource(kDragBitmap, "BMP", &bmp) && bmp.image) m_dragBitmap = QPixmap::fromImage(*bmp.image);
  bmp.Free();
  // Saved projects carry the names the cells show: a position without a cell has none.
  SetInputNameSource(this, [this](int input) { return GetInputRemarkName(unsigned(input)); });
  return true;
}

void ZEB_InputSrcDlg::ApplyLanguage() { ApplyDialogLanguage(this, IDD); }

// The area below the title bar with a margin of 4. It can come out empty or negative in a very
// small panel, which LayoutCells checks for.
Rect ZEB_InputSrcDlg::ContentRect() const { return {4, 36, width() - 4, height() - 4}; }

void ZEB_InputSrcDlg::SendToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) { zeb::SendMessage(Owner(), msg, w, l); }

// Null when the panel has no host or when the visible page does not accept inputs; the drag
// methods then do nothing.
zeb::InputDropTarget* ZEB_InputSrcDlg::DropTarget() const {
  return Host() ? Host()->Visible<zeb::InputDropTarget>() : nullptr;
}

void ZEB_InputSrcDlg::DragOverTarget() {
  if (zeb::InputDropTarget* page = DropTarget()) page->InputDraggedOver({m_dropPoint[0], m_dropPoint[1]});
}

void ZEB_InputSrcDlg::DropOnTarget(const zeb::InputPiece& piece) {
  if (zeb::InputDropTarget* page = DropTarget()) page->InputDropped(piece, {m_dropPoint[0], m_dropPoint[1]});
}

// Tells each page that follows the choice, whether visible or not. With put set, the visible drop
// target is also told of a click, so callers that merely move the selection pass false.
void ZEB_InputSrcDlg::Choose(const zeb::InputPiece& piece, bool put) {
  if (piece.kind == zeb::InputPiece::Whole && piece.input == 255) return;  // no input: the page keeps its own
  // Remembered before the host is tested, so the choice is kept even without a host.
  m_chosen = piece;
  if (!Host()) return;
  Host()->ForEach<zeb::InputChoiceTarget>([&](zeb::InputChoiceTarget& page) { page.ShowChosenInput(piece); });
  if (!put) return;
  if (zeb::InputDropTarget* page = Host()->Visible<zeb::InputDropTarget>()) page->InputClicked(piece);
}

void ZEB_InputSrcDlg::TellLabelFollowers(int input) {
  // A zero timer defers the calls until control is back in the event loop, after the current
  // change is complete. With this as context object, the call is dropped if the panel is destroyed
  // first.
  QTimer::singleShot(0, this, [this, input] {
    if (Host()) Host()->ForEach<zeb::InputLabelFollower>([input](zeb::InputLabelFollower& page) { page.InputLabelsChanged(input); });
  });
}

void ZEB_InputSrcDlg::TellPictureFollowers(int input) {
  if (input < 0 || input >= MachineState::kInputs) return;
  QTimer::singleShot(0, this, [this, input] {
    if (Host()) Host()->ForEach<zeb::InputPictureFollower>([input](zeb::InputPictureFollower& page) { page.InputPictureChanged(input); });
  });
}

void ZEB_InputSrcDlg::PostToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) {
  // Posting needs a QObject as receiver; an owner that is not one gets no message.
  if (auto* owner = dynamic_cast<QObject*>(Owner())) zeb::PostMessage(owner, msg, w, l);
}

// Groups sit in slots in the order they were built, not by position, hence the search. The -1 for
// no match is handed straight to QuadGroup by the callers, and a cleared selection with input -1
// matches no group.
int ZEB_InputSrcDlg::QuadGroupOf(int position) const {
  for (int g = 0; g < kGroups; ++g)
    if (m_quadGroups[size_t(g)] && m_quadGroups[size_t(g)]->position == position) return g;
  return -1;
}

int ZEB_InputSrcDlg::SplitGroupOf(int position) const {
  for (int g = 0; g < kGroups; ++g)
    if (m_splitGroups[size_t(g)] && m_splitGroups[size_t(g)]->position == position) return g;
  return -1;
}

int ZEB_InputSrcDlg::TileChannel(int position) const {
  const InputSrcCell* tile = Tile(position);
  MachineState* state = GetSystemContext().GetCurrentState();
  // A tile whose preview is not shown reports -1 even if its input still has a channel mapped.
  if (!tile || !state || !tile->IsPreviewShown()) return -1;
  const InputRecord& in = state->inputs[size_t(position)];
  return GetSystemContext().FindPreviewChannel(in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
}

Rect ZEB_InputSrcDlg::TileOnScreen(int position) const {
  const InputSrcCell* tile = Tile(position);
  if (!tile) return {};
  Rect r = tile->GetCellRect();
  // Cell rectangles are kept in content coordinates, as if nothing were scrolled. Subtracting
  // m_scrollY turns them into panel coordinates.
  r.Offset(0, -m_scrollY);
  return r;
}

// ---- Building the tiles ------------------------------------------------------

void ZEB_InputSrcDlg::DestroyTile(std::unique_ptr<InputSrcCell>& tile) {
  if (!tile) return;
  // The viewer is taken off all channels before the tile is freed; otherwise a channel could go on
  // delivering frames to a destroyed preview.
  if (m_channels)
    for (int c = 0; c < CSystemContext::kPreviewChannels; ++c) m_channels[c].RemoveViewer(tile->GetPreview());
  tile->StopPreview();
  tile.reset();
}

void ZEB_InputSrcDlg::ClearGroups() {
  for (auto& g : m_splitGroups) {
    if (g) DestroyTile(g->right);
    g.reset();
  }
  for (auto& g : m_quadGroups) {
    if (g)
      for (auto& q : g->quarters) DestroyTile(q);
    g.reset();
  }
}

InputSrcCell* ZEB_InputSrcDlg::NewTile(const Rect& p, const QBrush* tileBrush) {
  // The size is provisional, as LayoutCell sets the final rectangle. The caller takes ownership of
  // the returned tile.
  auto* tile = new InputSrcCell(Rect{p.left, p.top, p.left + 352, p.top + 240}, this);
  tile->SetSelectImage(kSelectImage);
  tile->SetBrushes(tileBrush, &m_boxBrush);
  return tile;
}

QString ZEB_InputSrcDlg::PicturePathIfAny(int position) const {
  const QString path = GetInputImagePath(unsigned(position), QString());
  return !path.isEmpty() && QFile::exists(path) ? path : QString();
}

void ZEB_InputSrcDlg::SetTilePicture(InputSrcCell* tile, int position, unsigned icon) {
  // Icon 0 leaves the tile's picture as it is, even if the user has set one. Otherwise the user's
  // picture file wins over the type icon.
  if (!tile || icon == 0) return;
  const QString file = PicturePathIfAny(position);
  if (!file.isEmpty()) tile->SetPictureFile(file);
  else tile->SetTypeIcon(icon);
}

// The parts of an input have no names of their own: the quarters of a 4K input or the right half
// of a DP input get the same text as the main tile.
void ZEB_InputSrcDlg::ShowTileName(int position, const QString& text) {
  InputSrcCell* tile = Tile(position);
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!tile || !state) return;
  tile->SetRemark(text);
  RepaintTile(tile);
  const InputRecord& in = state->inputs[size_t(position)];
  if (in.IPBOARDTYPE == kInputType4K) {
    if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(position)))
      for (const auto& q : g->quarters) {
        q->SetRemark(text);
        RepaintTile(q.get());
      }
  } else if (in.IPBOARDTYPE == kInputTypeDisplayPort) {
    if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(position))) {
      g->right->SetRemark(text);
      RepaintTile(g->right.get());
    }
  }
}

void ZEB_InputSrcDlg::ShowProjectNamesAndPictures() {
  for (int i = 0; i < kPositions; ++i) {
    if (!Tile(i)) continue;
    ShowTileName(i, UserName(i));
    ReloadTilePicture(i);
  }
}

// Brings the tiles in line with the machine state. Main tiles are reused while their input is
// present, but part groups are thrown away and built anew. The positions given here are temporary;
// LayoutCells places everything at the end.
void ZEB_InputSrcDlg::RebuildCells() {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!state) return;
  const Rect R = ContentRect();
  Rect P{R.left, R.top, R.left + 330, R.top + kTileHeight};
  // The group slots are refilled from index 0, so the old groups must be gone first.
  ClearGroups();
  int quads = 0, splits = 0;
  for (int i = 0; i < kPositions; ++i) {
    auto& tile = m_cells[size_t(i)];
    const InputRecord& in = state->inputs[size_t(i)];
    if (!in.IsPresent()) {
      DestroyTile(tile);
      continue;
    }
    if (!tile) {
      tile.reset(NewTile(P, &m_tileBrush));
      tile->SetDeleteMarkImage(kDeleteMarkImage);
    }
    // Old marks are wiped from each reused tile; the only mark set in this loop is the one on
    // position 0.
    tile->SetFlags(tile->GetFlags() & ~InputSrcCell::kSelected);
    const QString resolution = ResolutionText(in);
    const unsigned icon = TypeIcon(in);
    SetTilePicture(tile.get(), i, icon);
    const QString typeName = InputTypeName(in.IPBOARDTYPE, in.IPBOARD4KPort);
    const QString name = UserName(i);
    if (in.IPBOARDTYPE == kInputTypeDisplayPort) {
      tile->SetName(typeName + DpSuffix(in, false));
      tile->SetRemark(name);
      // There are kGroups slots. A further DP input still gets its main tile, but no tile for the
      // right part.
      if (splits < kGroups) {
        auto group = std::make_unique<InputSplitGroup>();
        group->position = std::uint8_t(i);
        group->right.reset(NewTile(P, &m_tileBrush));
        InputSrcCell* r = group->right.get();
        SetTilePicture(r, i, kIconDp);
        r->ShowDeleteMark(m_panelMode == 0);
        r->SetName(typeName + DpSuffix(in, true));
        r->SetRemark(name);
        // A part carries its own input number, counted from 0 like the main one, so 1 is added for
        // display.
        r->SetNumberText(QString::number(in.dpParts[1].dpPartNumber + 1));
        r->SetSignalText(resolution);
        r->LayoutCell(P);
        m_splitGroups[size_t(splits++)] = std::move(group);
      }
    } else if (in.IPBOARDTYPE == kInputType4K && quads < kGroups) {
      // A 4K input gets four more tiles, one for each pre-crop window, which differ from the main
      // tile in brush, name suffix and number.
      auto group = std::make_unique<InputQuadGroup>();
      group->position = std::uint8_t(i);
      for (int q = 0; q < 4; ++q) {
        group->quarters[size_t(q)].reset(NewTile(P, &m_quarterBrush));
        InputSrcCell* t = group->quarters[size_t(q)].get();
        SetTilePicture(t, i, icon);
        t->ShowDeleteMark(m_panelMode == 0);
        t->SetName(typeName + QLatin1String(kQuarterSuffix[q]));
        t->SetRemark(name);
        t->SetNumberText(QString::number(in.preCrop[q].partNumber + 1));
        t->SetSignalText(resolution);
        t->LayoutCell(P);
      }
      m_quadGroups[size_t(quads++)] = std::move(group);
    }
    tile->ShowDeleteMark(m_panelMode == 0);
    // DP inputs were named above with their left suffix, which this plain type name would
    // overwrite.
    if (in.IPBOARDTYPE != kInputTypeDisplayPort) {
      tile->SetName(typeName);
      tile->SetRemark(name);
    }
    tile->SetNumberText(NumberText(in));
    tile->SetSignalText(resolution);
    tile->LayoutCell(P);
    // Input 0 becomes the selected cell if it is present; otherwise m_selectedCell keeps its
    // value, and the last line checks that it still has a tile.
    if (i == 0) {
      tile->SetFlags(tile->GetFlags() | InputSrcCell::kSelected);
      m_selectedCell = 0;
    }
    P.top = P.bottom + 10;
    P.bottom = P.top + kTileHeight;
  }
  UpdateSourceKeyLamps();
  for (CGdipButton& b : m_scrollButtons) b.show();
  // Needs the finished tiles and groups, as it gives them their final places and scrolls to the
  // selection.
  LayoutCells();
  if (Tile(m_selectedCell)) Choose({zeb::InputPiece::Whole, m_selectedCell, 0}, false);
}

void ZEB_InputSrcDlg::OnInputSignalChanged(unsigned position) {
  // OnDeviceEvent casts a signed value to unsigned, so a negative position becomes a huge number
  // and this one test refuses it as well.
  if (position >= unsigned(kPositions)) {
    qCInfo(lcUi) << "input change ignored: no input position" << position;
    return;
  }
  MachineState* state = GetSystemContext().GetCurrentState();
  InputSrcCell* tile = Tile(int(position));
  if (!state || !tile) return;
  zeb::AssertUiThread();
  const InputRecord& in = state->inputs[position];
  const QString r = ResolutionText(in);
  // Previews follow the signal (live previews).
  const int key = in.IPBOARDSLOT | in.IPBOARDINDEX << 8;
  CSystemContext& c = GetSystemContext();
  if (in.HasSignal()) {
    // A channel already mapped to this input is reused before a free one is taken. If none is left
    // the input goes without a preview, but its texts and lamps are still updated.
    int channel = c.FindPreviewChannel(in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
    if (channel < 0) channel = c.FindFreePreviewChannel();
    if (channel >= 0) {
      c.WriteEthEntry(channel, true, in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
      if (m_channels) {
        tile->StartPreview();
        // A channel that is already running is resumed instead of started a second time.
        if (m_channels[channel].IsRunning()) m_channels[channel].Resume();
        else m_channels[channel].Start();
        m_channels[channel].AddViewer(tile->GetPreview(), VIEWER_STATIC);
        tile->SetVideoOnIp(true);
        // The key packs the slot in the low byte and the index above it: slot 3 with index 1 gives
        // 3 + 256 = 259.
        TellPreviewSwitched(key);
        StartPartPreviews(int(position), channel, key, true);
      }
      // Queued so that the layout runs after this handler has finished with the tiles and their
      // texts.
      QMetaObject::invokeMethod(this, [this] { LayoutCells(); }, Qt::QueuedConnection);
    }
  } else {
    const int channel = c.FindPreviewChannel(in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
    if (channel >= 0) {
      c.WriteEthEntry(channel, false, in.IPBOARDSLOT, in.IPBOARDINDEX, 0);
      if (m_channels) {
        // The main tile and its parts leave the channel before it is paused, the reverse of the
        // order used when the signal appears.
        DetachTile(tile, channel);
        TellPreviewSwitched(key);
        StopPartPreviews(int(position), channel);
        m_channels[channel].Pause();
        QMetaObject::invokeMethod(this, [this] { LayoutCells(); }, Qt::QueuedConnection);
      }
    }
  }
  if (in.IPBOARDTYPE == kInputType4K) {
    if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(int(position))))
      for (const auto& q : g->quarters) {
        q->SetSignalText(r);
        RepaintTile(q.get());
      }
  } else if (in.IPBOARDTYPE == kInputTypeDisplayPort) {
    const QString typeName = InputTypeName(in.IPBOARDTYPE, in.IPBOARD4KPort);
    // The suffix depends on the resolution class, which can change with the signal, so both halves
    // are named again.
    tile->SetName(typeName + DpSuffix(in, false));
    if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(int(position)))) {
      g->right->SetSignalText(r);
      g->right->SetName(typeName + DpSuffix(in, true));
      RepaintTile(g->right.get());
    }
    QMetaObject::invokeMethod(this, [this] { LayoutCells(); }, Qt::QueuedConnection);
  }
  tile->SetSignalText(r);
  RepaintTile(tile);
  UpdateSourceKeyLamps();
}

QString ZEB_InputSrcDlg::GetInputRemarkName(unsigned position) const {
  const InputSrcCell* tile = position < unsigned(kPositions) ? Tile(int(position)) : nullptr;
  // The placeholder counts as no name; otherwise it would be saved in projects as if the user had
  // typed it.
  if (!tile || tile->GetRemark() == kRename) return {};
  return tile->GetRemark();
}

void ZEB_InputSrcDlg::SetPanelMode(int mode) {
  m_panelMode = mode;
  // Modes 0 and 1 switch the delete marks on and off; other modes are stored but leave the marks
  // alone. Tiles are not moved here: LayoutCells reads the new mode on its next run.
  if (mode != 0 && mode != 1) return;
  auto mark = [mode](InputSrcCell* t) {
    if (t) t->ShowDeleteMark(mode == 0);
  };
  for (auto& t : m_cells) mark(t.get());
  for (auto& g : m_quadGroups)
    if (g)
      for (auto& q : g->quarters) mark(q.get());
  for (auto& g : m_splitGroups)
    if (g) mark(g->right.get());
}

void ZEB_InputSrcDlg::SetPreviewSnapshot(bool on) {
  constexpr int kSnapshotChannel = 8;
  if (!m_channels) {
    qCInfo(lcUi, "preview snapshot not armed: no previews attached");
    return;
  }
  m_channels[kSnapshotChannel].SetSnapshot(on);
}

// ---- Layout and scrolling ----------------------------------------------------

void ZEB_InputSrcDlg::BandTest(InputSrcCell* tile) {
  if (!tile) return;
  // The test mixes content and panel coordinates. With m_visibleBottom 516 and m_scrollY 250, a
  // tile from 286 to 526 is in the band: 526 is not above 766, and its top on the panel is 36, at
  // least 32.
  const Rect& r = tile->GetCellRect();
  // A native child window is not clipped by the band the panel paints: it is
  // shown only while its whole tile lies inside the band.
  const bool inBand = r.bottom <= m_visibleBottom + m_scrollY && r.top - m_scrollY >= 32;
  tile->ShowPreview(tile->IsPreviewShown() && inBand);
  tile->MovePreview(0, m_scrollY);
}

void ZEB_InputSrcDlg::PlaceTile(InputSrcCell* tile, const Rect& r) {
  if (!tile) return;
  tile->LayoutCell(r);
  BandTest(tile);
}

// Mode 0 lays the tiles out as a grid of four columns; other modes use one column. Both set the
// row gap, the bottom of the visible band and the content height, which scrolling depends on, and
// then scroll to the selection.
void ZEB_InputSrcDlg::LayoutCells() {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!state) return;
  const Rect R = ContentRect();
  const int W = R.Width(), H = R.Height();
  if (H <= 0 || W <= 0) return;  // nothing to lay out in a panel without room
  const auto typeOf = [state](int i) { return state->inputs[size_t(i)].IPBOARDTYPE; };
  if (m_panelMode == 0) {
    const int cw = (W - 4) / 4;
    // The four quarters share the width of the three columns beside their main tile. With W =
    // 1204, cw is 300 and qw is 225, and 300 + 4 * 225 fills the 1200 exactly.
    const int qw = (W - 4 - cw) / 4;
    m_rows = unsigned(std::max(1, H / kTileHeight));
    // The height left over is spread between the rows. If tiles were 240 high and H were 800,
    // three rows would fit and the gap would be 80 / 3 = 26.
    m_rowGap = unsigned((H - int(m_rows) * kTileHeight) / int(m_rows));
    // The band ends one row before the last that fits; the scroll buttons stand in the space below
    // it.
    m_visibleBottom = R.top + (int(m_rows) - 1) * kTileHeight + (int(m_rows) - 1) * int(m_rowGap);
    if (m_scrollY > m_visibleBottom / 2) m_scrollY = 0;
    Rect A{R.left, R.top, R.left + cw, R.top + kTileHeight};
    // Counts the extra columns taken by part tiles, so that i + e + 1 is a column count. With a DP
    // input at position 0, e is 1, and position 2 ends the first row since 2 + 1 + 1 = 4.
    int e = 0;
    bool newRow = true;
    const auto nextRow = [&] {
      const int top = A.bottom + int(m_rowGap);
      A = {R.left, top, R.left + cw, top + kTileHeight};
      newRow = true;
    };
    const auto right = [&] {
      A.left = A.right;
      A.right = A.left + cw;
      newRow = false;
    };
    for (int i = 0; i < kPositions; ++i) {
      InputSrcCell* tile = Tile(i);
      if (!tile) continue;
      PlaceTile(tile, A);
      right();
      if (typeOf(i) == kInputType4K) {
        if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(i))) {
          // Quarters that would run past the panel's right edge start on the next row.
          if (A.left + 4 * qw > R.right) nextRow();
          for (int q = 0; q < 4; ++q)
            PlaceTile(g->quarters[size_t(q)].get(),
                      Rect{A.left + q * qw, A.top, A.left + (q + 1) * qw, A.top + kTileHeight});
        }
        nextRow();
        // A 4K input with its quarters uses up a whole row: its own column plus three.
        e += 3;
        continue;
      }
      if (typeOf(i) == kInputTypeDisplayPort) {
        if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(i))) {
          PlaceTile(g->right.get(), A);
          right();
          e += 1;
        }
      }
      if ((i + e + 1) % 4 == 0) nextRow();
    }
    // If a row has just been opened it is still empty, and the content ends at its top. Otherwise
    // the partly filled row counts too.
    m_contentBottom = newRow ? A.top : A.bottom + int(m_rowGap);
  } else {
    Rect S{R.left, R.top, R.left + W - 8, R.top + kTileHeight};
    // Quarters are slightly narrower than the main tile and centred under it: for W = 308 they are
    // 294 wide, inset by 3 on each side.
    const int qw = (W - 8) * 49 / 50;
    const int qLeft = R.left + (W - 8) / 2 - qw / 2;
    m_rowGap = 10;
    m_rows = unsigned(std::clamp(H / kTileHeight, 1, 9));
    m_visibleBottom = R.top + (int(m_rows) - 1) * kTileHeight + (int(m_rows) - 1) * 10;
    const auto down = [](Rect& r, int top) {
      r.bottom = top + kTileHeight;
      r.top = top;
    };
    // Inputs with a signal come first, those without follow, each group in order of position.
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < kPositions; ++i) {
        InputSrcCell* tile = Tile(i);
        if (!tile || state->inputs[size_t(i)].HasSignal() != (pass == 0)) continue;
        PlaceTile(tile, S);
        if (typeOf(i) == kInputType4K) {
          Rect Q{qLeft, 0, qLeft + qw, 0};
          down(Q, S.bottom + 10);
          if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(i)))
            for (const auto& q : g->quarters) {
              PlaceTile(q.get(), Q);
              down(Q, Q.bottom + 10);
            }
          // The next tile continues below the last quarter, where Q already points.
          down(S, Q.top);
        } else {
          down(S, S.bottom + 10);
          if (typeOf(i) == kInputTypeDisplayPort)
            if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(i))) {
              PlaceTile(g->right.get(), S);
              down(S, S.bottom + 10);
            }
        }
      }
    m_contentBottom = S.top;
  }
  // Uses the rectangles and band limits set above, so it cannot run earlier. The preview windows
  // come after it because their places depend on the new m_scrollY.
  ScrollToCell(m_selectedCell, m_selectedQuad);
  UpdatePreviewWindows();
  // The 64-pixel buttons are centred at one quarter and three quarters of the width, just below
  // the band.
  m_scrollButtons[0].setGeometry(R.left + W / 4 - 32, m_visibleBottom + 10, 64, 64);
  m_scrollButtons[1].setGeometry(R.left + W / 2 + W / 4 - 32, m_visibleBottom + 10, 64, 64);
  update();
}

// Moves by dy within 0 and the scroll limit. Nothing is redrawn if the limit swallowed the whole
// step.
void ZEB_InputSrcDlg::ScrollBy(int dy) {
  const int before = m_scrollY;
  m_scrollY = std::clamp(m_scrollY + dy, 0, ScrollLimit());
  if (m_scrollY != before) UpdatePreviewWindows();
}

void ZEB_InputSrcDlg::OnScrollButton(int id) {
  if (id == IDC_SCROLL_DOWN) {
    // Leaving at the end of the range avoids a needless repaint.
    if (m_scrollY == ScrollLimit()) return;
    m_scrollY = std::max(0, std::min(m_scrollY + PageHeight(), ScrollLimit()));
  } else if (id == IDC_SCROLL_UP) {
    if (m_scrollY == 0) return;
    m_scrollY = std::max(0, m_scrollY - PageHeight());
  } else {
    return;
  }
  UpdatePreviewWindows();
}

// Sets m_scrollY to the start of the page that holds the tile, without repainting; callers follow
// up with UpdatePreviewWindows. Position -1 means that just the part counts, while a position
// without a tile leaves the scroll as it is.
void ZEB_InputSrcDlg::ScrollToCell(int position, const zeb::InputPiece& piece) {
  MachineState* state = GetSystemContext().GetCurrentState();
  const int page = PageHeight();
  int n = 0;
  if (position != -1) {
    const InputSrcCell* tile = Tile(position);
    if (!tile) return;
    // Whole pages are used, not the exact top: with a page of 500, a tile at 786 is on page 1 and
    // the scroll becomes 500, unless the limit is lower.
    if (page > 0) n = tile->GetCellRect().top / page;
  }
  // A part can lie on another page than its main tile, so if one is given its page replaces the
  // one found above.
  if (piece.input != -1 && page > 0 && state) {
    if (piece.kind == zeb::InputPiece::Quarter) {
      const InputQuadGroup* g = QuadGroup(QuadGroupOf(piece.input));
      if (g && state->inputs[g->position].IPBOARDTYPE == kInputType4K && piece.part >= 0 && piece.part < 4)
        n = g->quarters[size_t(piece.part)]->GetCellRect().top / page;
    } else if (piece.kind == zeb::InputPiece::RightPart) {
      const InputSplitGroup* g = SplitGroup(SplitGroupOf(piece.input));
      if (g && state->inputs[g->position].IPBOARDTYPE == kInputTypeDisplayPort) n = g->right->GetCellRect().top / page;
    }
  }
  m_scrollY = page > 0 ? std::max(0, std::min(n * page, ScrollLimit())) : 0;
}

// To be called after each change of m_scrollY: preview windows do not move with the painted
// content, so each must be shown, hidden and shifted by itself before the repaint.
void ZEB_InputSrcDlg::UpdatePreviewWindows() {
  for (auto& t : m_cells) BandTest(t.get());
  for (auto& g : m_quadGroups)
    if (g)
      for (auto& q : g->quarters) BandTest(q.get());
  for (auto& g : m_splitGroups)
    if (g) BandTest(g->right.get());
  update(QRect(4, 36, width() - 8, height() - 36));
}

void ZEB_InputSrcDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  LayoutCells();
}

void ZEB_InputSrcDlg::wheelEvent(QWheelEvent* e) {
  // One wheel notch is 120 units and moves by one row. Turning up gives a positive delta, hence
  // the minus sign.
  const int steps = e->angleDelta().y() / 120;
  if (steps != 0) ScrollBy(-steps * (kTileHeight + int(m_rowGap)));
  e->accept();
}

void ZEB_InputSrcDlg::keyPressEvent(QKeyEvent* e) {
  const int pitch = kTileHeight + int(m_rowGap);
  switch (e->key()) {
    case Qt::Key_Down: ScrollBy(pitch); break;
    case Qt::Key_Up: ScrollBy(-pitch); break;
    case Qt::Key_PageDown: OnScrollButton(IDC_SCROLL_DOWN); break;
    case Qt::Key_PageUp: OnScrollButton(IDC_SCROLL_UP); break;
    // ScrollBy takes a distance, so going to the start means moving back by the whole present
    // offset; End adds what is left to the limit.
    case Qt::Key_Home: ScrollBy(-m_scrollY); break;
    case Qt::Key_End: ScrollBy(ScrollLimit() - m_scrollY); break;
    // Returns before accept(), leaving it to the base class whether the key is passed on.
    default: CHostedPage::keyPressEvent(e); return;
  }
  e->accept();
}

// ---- Painting ------------------------------------------------------------------

void ZEB_InputSrcDlg::RepaintTile(const InputSrcCell* tile) {
  if (!tile) return;
  Rect r = tile->GetCellRect();
  r.Offset(0, -m_scrollY);
  update(QRect(r.left, r.top, r.Width() + 4, r.Height()));
}

void ZEB_InputSrcDlg::RepaintBand() { update(QRect(4, 36, width() - 8, m_visibleBottom - 36)); }

void ZEB_InputSrcDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[156].isEmpty() ? windowTitle() : g_uiTexts[156], 1);
  FillBackground(&p, true);
  if (!GetSystemContext().GetCurrentState()) return;
  p.save();
  // The clip is set before the translation, so the band stays fixed on the panel while the tiles
  // slide beneath it.
  p.setClipRect(QRect(4, 36, width() - 8, std::max(0, m_visibleBottom - 36)));
  p.translate(0, -m_scrollY);
  for (auto& t : m_cells)
    if (t) t->DrawCell(&p);
  for (auto& g : m_quadGroups)
    if (g)
      for (auto& q : g->quarters) q->DrawCell(&p);
  for (auto& g : m_splitGroups)
    if (g) g->right->DrawCell(&p);
  p.restore();
}

// ---- Selection -----------------------------------------------------------------

void ZEB_InputSrcDlg::SelectInputCell(int slot, int port, int sub) {
  MachineState* state = GetSystemContext().GetCurrentState();
  if (!state) return;
  // Scans for the input at slot and port. Sub 0 asks for the whole input, 1 to 4 for a quarter of
  // a 4K input, and non-zero for the right part of a DP input; parts are stored from 0, hence sub
  // - 1.
  bool whole = false;
  for (int i = 0; i < kPositions; ++i) {
    if (!Tile(i)) continue;
    const InputRecord& in = state->inputs[size_t(i)];
    if (in.IPBOARDSLOT != slot || in.IPBOARDINDEX != port) continue;
    if (in.IPBOARDTYPE == kInputType4K && sub != 0) {
      if (QuadGroupOf(i) < 0 || sub < 1 || sub > 4) continue;
      m_selectedQuad = {zeb::InputPiece::Quarter, i, sub - 1};
      // Cell, quarter and right part exclude one another: choosing one sets the other two to -1,
      // which the marking below and the lamps rely on.
      m_selectedSplit.input = -1;
      m_selectedCell = -1;
      m_dropPart = {zeb::InputPiece::Quarter, i, sub - 1};
      Choose(m_dropPart, false);
    } else if (in.IPBOARDTYPE == kInputTypeDisplayPort && sub != 0) {
      if (SplitGroupOf(i) < 0) continue;
      m_selectedSplit = {zeb::InputPiece::RightPart, i, sub - 1};
      m_selectedQuad.input = -1;
      m_selectedCell = -1;
      m_dropPart = {zeb::InputPiece::RightPart, i, sub - 1};
      Choose(m_dropPart, false);
    } else {
      // The input is already selected: pages are not told again, but the lamps are refreshed and
      // the tile is scrolled back into view.
      if (m_selectedCell == i) {
        UpdateSourceKeyLamps();
        ScrollToCell(i, {});
        UpdatePreviewWindows();
        return;
      }
      m_selectedCell = i;
      m_selectedQuad.input = -1;
      m_selectedSplit.input = -1;
      Choose({zeb::InputPiece::Whole, i, 0}, false);
      whole = true;
      break;
    }
  }
  const auto clear = [this](InputSrcCell* t) {
    if (t && (t->GetFlags() & InputSrcCell::kSelected)) {
      t->SetFlags(t->GetFlags() & ~InputSrcCell::kSelected);
      RepaintTile(t);
    }
  };
  const auto mark = [this](InputSrcCell* t) {
    if (!t) return;
    t->SetFlags(t->GetFlags() | InputSrcCell::kSelected);
    RepaintTile(t);
  };
  const auto clearParts = [&] {
    for (auto& g : m_quadGroups)
      if (g)
        for (auto& q : g->quarters) clear(q.get());
    for (auto& g : m_splitGroups)
      if (g) clear(g->right.get());
  };
  // Moves the highlight to match the selection. If no input matched, the part branches still run
  // and mark the part that was selected before.
  if (whole && Tile(m_selectedCell)) {
    for (int i = 0; i < kPositions; ++i)
      if (i != m_selectedCell && Tile(i) && (Tile(i)->GetFlags() & InputSrcCell::kSelected)) {
        clear(Tile(i));
        // One other main tile at most carries the mark, so the loop can stop here.
        break;
      }
    clearParts();
    mark(Tile(m_selectedCell));
    ScrollToCell(m_selectedCell, {});
    UpdatePreviewWindows();
  } else if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(m_selectedQuad.input))) {
    for (auto& t : m_cells) clear(t.get());
    clearParts();
    mark(g->quarters[size_t(std::clamp(m_selectedQuad.part, 0, 3))].get());
    // Position -1 skips the main tile, so the scroll goes by the part alone.
    ScrollToCell(-1, m_selectedQuad);
    UpdatePreviewWindows();
    RepaintBand();
  } else if (const InputSplitGroup* s = SplitGroup(SplitGroupOf(m_selectedSplit.input))) {
    for (auto& t : m_cells) clear(t.get());
    clearParts();
    mark(s->right.get());
    ScrollToCell(-1, m_selectedSplit);
    UpdatePreviewWindows();
    RepaintBand();
  }
  UpdateSourceKeyLamps();
}

// Removes the marks alone; the variables that hold the selection keep their values.
void ZEB_InputSrcDlg::ClearHighlights() {
  const auto clear = [this](InputSrcCell* t) {
    if (t && (t->GetFlags() & InputSrcCell::kSelected)) {
      t->SetFlags(t->GetFlags() & ~InputSrcCell::kSelected);
      RepaintTile(t);
    }
  };
  for (auto& t : m_cells) clear(t.get());
  for (auto& g : m_quadGroups)
    if (g)
      for (auto& q : g->quarters) clear(q.get());
  for (auto& g : m_splitGroups)
    if (g) clear(g->right.get());
}

// ---- Source-key lamps ----------------------------------------------------------

void ZEB_InputSrcDlg::SetKeyLamp(int key, bool signal, std::uint8_t value) {
  if (key < 0 || key >= CSystemContext::kKeys) {
    qCInfo(lcUi) << "source key lamp ignored: no key" << key;
    return;
  }
  KeyRecord& k = GetSystemContext().keys[key];
  // The value goes to lampB with a signal and to lampA without, and the other lamp is put out.
  // Value 0 darkens both.
  k.lampB = signal ? value : 0;
  k.lampA = signal ? 0 : value;
  k.mode = 0;
  k.changed = 1;
}

// Sets the lamps in layers: each input key is first cleared, then gets 1 if its input is present,
// and finally the selected one is raised to 2. The later steps overwrite the earlier, so their
// order matters.
void ZEB_InputSrcDlg::UpdateSourceKeyLamps() {
  CSystemContext& c = GetSystemContext();
  MachineState* state = c.GetCurrentState();
  if (!state || c.GetMainPreviewBlock() == -1) return;
  for (int key = zeb::kKeyFirstInput; key <= zeb::kKeyLastInput; ++key) {
    SetKeyLamp(key, true, 0);
    // inputByNumber links a key to a slot and index; the key is lit only if a present input has
    // the same pair.
    const InputSlotIndex& entry = c.inputByNumber[key - zeb::kKeyFirstInput];
    for (const InputRecord& in : state->inputs)
      if (in.IsPresent() && in.IPBOARDSLOT == entry.slot && in.IPBOARDINDEX == entry.index)
        SetKeyLamp(key, in.HasSignal(), 1);
  }
  if (Tile(m_selectedCell)) {
    const InputRecord& in = state->inputs[size_t(m_selectedCell)];
    SetKeyLamp(zeb::kKeyFirstInput + in.inputNumber, in.HasSignal(), 2);
    SetKeyLamp(zeb::kKeyQuad, true, in.IPBOARDTYPE == kInputType4K ? 1 : 0);
  }
  if (const InputQuadGroup* g = QuadGroup(QuadGroupOf(m_selectedQuad.input))) {
    const InputRecord& in = state->inputs[g->position];
    // A quarter has a number of its own, so the lamp of that number is lit and not the one of its
    // main input. The quad key goes dark while a part is selected.
    SetKeyLamp(zeb::kKeyFirstInput + in.preCrop[size_t(std::clamp(m_selectedQuad.part, 0, 3))].partNumber, in.HasSignal(), 2);
    SetKeyLamp(zeb::kKeyQuad, true, 0);
  }
  if (const InputSplitGroup* g = SplitGroup(SplitGroupOf(m_selectedSplit.input))) {
    const InputRecord& in = state->inputs[g->position];
    // The right part of a DP input uses the key after its main one: input number 4 lights the key
    // at offset 5.
    SetKeyLamp(zeb::kKeyFirstInput + 1 + in.inputNumber, in.HasSignal(), 2);
    SetKeyLamp(zeb::kKeyQuad, true, 0);
  }
  // Sent once when all key records are final, so the keyboard refreshes a single time.
  SendToParent(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

// ---- Messages and device events ---------------------------------------------

zeb::LRESULT ZEB_InputSrcDlg::HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) {
  switch (msg) {
    case UM_EDIT_FINISH:
      // Code 13 is Enter and commits the new name, as does 512.
      if (w == 13 || w == 512) {
        CommitRename();
        return 1;
      }
      // Escape hides the edit and repaints the tile; the name stays as it was.
      if (w == 27) {
        if (m_renameEdit) m_renameEdit->hide();
        if (InputSrcCell* t = Tile(m_renameCell)) RepaintTile(t);
        return 1;
      }
      return 0;
    default: return CHostedPage::HandleMessage(msg, w, l);
  }
}

void ZEB_InputSrcDlg::OnDeviceEvent(int id, int value) {
  switch (id) {
    case EVT_INPUT: RebuildCells(); break;
    case EVT_INPUT_CHANGED: OnInputSignalChanged(unsigned(value)); break;
    // Any value other than 1 detaches the previews by passing null.
    case EVT_PREVIEW_STATE: AttachPreviews(value == 1 ? GetSystemContext().GetPreviewChannels() : nullptr); break;
    case EVT_ETH_ENTRY:
      // The map arrives entry by entry: the tiles follow it once, after the burst.
      if (m_channels && !m_reattachPending) {
        // The flag lets the first entry start the timer and makes later ones wait for it, so
        // entries arriving within 100 ms cause one reattach. It is cleared before attaching so
        // that new entries can start another round.
        m_reattachPending = true;
        QTimer::singleShot(100, this, [this] {
          m_reattachPending = false;
          // Checked again because the previews may have been detached during the wait.
          if (m_channels) AttachPreviews(m_channels);
        });
      }
      break;
    default: break;
  }
}
