/*
 * Shows numbered layer templates as tiles and moves them between the machine's files and the pages
 * that own the layers. Tiles keep content coordinates; a scroll offset per kind, set from that
 * kind's page number, turns them into window coordinates for painting, hit testing and renaming.
 * Save asks another page for a capture, whose answer fills tiles from the marked one on and is
 * written through WriteTemplate. Load and double click raise the busy state and start a timer,
 * after which ApplySelectedTemplate hands the tile over and ends the busy state. MarkedIndex,
 * WriteTemplate and OnPageButton read shownKind_, so it must be set before they run.
 */
#include "layers/layer_temp_dlg.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "core/color.h"
#include "link/link.h"
#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "layers/layer_template_files.h"
#include "ui/shell_messages.h"
#include "ui/dialog_seams.h"
#include "ui/image_utils.h"

namespace {


// An empty MAC text gives an empty name, which LayoutPage replaces with the tile's number. Kinds
// other than position and zoom are read as colour key.
QString NameOf(int kind, int index, const QString& mac) {
  if (mac.isEmpty()) return QString();
  switch (kind) {
    case TEMPLATE_POSITION: return ReadLayerTemplateName(index, mac);
    case TEMPLATE_ZOOM: return ReadLayerZoomTemplateName(index, mac);
    default: return ReadLayerColorKeyTemplateName(index, mac);
  }
}

}  // namespace

ZEB_LayerTempDlg::ZEB_LayerTempDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("LAYER TEMPLATE")), timers_(this, [this](unsigned id) { OnTimer(id); }) {
  // Qt does not erase the background of a widget with this attribute, so paintEvent has to cover
  // the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (int k = 0; k < kTemplateKinds; ++k) {
    tiles_[k].resize(kTemplatesPerKind);
    for (int n = 0; n < kTemplatesPerKind; ++n) {
      LayerTempCell& t = tiles_[k][n];
      t.SetTileStyle(k == TEMPLATE_COLOR_KEY ? LayerTempCell::TILE_STYLE_KEYER : LayerTempCell::TILE_STYLE_RECTS);
      t.SetNumberText(QString::number(n + 1));
      t.SetName(QString::number(n + 1));
      t.SetFlag(LayerTempCell::TILE_HIDDEN, k != shownKind_);
    }
    // Each kind has its own mark, and it starts on tile 0 to agree with selectedIndex_ = 0.
    tiles_[k][0].SetFlag(LayerTempCell::TILE_SELECTED, true);
  }
  // One selection frame serves every tile.
  QImage* frame = nullptr;
  // The image is copied into the member, so the loaded one can be deleted at once. After a failed
  // load selectImage_ stays a null QImage, and deleting a null pointer does nothing.
  if (CreateImageFromResource(211, "PNG", &frame) && frame) selectImage_ = *frame;
  delete frame;
  positionLabel_ = new QLabel(QStringLiteral("Position"), this);
  sizeLabel_ = new QLabel(QStringLiteral("Size"), this);
  zeb::SetKitCtrlId(positionLabel_, 1367);
  zeb::SetKitCtrlId(sizeLabel_, 1368);
  for (QLabel* l : {positionLabel_, sizeLabel_}) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
    l->setPalette(pal);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  CreateButtons();
}

ZEB_LayerTempDlg::~ZEB_LayerTempDlg() = default;

void ZEB_LayerTempDlg::CreateButtons() {
  for (int k = 0; k < 3; ++k) {
    CGdipButton& b = kindTabs_[k];
    // The three tab IDs run from 47792 to 47794 and the first page button has 47795, so a fourth
    // tab would collide with it.
    b.Create(QString(), {}, this, IDC_TEMPLATE_KIND_FIRST + k);
    b.LoadNormalImage(169);
    b.LoadCheckedImage(170);
    b.SetRadioMode(true);
    b.SetChecked(k == shownKind_ ? 1 : 0);
    b.SetTextColor(k == shownKind_ ? zeb::theme::kOrange : zeb::theme::kLightText);
    connect(&b, &QAbstractButton::clicked, this, [this, k] { OnKindTab(k); });
  }
  for (int p = 0; p < kPages; ++p) {
    CGdipButton& b = pageButtons_[p];
    b.Create(QString(), {}, this, IDC_TEMPLATE_PAGE_FIRST + p);
    b.LoadNormalImage(169);
    b.LoadCheckedImage(170);
    b.SetRadioMode(true);
    b.SetChecked(p == pageOfKind_[shownKind_] ? 1 : 0);
    b.SetTextColor(p == pageOfKind_[shownKind_] ? zeb::theme::kOrange : zeb::theme::kLightText);
    connect(&b, &QAbstractButton::clicked, this, [this, p] { OnPageButton(p); });
  }
  for (int i = 0; i < 8; ++i) {
    CGdipButton& b = toolButtons_[i];
    // A tool's array index is its command ID minus 2048, as ToolButton expects: index 2 is
    // IDC_TEMPLATE_LOAD (2050), index 7 IDC_TEMPLATE_CLEAR_ALL (2055).
    const int id = IDC_TEMPLATE_TOOL_FIRST + i;
    b.Create(QString(), {}, this, id);
    if (i < 2) {
      b.LoadNormalImage(261);
      b.LoadCheckedImage(262);
      b.SetToggleMode(true);
      // Both options start on, so a position template is applied with size and position until one
      // of them is clicked off.
      b.SetChecked(1);
    } else {
      b.LoadNormalImage(169);
      b.SetTextColor(zeb::theme::kOrange);
    }
    connect(&b, &QAbstractButton::clicked, this, [this, id] { OnToolButton(id); });
  }
  // The buttons were created with empty captions, so this has to run after all three loops.
  ApplyLanguage();
}

bool ZEB_LayerTempDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  // Gives the tiles their rectangles and also reads their stored names, so names can show even
  // when there is no machine state yet.
  LayoutPage();
  ApplyChildFont();
  kindTabs_[0].setFocus();
  // A page made after the machine answered shows the machine's templates at once.
  if (GetSystemContext().GetCurrentState()) LoadAllTemplates();
  return true;
}

void ZEB_LayerTempDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  kindTabs_[0].SetCaption(g_uiTexts[162]);
  kindTabs_[1].SetCaption(g_uiTexts[163]);
  kindTabs_[2].SetCaption(g_uiTexts[164]);
  for (int p = 0; p < kPages; ++p) pageButtons_[p].SetCaption(FormatIndexedKey(g_uiTexts[165], p + 1));
  // Tools 0 and 1 are the small toggles explained by the two labels; tools 2 to 7 take texts 166
  // to 171.
  for (int i = 2; i < 8; ++i) toolButtons_[i].SetCaption(g_uiTexts[166 + i - 2]);
}

void ZEB_LayerTempDlg::OnDeviceEvent(int id, int) {
  // The end of a machine-data inquiry: the machine's templates.
  if (id == EVT_BOARD_VERSIONS) LoadAllTemplates();
}

QString ZEB_LayerTempDlg::FileOf(int kind) const {
  // The path is empty while no MAC text is known. Clear, Clear All and Rename take that as the
  // sign to stop.
  return zeb::layers::TemplateFilePath(kind, GetSystemContext().GetCurrentMacText());
}

// ---- Files ---------------------------------------------------------------------------------------

void ZEB_LayerTempDlg::LoadAllTemplates() {
  // The order here fixes what each tiles_ index holds: 0 position, 1 zoom, 2 colour key. It has to
  // match the TEMPLATE_ constants, which are used as indices elsewhere.
  const QString files[3] = {FileOf(TEMPLATE_POSITION), FileOf(TEMPLATE_ZOOM), FileOf(TEMPLATE_COLOR_KEY)};
  for (int n = 0; n < kTemplatesPerKind; ++n) {
    // The readers replace a tile's content and name but set no flags, so the marked tile stays
    // marked through a reload.
    zeb::layers::ReadRectsTemplate(files[0], n, tiles_[0][n]);
    zeb::layers::ReadRectsTemplate(files[1], n, tiles_[1][n]);
    zeb::layers::ReadColorKeyTemplate(files[2], n, tiles_[2][n]);
  }
  RepaintBand();
}

// The kind comes from shownKind_, not from the caller. The Store methods therefore return unless
// their own kind is shown; otherwise the shown kind's tile would be written and the captured one
// would stay unsaved.
void ZEB_LayerTempDlg::WriteTemplate(int index) {
  if (index < 0 || index >= kTemplatesPerKind) return;
  zeb::layers::WriteTemplate(FileOf(shownKind_), shownKind_, index, tiles_[shownKind_][index]);
}

// ---- Layout and painting ---------------------------------------------------------------------

void ZEB_LayerTempDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  LayoutPage();
}

void ZEB_LayerTempDlg::LayoutPage() {
  const int L = 4, T = 36, W = width() - 8, H = height() - 40;
  // Six columns need seven gaps and five rows need six. Only four rows hold tiles; the height of
  // the fifth is left for the buttons. At a page height of 600, H is 560, a cell is (560 - 60) / 5
  // = 100 high and gridBottom_ is 36 + 400 + 50 = 486.
  tileWidth_ = (W - 7 * gridGap_) / gridColumns_;
  cellHeight_ = (H - 6 * gridGap_) / gridRows_;
  contentBottom_ = T + 10 + 40 * (cellHeight_ + 10);
  gridBottom_ = T + 4 * cellHeight_ + 5 * 10;
  const QString mac = GetSystemContext().GetCurrentMacText();
  for (int n = 0; n < kTemplatesPerKind; ++n) {
    const int col = n % 6, row = n / 6;
    // These are content coordinates, before scrolling. With cells 100 high, tile 24, the first of
    // page 1, lies in row 4 at 36 + 10 + 4 * 110 = 486.
    const int left = L + 10 + col * (tileWidth_ + 10), top = T + 10 + row * (cellHeight_ + 10);
    for (int k = 0; k < kTemplateKinds; ++k) {
      LayerTempCell& t = tiles_[k][n];
      t.LayoutTile({left, top, left + tileWidth_, top + cellHeight_});
      t.SetNumberText(QString::number(n + 1));
      const QString name = NameOf(k, n, mac);
      // Names are read from the files again at each layout, so a new name has to be on disk before
      // the next resize or the old one returns.
      t.SetName(name.isEmpty() ? t.GetNumberText() : name);
      t.SetFlag(LayerTempCell::TILE_HIDDEN, k != shownKind_);
    }
  }
  // The scroll offsets follow the pages at the new size.
  for (int k = 0; k < kTemplateKinds; ++k) scrollOfKind_[k] = pageOfKind_[k] * 4 * (cellHeight_ + 10);
  // Ten slots share the width with eleven margins, and two button rows share the height below the
  // grid. At a page height of 600, bh is (560 - 486 - 40) / 2 = 17 and the rows start at 496 and
  // 533. A small window makes these sizes negative, hence the std::max calls below.
  const int m = 20, bw = (W - 11 * m) / 10, bh = (H - gridBottom_ - 20 - 20) / 2;
  const int upper = gridBottom_ + 10, lower = gridBottom_ + 10 + bh + 20;
  auto slot = [&](int j) { return L + 20 + j * (bw + 20); };
  for (int p = 0; p < kPages; ++p) pageButtons_[p].setGeometry(slot(p), upper, std::max(bw, 0), std::max(bh, 0));
  for (int k = 0; k < 3; ++k) kindTabs_[k].setGeometry(slot(k), lower, std::max(bw, 0), std::max(bh, 0));
  // In the lower row slots 0 to 2 hold the kind tabs, slot 3 the toggles with their labels, and
  // slots 4 to 9 tools 2 to 7.
  const int sq = slot(3);
  toolButtons_[0].setGeometry(sq, lower, 24, 24);
  toolButtons_[1].setGeometry(sq, lower + 44, 24, 24);
  positionLabel_->setGeometry(sq + 24 + 5, lower, std::max(bw - 24 - 5, 0), 24);
  sizeLabel_->setGeometry(sq + 24 + 5, lower + 44, std::max(bw - 24 - 5, 0), 24);
  for (int i = 2; i < 8; ++i) toolButtons_[i].setGeometry(slot(4 + i - 2), lower, std::max(bw, 0), std::max(bh, 0));
  update();
}

zeb::Rect ZEB_LayerTempDlg::TileOnPage(int index) const {
  zeb::Rect r = tiles_[shownKind_][index].GetTileRect();
  r.Offset(0, -scrollOfKind_[shownKind_]);
  return r;
}

void ZEB_LayerTempDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[158], 0);
  FillBackground(&p, true);
  // The shown page's tiles go into one off-screen band, copied to the window in one piece.
  const zeb::Rect band{4, 36, width() - 4, gridBottom_};
  // A window too small for the grid gives an empty band, and a QImage of that size would be null,
  // with nothing to paint on.
  if (band.IsEmpty()) return;
  QImage buffer(band.Width(), band.Height(), QImage::Format_RGB32);
  buffer.fill(zeb::ToQColor(zeb::theme::kInnerPanel));
  {
    QPainter b(&buffer);
    // Maps content to buffer coordinates. On page 2 with cells 100 high the scroll is 880, so tile
    // 48, at content top 926, is drawn at 926 - 36 - 880 = 10.
    b.translate(-band.left, -band.top - scrollOfKind_[shownKind_]);
    const int first = pageOfKind_[shownKind_] * kTilesPerPage;
    for (int n = first; n < first + kTilesPerPage; ++n) tiles_[shownKind_][n].Draw(&b, brushes_, &selectImage_);
  }
  p.drawImage(band.left, band.top, buffer);
}

// A tile on another page maps to a place outside the grid. A capture that runs past the shown page
// thus only causes a needless update, since paintEvent draws the shown page's tiles alone.
void ZEB_LayerTempDlg::RepaintTile(int kind, int index) {
  zeb::Rect r = tiles_[kind][index].GetTileRect();
  r.Offset(0, -scrollOfKind_[kind]);
  r.bottom += 4;
  update(r.ToQRect());
}

void ZEB_LayerTempDlg::RepaintBand() { update(QRect(4, 36, std::max(width() - 8, 0), std::max(gridBottom_ - 36, 0))); }

// ---- Kinds and pages --------------------------------------------------------------------------

void ZEB_LayerTempDlg::OnKindTab(int kind) {
  for (int k = 0; k < 3; ++k) {
    kindTabs_[k].SetChecked(k == kind ? 1 : 0);
    kindTabs_[k].SetTextColor(k == kind ? zeb::theme::kOrange : zeb::theme::kLightText);
  }
  // Has to change before the calls below, because MarkedIndex and OnPageButton both work on
  // shownKind_.
  shownKind_ = kind;
  for (int k = 0; k < kTemplateKinds; ++k)
    for (LayerTempCell& t : tiles_[k]) t.SetFlag(LayerTempCell::TILE_HIDDEN, k != kind);
  // What acts is what is marked on this kind's page.
  selectedIndex_ = MarkedIndex();
  ShowApplyOptions(kind == TEMPLATE_POSITION);
  // Brings the page buttons back to the page this kind was last on.
  OnPageButton(pageOfKind_[kind]);
  RepaintBand();
}

void ZEB_LayerTempDlg::OnPageButton(int page) {
  if (page < 0 || page >= kPages) return;
  for (int p = 0; p < kPages; ++p) {
    pageButtons_[p].SetChecked(p == page ? 1 : 0);
    pageButtons_[p].SetTextColor(p == page ? zeb::theme::kOrange : zeb::theme::kLightText);
  }
  pageOfKind_[shownKind_] = page;
  const int target = page * 4 * (cellHeight_ + 10);
  // The upper limit is exactly the last page's offset: with cells 100 high, contentBottom_ 4446
  // less gridBottom_ 486 is 3960, the same as 9 * 4 * 110. The inner std::max keeps the range
  // valid for std::clamp when the window is too small for tiles.
  scrollOfKind_[shownKind_] = std::clamp(target, 0, std::max(contentBottom_ - gridBottom_, 0));
  RepaintBand();
}

void ZEB_LayerTempDlg::ShowApplyOptions(bool show) {
  toolButtons_[0].setVisible(show);
  toolButtons_[1].setVisible(show);
  positionLabel_->setVisible(show);
  sizeLabel_->setVisible(show);
}

// ---- Selection and apply ------------------------------------------------------------------------

int ZEB_LayerTempDlg::HitTile(QPoint pt) const {
  const int scroll = scrollOfKind_[shownKind_];
  const zeb::Point p{pt.x(), pt.y() + scroll};
  const int first = pageOfKind_[shownKind_] * kTilesPerPage;
  for (int n = first; n < first + kTilesPerPage; ++n) {
    const zeb::Rect r = tiles_[shownKind_][n].GetTileRect();
    if (r.bottom - scroll > gridBottom_) continue;
    if (r.Contains(p)) return n;
  }
  return -1;
}

int ZEB_LayerTempDlg::MarkedIndex() const {
  for (int n = 0; n < kTemplatesPerKind; ++n)
    if (tiles_[shownKind_][n].HasFlag(LayerTempCell::TILE_SELECTED)) return n;
  // Reached only when no tile of the shown kind is marked.
  return selectedIndex_;
}

void ZEB_LayerTempDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int hit = HitTile(e->pos());
  if (hit < 0) return;
  clickedIndex_ = hit;
  setFocus();
  // The hit tile is the one Load, Rename and Clear act on, marked or not.
  selectedIndex_ = hit;
  if (tiles_[shownKind_][hit].HasFlag(LayerTempCell::TILE_SELECTED)) return;
  // Goes through the whole kind, not just the shown page, because the marked tile may be on
  // another page. A second mark left behind could win in MarkedIndex, which returns the lowest
  // marked tile.
  for (int n = 0; n < kTemplatesPerKind; ++n) {
    LayerTempCell& t = tiles_[shownKind_][n];
    if (!t.HasFlag(LayerTempCell::TILE_SELECTED)) continue;
    t.SetFlag(LayerTempCell::TILE_SELECTED, false);
    RepaintTile(shownKind_, n);
  }
  tiles_[shownKind_][hit].SetFlag(LayerTempCell::TILE_SELECTED, true);
  RepaintTile(shownKind_, hit);
}

void ZEB_LayerTempDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  const int hit = HitTile(e->pos());
  if (hit < 0 || tiles_[shownKind_][hit].IsEmpty()) return;
  selectedIndex_ = hit;
  Busy(true);
  // The timer lets this handler return before the apply starts. Only ApplySelectedTemplate calls
  // Busy(false), so the busy state lasts until the timer has fired.
  timers_.Set(IDT_APPLY_TEMPLATE, 300);
}

// The text is passed as the address of the global entry, not of a temporary. Switching off passes
// 0 instead.
void ZEB_LayerTempDlg::Busy(bool on) {
  zeb::SendMessage(Owner(), UM_BUSY, on ? 1 : 0,
                   on ? reinterpret_cast<zeb::LPARAM>(&g_uiTexts[159]) : 0);
}

void ZEB_LayerTempDlg::OnTimer(unsigned id) {
  if (id != IDT_APPLY_TEMPLATE) return;
  // Killed first so that it fires once, even if the apply runs an event loop of its own.
  timers_.Kill(id);
  ApplySelectedTemplate();
}

void ZEB_LayerTempDlg::ApplySelectedTemplate() {
  // From here on there must be no early return: Busy(false) at the end has to run for an empty
  // tile or an absent target too.
  const LayerTempCell& t = tiles_[shownKind_][std::clamp(selectedIndex_, 0, kTemplatesPerKind - 1)];
  if (!t.IsEmpty() && Host()) {
    const zeb::Rect layer = t.GetLayerRect();
    const CSystemContext& context = GetSystemContext();
    if (shownKind_ == TEMPLATE_POSITION) {
      int option = 0;
      if (toolButtons_[0].IsChecked()) option |= APPLY_POSITION;
      if (toolButtons_[1].IsChecked()) option |= APPLY_SIZE;
      // On the selected layer of the page the keys point at, while they point at layers.
      zeb::LayerTemplateTarget* target =
          context.keyGroup == zeb::KeyTarget::Layer ? zeb::TemplateTargetOfBus(*Host(), context.keyScreen) : nullptr;
      if (target) target->ApplyPositionTemplate(layer, option);
    } else if (shownKind_ == TEMPLATE_ZOOM) {
      zeb::ZoomTemplateTarget* panel = Host()->Find<zeb::ZoomTemplateTarget>();
      // Output 0 holds the source size that StoreZoomTemplates put there, so a tile without
      // outputs cannot be applied.
      if (t.GetOutputCount() > 0 && panel) panel->ApplyZoomTemplate(layer, t.GetOutputRects()[0]);
    } else {
      ColorKeyEntry e;
      const PackedColor lo[2] = {t.GetKeyer1MinColor(), t.GetKeyer2MinColor()};
      const PackedColor hi[2] = {t.GetKeyer1MaxColor(), t.GetKeyer2MaxColor()};
      // Fills the entry by byte position, seven bytes per keyer: the switch, then minimum and
      // maximum in turn for R, G and B. For a keyer 1 minimum of 0x302010, R 0x10 goes to b[1], G
      // 0x20 to b[3] and B 0x30 to b[5]; keyer 2 starts at b[7]. ColorKeyEntry has to keep this
      // layout without padding.
      uint8_t* b = reinterpret_cast<uint8_t*>(&e);
      b[0] = t.IsKeyer1On() ? 1 : 0;
      b[7] = t.IsKeyer2On() ? 1 : 0;
      for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c) {
          b[7 * k + 1 + 2 * c] = uint8_t(lo[k] >> (8 * c));
          b[7 * k + 2 + 2 * c] = uint8_t(hi[k] >> (8 * c));
        }
      e.reserved = 0;
      if (zeb::KeyerTemplateTarget* keyer = zeb::KeyerTemplates(*Host())) keyer->ApplyKeyerTemplate(e);
    }
  }
  Busy(false);
}

// ---- Tools ---------------------------------------------------------------------------------------

void ZEB_LayerTempDlg::OnToolButton(int id) {
  switch (id) {
    case IDC_TEMPLATE_APPLY_POSITION:
      // If Size is off as well, Position is switched on again. Clicks therefore cannot turn both
      // off, and the option passed on is 1, 2 or 3.
      if (!toolButtons_[1].IsChecked()) toolButtons_[0].SetChecked(1);
      return;
    case IDC_TEMPLATE_APPLY_SIZE:
      if (!toolButtons_[0].IsChecked()) toolButtons_[1].SetChecked(1);
      return;
    case IDC_TEMPLATE_LOAD:
      // Load does not look whether the tile is empty; ApplySelectedTemplate does, and then just
      // ends the busy state.
      Busy(true);
      timers_.Set(IDT_APPLY_TEMPLATE, 300);
      return;
    case IDC_TEMPLATE_SAVE: RequestCapture(false); return;
    case IDC_TEMPLATE_SAVE_ALL: RequestCapture(true); return;
    case IDC_TEMPLATE_RENAME: OpenRename(); return;
    case IDC_TEMPLATE_CLEAR: {
      // Without a machine there is no file to keep the template in.
      if (FileOf(shownKind_).isEmpty()) return;
      if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[160], 1) != 1) return;
      // The tile has to be emptied before WriteTemplate, which decides by the tile's content what
      // to store or delete.
      ClearTemplate(shownKind_, selectedIndex_);
      WriteTemplate(selectedIndex_);
      RepaintTile(shownKind_, selectedIndex_);
      return;
    }
    case IDC_TEMPLATE_CLEAR_ALL: {
      const QString file = FileOf(shownKind_);
      if (file.isEmpty()) return;
      if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[161], 1) != 1) return;
      for (int n = 0; n < kTemplatesPerKind; ++n) ClearTemplate(shownKind_, n);
      // Removing the file drops the stored templates and names of this kind together. The cache is
      // invalidated afterwards, or later reads could still return the old entries.
      QFile::remove(file);
      zeb::InvalidateProfileCache(file);
      RepaintBand();
      return;
    }
    default: return;
  }
}

void ZEB_LayerTempDlg::ClearTemplate(int kind, int index) {
  LayerTempCell& t = tiles_[kind][index];
  // The empty layer rectangle stands for no template; ReadColorKeyTemplate sets the same one for
  // an entry that does not exist.
  t.SetLayerRect({});
  t.SetOutputRects(nullptr, 0);
  t.SetBankOption(0);
  t.SetName(QString::number(index + 1));
}

// Does nothing when no page plays the role needed. The page that does answers through the Store
// method of the shown kind.
void ZEB_LayerTempDlg::RequestCapture(bool all) {
  if (!Host()) return;
  // Position and zoom templates come from the layer page the keys point at.
  if (shownKind_ == TEMPLATE_COLOR_KEY) {
    if (zeb::KeyerTemplateTarget* keyer = zeb::KeyerTemplates(*Host())) keyer->CaptureKeyerTemplates(all);
  } else if (zeb::LayerTemplateTarget* page = zeb::TemplateTargetOfBus(*Host(), GetSystemContext().keyScreen)) {
    if (shownKind_ == TEMPLATE_POSITION) page->CapturePositionTemplate(all);
    else page->CaptureZoomTemplate(all);
  }
}

// ---- Rename ----------------------------------------------------------------------------------------

void ZEB_LayerTempDlg::OpenRename() {
  if (FileOf(shownKind_).isEmpty()) return;
  zeb::Rect r = tiles_[shownKind_][selectedIndex_].GetTitleRect();
  r.Offset(0, -scrollOfKind_[shownKind_]);
  r.Inflate(-4, -4);
  // Kept apart from selectedIndex_, so a click on another tile while the edit is open does not
  // redirect the new name.
  renameIndex_ = selectedIndex_;
  if (!renameEdit_) {
    // Made on first use, then reused. It has both a unique_ptr and a Qt parent; that works because
    // members are destroyed before the QWidget base, and a deleted child leaves its parent's list.
    renameEdit_ = std::make_unique<CMyEdit>(this);
    zeb::SetKitCtrlId(renameEdit_.get(), IDC_TEMPLATE_RENAME_EDIT);
    renameEdit_->setAlignment(Qt::AlignCenter);
    renameEdit_->setMaxLength(15);
    renameEdit_->setFont(ChildFont());
  }
  renameEdit_->setText(tiles_[shownKind_][selectedIndex_].GetName());
  renameEdit_->setGeometry(r.ToQRect());
  renameEdit_->show();
  renameEdit_->setFocus();
  renameEdit_->selectAll();
}

void ZEB_LayerTempDlg::CommitRename() {
  if (!renameEdit_ || !renameEdit_->isVisible() || renameIndex_ < 0) return;
  // Hidden first: should the loss of focus lead to a second call, the isVisible check above ends
  // it.
  renameEdit_->hide();
  const QString name = renameEdit_->text();
  LayerTempCell& t = tiles_[shownKind_][renameIndex_];
  t.SetName(name);
  // WriteTemplate would delete the name of an empty position or zoom tile, so the name is written
  // on its own.
  zeb::layers::WriteTemplateName(FileOf(shownKind_), renameIndex_, name);
  zeb::Rect r = t.GetTitleRect();
  r.Offset(0, -scrollOfKind_[shownKind_]);
  r.Inflate(2, 2);
  update(r.ToQRect());
  renameIndex_ = -1;
}

void ZEB_LayerTempDlg::OnRenameEditEnd(int how) {
  // 13 commits, 27 drops the typed text and leaves the tile's name alone. Another code keeps the
  // edit open and renameIndex_ set, so the rename can still be finished.
  if (how == 13) {
    CommitRename();
  } else if (how == 27 && renameEdit_ && renameIndex_ >= 0) {
    renameEdit_->hide();
    zeb::Rect r = tiles_[shownKind_][renameIndex_].GetTitleRect();
    r.Offset(0, -scrollOfKind_[shownKind_]);
    r.Inflate(2, 2);
    update(r.ToQRect());
    renameIndex_ = -1;
  }
}

zeb::LRESULT ZEB_LayerTempDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_EDIT_FINISH) {
    // lParam carries the edit's ID and wParam how it ended. The message is answered here for other
    // IDs too and does not reach the base class.
    if (int(lParam) == IDC_TEMPLATE_RENAME_EDIT) OnRenameEditEnd(int(wParam));
    return 0;
  }
  if (msg == UM_NUMEDIT_COMMIT) return 0;
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}

// ---- Capture answers -------------------------------------------------------------------------------

void ZEB_LayerTempDlg::StorePositionTemplates(zeb::KeyBus from, std::span<const zeb::Rect> layers) {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s || shownKind_ != TEMPLATE_POSITION) return;
  const bool aux = from == zeb::KeyBus::Aux;
  const int bank = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  // The block number is used as an array index next, so an answer without a valid preview block is
  // dropped whole.
  if (bank < 0 || bank >= MachineState::kBlocks) return;
  const DisplayBlock& b = aux ? s->auxBlocks[bank] : s->mainBlocks[bank];
  zeb::Rect outputs[8];
  int n = 0;
  for (const OutputRecord& o : b.outputs)
    if (o.OUTPUTONOFF) outputs[n++] = {o.OUTPUTHS, o.OUTPUTVS, o.OUTPUTHS + o.OUTPUTHACT, o.OUTPUTVS + o.OUTPUTVACT};
  int index = MarkedIndex();
  // Fills consecutive tiles and overwrites what they held. With tile 238 marked and four layers,
  // tiles 238 and 239 are filled and the last two layers are dropped.
  for (std::size_t i = 0; i < layers.size() && index < kTemplatesPerKind; ++i, ++index) {
    LayerTempCell& t = tiles_[TEMPLATE_POSITION][index];
    t.SetOutputRects(outputs, n);
    t.SetLayerRect(layers[i]);
    // 2 records a capture from the aux bus, 1 one from the main bus.
    t.SetBankOption(aux ? 2 : 1);
    RepaintTile(TEMPLATE_POSITION, index);
    WriteTemplate(index);
  }
}

void ZEB_LayerTempDlg::StoreZoomTemplates(zeb::KeyBus from, std::span<const std::int32_t> zoomed) {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s || shownKind_ != TEMPLATE_ZOOM) return;
  const bool aux = from == zeb::KeyBus::Aux;
  const int bank = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  if (bank < 0 || bank >= MachineState::kBlocks) return;
  const DisplayBlock& b = aux ? s->auxBlocks[bank] : s->mainBlocks[bank];
  const int limit = aux ? 8 : DisplayBlock::kLayers;
  int index = MarkedIndex();
  for (std::size_t i = 0; i < zoomed.size() && index < kTemplatesPerKind; ++i) {
    if (zoomed[i] < 0 || zoomed[i] >= limit) continue;
    const LayerRecord& l = b.layers[zoomed[i]];
    // A skipped layer uses up no tile, because index moves only after a store: layers 2, 5 and 7
    // with zoom off on 5 fill two neighbouring tiles.
    if (!l.VSZOOMONOFF) continue;
    LayerTempCell& t = tiles_[TEMPLATE_ZOOM][index];
    // The source size travels as the template's single output rectangle, from which
    // ApplySelectedTemplate takes it again.
    const zeb::Rect source{0, 0, l.VSZOOMHORG, l.VSZOOMVORG};
    t.SetOutputRects(&source, 1);
    t.SetLayerRect({l.VSZOOMHS, l.VSZOOMVS, l.VSZOOMHS + l.VSZOOMHACT, l.VSZOOMVS + l.VSZOOMVACT});
    t.SetBankOption(aux ? 2 : 1);
    RepaintTile(TEMPLATE_ZOOM, index);
    WriteTemplate(index);
    ++index;
  }
}

void ZEB_LayerTempDlg::StoreKeyerTemplates(std::span<const ColorKeyEntry> keyers) {
  if (!GetSystemContext().GetCurrentState() || shownKind_ != TEMPLATE_COLOR_KEY) return;
  int index = MarkedIndex();
  for (std::size_t i = 0; i < keyers.size() && index < kTemplatesPerKind; ++i, ++index) {
    LayerTempCell& t = tiles_[TEMPLATE_COLOR_KEY][index];
    const ColorKeyEntry& k = keyers[i];
    // A colour key has no window. This fixed rectangle only makes the tile count as filled, and
    // ReadColorKeyTemplate sets the same one.
    t.SetLayerRect({0, 0, 10, 10});
    t.SetKeyer1On(k.keyer1On != 0);
    // R takes the lowest byte, then G and B: 16, 32 and 48 give 0x302010. ApplySelectedTemplate
    // unpacks the bytes in this order, so both have to change together.
    t.SetKeyer1Range(PackedColor(k.keyer1RMin) | PackedColor(k.keyer1GMin) << 8 | PackedColor(k.keyer1BMin) << 16,
                     PackedColor(k.keyer1RMax) | PackedColor(k.keyer1GMax) << 8 | PackedColor(k.keyer1BMax) << 16);
    t.SetKeyer2On(k.keyer2On != 0);
    t.SetKeyer2Range(PackedColor(k.keyer2RMin) | PackedColor(k.keyer2GMin) << 8 | PackedColor(k.keyer2BMin) << 16,
                     PackedColor(k.keyer2RMax) | PackedColor(k.keyer2GMax) << 8 | PackedColor(k.keyer2BMax) << 16);
    t.SetBankOption(1);
    RepaintTile(TEMPLATE_COLOR_KEY, index);
    WriteTemplate(index);
  }
}
