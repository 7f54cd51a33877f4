/*
 * Edits a 1920 by 1080 multiviewer picture on a scaled canvas, where windows and text labels are
 * dragged, resized or typed in as numbers. Windows and labels share one item index, windows first,
 * and go through ItemValues and SetItemValues in raster units. m_itemRects holds the same items in
 * dialog pixels and has to be recomputed whenever the values or the canvas change. Windows live in
 * the shared Layouts() array, labels in the dialog's own copy. Window edits stay local until
 * OnDownload writes the machine state, sends two sections and starts the timer for the apply
 * command; adding, changing, deleting or dragging a label sends it at once.
 */
#include "outputs/multiviewer_dlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "platform/messages.h"
#include "ui/dialog_seams.h"
#include "ui/gdi_paint.h"
#include "ui/image_utils.h"
#include "ui/kitctl_messages.h"
#include "ui/message_dlg.h"
#include "ui/rect_tracker.h"
#include "ui/role_preset_slots.h"
#include "ui/shell_messages.h"

namespace {

// A ColorRef keeps red in its lowest byte, so 0x0000FF is red, not blue.
constexpr zeb::ColorRef kRed = 0x0000FF, kGreen = 0x00FF00;
// Indices into g_uiTexts for the nine tool buttons. DrawLayouts reads the first four, 12 to 15,
// again as the captions of the bus windows.
constexpr int kToolText[9] = {12, 13, 14, 15, 16, 17, 18, 19, 20};
// Used by DrawLayouts only when the language table has an empty text for that bus.
constexpr const char* kBusCaption[4] = {"PROGRAM", "PREVIEW", "AUX PGM", "AUX PVW"};
constexpr zeb::ColorRef kBusColour[4] = {kRed, zeb::theme::kOrange, kRed, zeb::theme::kOrange};
constexpr const char* kEditCaption[5] = {"HPos", "VPos", "HActive", "VActive", "Num. Of Inputs / Page"};

// Packs the three colour bytes with red lowest: red 255, green 128, blue 0 gives 0x0080FF.
// OnAddLabel and OnModifyLabel do the reverse when they store m_colour.
zeb::ColorRef LabelColour(const OsdLabelRecord& l) {
  return static_cast<zeb::ColorRef>(l.labelRed | (l.labelGreen << 8) | (l.labelBlue << 16));
}

// Skips a null widget and turns a negative width or height into 0, because the sums in
// PlaceControls can go below zero in a small dialog.
void Place(QWidget* w, const zeb::Rect& r) {
  if (w) w->setGeometry(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

}  // namespace

// Builds no controls apart from the group box; the buttons, fields and input page come from
// OnInitDialog.
ZEB_AuxPvwDlg::ZEB_AuxPvwDlg(QWidget* parent, const zeb::PageClient* page)
    : MBaseDialog(IDD, parent, 0, 158, false, 0, true, false), m_page(page), m_group(QStringLiteral("Label Setting"), this) {
  // Each input window starts with its own index as caption value, until a machine's sources are
  // read.
  for (int k = 0; k < zeb::outputs::kInputWindows; ++k) m_captions[static_cast<std::size_t>(k)] = k;
  // Starting a running timer begins the pause again, so two quick downloads end in one apply after
  // the second.
  m_applyTimer.setSingleShot(true);
  // A coarse timer may fire a little early; the machine needs the full pause.
  m_applyTimer.setTimerType(Qt::PreciseTimer);
  m_applyTimer.setInterval(kApplyDelayMs);
  connect(&m_applyTimer, &QTimer::timeout, this, [this] { SendApply(); });
  // Without tracking, Qt reports moves only while a button is down, and the cursor could not
  // change when hovering over the selected item.
  setMouseTracking(true);
}

// Takes down the drag picture if the dialog goes away in the middle of a layout drag.
ZEB_AuxPvwDlg::~ZEB_AuxPvwDlg() { m_dragImage.End(); }

bool ZEB_AuxPvwDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  m_applied = 0;
  m_inputPage = std::make_unique<ZEB_InputSetOSDDlg>(this);
  m_inputPage->Create();
  CreateButtons();
  SetupEdits();
  ImageHolder bmp;
  // If the picture can't be loaded, m_dragBitmap stays null and BeginLayoutDrag uses a plain
  // orange block instead.
  if (LoadImageFromResource(191, "BMP", &bmp) && bmp.image) m_dragBitmap = QPixmap::fromImage(*bmp.image);
  m_colour = kRed;
  // User files 0 to 2 fill layouts 2 to 4. Layouts 0 and 1 are not read from a file here.
  for (int i = 0; i < 3; ++i) zeb::outputs::LoadUserLayoutFile(zeb::outputs::UserLayoutPath(i), zeb::outputs::Layouts()[static_cast<std::size_t>(2 + i)]);
  ApplyChildFont();
  StyleGroupBox(&m_group, 2);
  // The colour swatch is painted by the dialog inside the group's area and has no widget of its
  // own. The group must let clicks through, or mousePressEvent would not see a click on the
  // swatch.
  m_group.setAttribute(Qt::WA_TransparentForMouseEvents);
  return true;
}

// The 10 by 10 rectangles are placeholders until PlaceControls runs. Each click is sent as
// WM_COMMAND to the dialog itself, so HandleMessage is the one entry point for commands, including
// those sent from code.
void ZEB_AuxPvwDlg::CreateButtons() {
  m_download.Create(QStringLiteral("Download"), zeb::Rect{0, 0, 10, 10}, this, IDC_MV_DOWNLOAD);
  m_download.LoadNormalImage(169);
  m_download.SetTextColor(zeb::theme::kOrange);
  connect(&m_download, &QAbstractButton::clicked, this, [this] { zeb::SendMessage(this, WM_COMMAND, IDC_MV_DOWNLOAD, 0); });
  for (int i = 0; i < 9; ++i) {
    CGdipButton& b = m_tools[static_cast<std::size_t>(i)];
    b.Create(g_uiTexts[kToolText[i]], zeb::Rect{0, 0, 10, 10}, this, IDC_MV_TOOL_FIRST + i);
    b.LoadNormalImage(171);
    b.LoadCheckedImage(172);
    // Only the bus buttons keep a pressed state; the others just fire a command.
    const bool toggle = i <= TOOL_AUX_PVW;
    b.SetToggleMode(toggle);
    b.SetChecked(i == TOOL_INPUT_PAGE ? 0 : 1);
    b.SetTextColor(i == TOOL_INPUT_PAGE ? zeb::theme::kLightText : zeb::theme::kOrange);
    // These two can't be clicked. Their windows go on and off with an applied layout, a load from
    // the machine or the follow-keyboard preference.
    if (i == TOOL_PREVIEW || i == TOOL_AUX_PVW) b.setEnabled(false);
    connect(&b, &QAbstractButton::clicked, this, [this, i] { zeb::SendMessage(this, WM_COMMAND, IDC_MV_TOOL_FIRST + i, 0); });
  }
  for (int n = 0; n < 3; ++n) {
    CGdipButton& b = m_save[static_cast<std::size_t>(n)];
    b.Create(g_uiTexts[21 + n], zeb::Rect{0, 0, 10, 10}, this, IDC_MV_SAVE_USER_FIRST + n);
    b.LoadNormalImage(169);
    b.SetTextColor(zeb::theme::kOrange);
    connect(&b, &QAbstractButton::clicked, this, [this, n] { zeb::SendMessage(this, WM_COMMAND, IDC_MV_SAVE_USER_FIRST + n, 0); });
  }
}

void ZEB_AuxPvwDlg::SetupEdits() {
  // Start value and limits of each field. The position limits are wide on purpose here, as
  // OnEditCommitted fits a position to the raster using the current width or height.
  struct Set {
    float value, lo, hi;
  } const sets[5] = {{0, 0, 99999}, {0, 0, 99999}, {1920, 64, 1920}, {1080, 64, 1080}, {10, 1, 10}};
  for (int i = 0; i < 5; ++i) {
    // The caption is owned by the dialog as its Qt parent; m_captionsStatic keeps the pointer so
    // PlaceControls can move it.
    auto* caption = new QLabel(QString::fromLatin1(kEditCaption[i]), this);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
    caption->setPalette(pal);
    zeb::SetKitCtrlId(caption, 1267 + i);
    m_captionsStatic[static_cast<std::size_t>(i)] = caption;
    oRealEdit& e = m_edits[static_cast<std::size_t>(i)];
    e.setParent(this);
    zeb::SetKitCtrlId(&e, IDC_MV_HPOS + i);
    e.Setup(1, sets[i].value, sets[i].lo, sets[i].hi, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
  }
  m_labelEdit.setParent(this);
  m_labelEdit.setMaxLength(zeb::outputs::kLabelMaxChars);
  zeb::SetKitCtrlId(&m_labelEdit, IDC_MV_LABEL_TEXT);
  zeb::SetKitCtrlId(&m_group, IDC_MV_LABEL_GROUP);
}

// A control id of 0 means the button has not been created, so this may run before OnInitDialog.
// The custom-drawn bus captions pick up the new texts through the final repaint.
void ZEB_AuxPvwDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  if (m_inputPage) m_inputPage->ApplyLanguage();
  for (int i = 0; i < 9; ++i)
    if (m_tools[static_cast<std::size_t>(i)].GetDlgCtrlID() != 0) m_tools[static_cast<std::size_t>(i)].SetCaption(g_uiTexts[kToolText[i]]);
  for (int n = 0; n < 3; ++n)
    if (m_save[static_cast<std::size_t>(n)].GetDlgCtrlID() != 0) m_save[static_cast<std::size_t>(n)].SetCaption(g_uiTexts[21 + n]);
  m_group.UpdateCaption();
  update();
}

// Hiding the dialog hides the input page too, but showing it does not bring the page back; that
// takes the input page button.
void ZEB_AuxPvwDlg::ShowPanel(bool show) {
  MBaseDialog::ShowPanel(show);
  if (!show && m_inputPage) m_inputPage->ShowPanel(false);
}

void ZEB_AuxPvwDlg::RedrawAll() {
  update();
  if (m_inputPage && m_inputPage->isVisible()) m_inputPage->update();
}

// For most messages wParam is a control id or a character. For UM_OSD_INPUT_PAGE both parameters
// are pointers to arrays, which must stay valid until the call returns, so that message has to be
// sent and not posted.
zeb::LRESULT ZEB_AuxPvwDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  switch (msg) {
    case WM_COMMAND:
      if (id == IDC_MV_DOWNLOAD) OnDownload();
      else if (id >= IDC_MV_TOOL_FIRST && id < IDC_MV_TOOL_FIRST + 9) OnToolButton(id);
      else if (id >= IDC_MV_SAVE_USER_FIRST && id < IDC_MV_SAVE_USER_FIRST + 3) OnSaveUserLayout(id);
      else break;
      return 0;
    case UM_NUMEDIT_COMMIT: OnEditCommitted(id); return 0;
    case UM_OSD_INPUT_PAGE:
      SetInputWindows(reinterpret_cast<const std::uint32_t*>(wParam), reinterpret_cast<const std::int32_t*>(lParam));
      return 0;
    case UM_EDIT_CHAR: OnEditChar(id); return 0;
    default: break;
  }
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Items

zeb::Rect ZEB_AuxPvwDlg::CanvasInner() const {
  // The inset of 4 matches the frame thickness painted in DrawLayouts. Every conversion between
  // raster and pixels on the canvas must use this inner rectangle, or items would shift against
  // the frame.
  zeb::Rect r = m_layoutRects[5];
  r.Inflate(-4, -4);
  return r;
}

// Returns left, top, width and height in raster units. The index is not checked, so callers must
// pass 0 to kItems - 1; from kWindows on it means a label.
std::array<std::int32_t, 4> ZEB_AuxPvwDlg::ItemValues(int i) const {
  if (i < zeb::outputs::kWindows) {
    const zeb::outputs::Window& w = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][static_cast<std::size_t>(i)];
    return {w.hs, w.vs, w.hact, w.vact};
  }
  const OsdLabelRecord& l = m_labels[static_cast<std::size_t>(i - zeb::outputs::kWindows)];
  return {l.labelX, l.labelY, static_cast<std::int32_t>(l.labelWidth), static_cast<std::int32_t>(l.labelHeight)};
}

// Stores raster values only. The caller still has to refresh m_itemRects, repaint, and send the
// change if the machine should know.
void ZEB_AuxPvwDlg::SetItemValues(int i, const std::array<std::int32_t, 4>& v) {
  if (i < zeb::outputs::kWindows) {
    zeb::outputs::Window& w = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][static_cast<std::size_t>(i)];
    w.hs = v[0], w.vs = v[1], w.hact = v[2], w.vact = v[3];
    return;
  }
  OsdLabelRecord& l = m_labels[static_cast<std::size_t>(i - zeb::outputs::kWindows)];
  l.labelX = v[0], l.labelY = v[1];
  // Label sizes are unsigned, so a negative value is stored as 0 instead of wrapping to a huge
  // number.
  l.labelWidth = static_cast<std::uint32_t>(std::max(v[2], 0));
  l.labelHeight = static_cast<std::uint32_t>(std::max(v[3], 0));
}

bool ZEB_AuxPvwDlg::ItemShown(int i) const {
  if (i < zeb::outputs::kWindows) return zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][static_cast<std::size_t>(i)].on;
  return m_labels[static_cast<std::size_t>(i - zeb::outputs::kWindows)].labelShown != 0;
}

// Raster values are the source and the pixel rectangle is derived from them. Call this after
// changing one item, and RecomputeItems after changing the canvas or the whole layout.
void ZEB_AuxPvwDlg::RecomputeItem(int i) {
  const auto v = ItemValues(i);
  m_itemRects[static_cast<std::size_t>(i)] = zeb::outputs::RasterToScreen(CanvasInner(), v[0], v[1], v[2], v[3]);
}

void ZEB_AuxPvwDlg::RecomputeItems() {
  for (int i = 0; i < kItems; ++i) RecomputeItem(i);
}

// For a label the text field is filled too, ready for OnModifyLabel. Selecting a window leaves the
// typed text alone, so it can still be used for a new label.
void ZEB_AuxPvwDlg::Select(int i) {
  m_selected = i;
  ShowItemValues();
  if (i >= zeb::outputs::kWindows) m_labelEdit.setText(QString::fromStdU16String(std::u16string(m_labels[static_cast<std::size_t>(i - zeb::outputs::kWindows)].labelText.View())));
  update();
}

void ZEB_AuxPvwDlg::ShowItemValues() {
  const auto v = ItemValues(m_selected);
  // The fifth field, inputs per page, belongs to the whole layout and is left out.
  for (int k = 0; k < 4; ++k) m_edits[static_cast<std::size_t>(k)].SetValue(static_cast<float>(v[static_cast<std::size_t>(k)]));
}

// ---------------------------------------------------------------------------
// Layout pass

void ZEB_AuxPvwDlg::resizeEvent(QResizeEvent* e) {
  PlaceControls();
  MBaseDialog::resizeEvent(e);
}

// Computes all positions from the dialog size, top to bottom: thumbnails, canvas, button row,
// number fields, label group. Each block starts from the edge of the one before it, so a changed
// height moves everything below.
void ZEB_AuxPvwDlg::PlaceControls() {
  const zeb::Rect C{4, 36, width() - 4, height() - 4};
  const int W = C.Width();
  // The 48 is two outer margins of 4 plus four gaps of 10. With a dialog 1296 wide, W is 1288,
  // each thumbnail is 248 by 139, and the last one ends at 1288, 4 short of C.right.
  const int tw = std::max((W - 48) / 5, 0), th = tw * 9 / 16;
  int x = C.left + 4;
  for (int i = 0; i < 5; ++i) {
    m_layoutRects[static_cast<std::size_t>(i)] = zeb::Rect{x, C.top + 4, x + tw, C.top + 4 + th};
    x += tw + 10;
  }
  // The canvas takes five sixths of the usable width and is centred. For W = 1288 that is 1066
  // pixels, from 115 to 1181.
  const int cw = std::max((W - 8) * 5 / 6, 0);
  zeb::Rect canvas;
  canvas.left = C.left + 4 + (W - 8) / 2 - cw / 2;
  canvas.right = canvas.left + cw;
  canvas.top = m_layoutRects[0].bottom + 10;
  canvas.bottom = std::max(cw * 9 / 16, canvas.top);
  m_layoutRects[5] = canvas;
  if (m_inputPage) {
    // The input page is positioned in screen coordinates, so the dialog's corner is mapped first
    // to make the page cover it exactly.
    const QPoint tl = mapToGlobal(QPoint(0, 0));
    m_inputPage->setGeometry(tl.x(), tl.y(), width(), height());
    m_inputPage->SetInputsPerPage(static_cast<std::uint32_t>(m_perPage));
  }
  // The canvas has moved or changed size, so every pixel rectangle is out of date. The selection
  // also returns to the first window on each layout pass.
  RecomputeItems();
  m_selected = 0;
  // A resize can arrive before SetupEdits has given the fields their parent; they are not touched
  // until then.
  if (m_edits[0].parentWidget()) ShowItemValues();

  // Button row.
  const int g = (C.bottom - canvas.bottom - 50) / 3;
  // The 160 is the eight gaps of 20 between nine slots; the tenth width is for the download button
  // at the right. With canvas.left 115 and C.right 1292, sw is 101 and the slots start at 115, 236
  // and so on.
  const int sw = (C.right - canvas.left - 160) / 10, sh = g / 2;
  const int rowTop = canvas.bottom + 20;
  for (int i = 0; i < 9; ++i) {
    const int left = canvas.left + i * (sw + 20);
    const zeb::Rect slot{left, rowTop, left + sw, rowTop + sh};
    Place(&m_tools[static_cast<std::size_t>(i)], slot);
    // The save buttons take slots 5 to 7. The label tools also get a slot in this loop, but are
    // moved into the label group further down.
    if (i >= 5 && i <= 7) Place(&m_save[static_cast<std::size_t>(i - 5)], slot);
  }
  Place(&m_download, zeb::Rect{C.right - 4 - sw, rowTop, C.right - 4, rowTop + sh});
  const int rowBottom = rowTop + sh;

  // Position edits.
  const int capW = canvas.left * 2 / 3, capH = 32;
  auto pair = [&](int i, int left, int top) {
    Place(m_captionsStatic[static_cast<std::size_t>(i)], zeb::Rect{left, top, left + capW, top + capH});
    Place(&m_edits[static_cast<std::size_t>(i)], zeb::Rect{left + capW + 5, top, left + 2 * capW + 5, top + capH});
  };
  pair(0, canvas.left, rowBottom + 20);
  pair(1, canvas.left, rowBottom + 20 + capH + 20);
  const int hactLeft = canvas.left + 2 * capW + 5 + 10;
  pair(2, hactLeft, rowBottom + 20);
  pair(3, hactLeft, rowBottom + 20 + capH + 20);
  const int ippLeft = canvas.left + cw * 3 / 4;
  Place(&m_edits[4], zeb::Rect{ippLeft, rowBottom + 20, ippLeft + capW, rowBottom + 20 + capH});
  // The right edge of this caption also sets the right edge of the label group.
  const zeb::Rect cap4{ippLeft - 5 - 2 * canvas.left, rowBottom + 20, ippLeft - 5, rowBottom + 20 + capH};
  Place(m_captionsStatic[4], cap4);

  // Label group.
  const zeb::Rect group{canvas.left, rowBottom + 20 + 104, cap4.right, C.bottom - 20};
  Place(&m_group, group);
  const int gw = group.Width(), gh = group.Height();
  const zeb::Rect edit{group.left + 10, group.top + 20, group.right - gw * 2 / 3, group.bottom - gh / 2};
  Place(&m_labelEdit, edit);
  // Sized for three buttons stacked beside the text field: add, modify and delete, with delete-all
  // to the right of add.
  const int bw = (gw - 20) / 3, bh = (gh - 40) / 3;
  const zeb::Rect add{edit.right + 5, group.top + 20, edit.right + 5 + bw, group.top + 20 + bh};
  zeb::Rect modify = add;
  modify.Offset(0, bh + 5);
  zeb::Rect del = modify;
  del.Offset(0, bh + 5);
  zeb::Rect delAll = add;
  delAll.Offset(bw + 5, 0);
  Place(&m_tools[TOOL_ADD_LABEL], add);
  Place(&m_tools[TOOL_MODIFY_LABEL], modify);
  Place(&m_tools[TOOL_DELETE_LABEL], del);
  Place(&m_tools[TOOL_DELETE_ALL_LABELS], delAll);
  // The swatch has the size of the text field and sits 5 pixels below it. It is just a rectangle
  // for painting and hit testing, and stays empty until the first layout pass.
  m_swatch = edit;
  m_swatch.Offset(0, edit.Height() + 5);
  update();
}

// ---------------------------------------------------------------------------
// Drawing

void ZEB_AuxPvwDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_4, 0);
  FillBackground(&p, true);
  DrawLayouts(p);
}

// Paints frames first, then windows, the swatch and finally labels. Labels lie on top of windows,
// which is why mousePressEvent tests them first.
void ZEB_AuxPvwDlg::DrawLayouts(QPainter& p) {
  p.setFont(ChildFont());
  for (int i = 0; i < 6; ++i)
    zeb::gdi::FrameGdi(&p, m_layoutRects[static_cast<std::size_t>(i)], i == m_applied && i < 5 ? kRed : kGreen, 4);
  for (int t = 0; t < 6; ++t) {
    const zeb::outputs::Layout& l = zeb::outputs::Layouts()[static_cast<std::size_t>(t)];
    zeb::Rect inner = m_layoutRects[static_cast<std::size_t>(t)];
    inner.Inflate(-4, -4);
    for (int w = 0; w < zeb::outputs::kWindows; ++w) {
      const zeb::outputs::Window& win = l[static_cast<std::size_t>(w)];
      if (!win.on) continue;
      const bool canvas = t == 5;
      // The canvas uses m_itemRects, so a drag shows as it happens. Thumbnails are worked out from
      // their stored layout on each paint.
      const zeb::Rect r = canvas ? m_itemRects[static_cast<std::size_t>(w)] : zeb::outputs::ThumbnailRect(inner, win);
      // The selected index is compared in all six pictures, so the same window is marked red in
      // the thumbnails as well.
      zeb::gdi::RectangleGdi(&p, r, w == m_selected ? kRed : zeb::theme::kOrange);
      QString caption;
      zeb::ColorRef colour = zeb::theme::kOrange;
      if (w < 4) {
        caption = g_uiTexts[12 + w].isEmpty() ? QString::fromLatin1(kBusCaption[w]) : g_uiTexts[12 + w];
        colour = kBusColour[w];
      } else {
        // The canvas names the source of an input window, while thumbnails just count from 1:
        // window index 4 shows "1".
        caption = canvas ? zeb::outputs::WindowCaptionText(m_captions[static_cast<std::size_t>(w - 4)]) : QString::number(w - 3);
      }
      zeb::gdi::TextOutLeftGdi(&p, r.left + 2, r.top + 2, caption, colour, &r);
    }
  }
  // Colour swatch.
  if (!m_swatch.IsEmpty()) {
    const auto ext = zeb::gdi::GetTextExtent(p.font(), SIDS_11);
    zeb::gdi::TextOutLeftGdi(&p, m_swatch.left + 2, m_swatch.top + 2, SIDS_11, zeb::theme::kOrange);
    const zeb::Rect upper{m_swatch.left, m_swatch.top, m_swatch.right, m_swatch.top + m_swatch.Height() / 2};
    p.setPen(QPen(zeb::ToQColor(kGreen), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(upper.left, upper.top, upper.Width() - 1, upper.Height() - 1), 3, 3);
    // The colour field starts below the caption's text height, so the caption stays readable on
    // any colour.
    const zeb::Rect fill{m_swatch.left, m_swatch.top + ext.cy + 2, m_swatch.right, m_swatch.bottom};
    zeb::gdi::FillRectGdi(&p, fill, m_colour);
    zeb::gdi::RectangleGdi(&p, fill, zeb::theme::kOrange);
  }
  for (int i = 0; i < zeb::outputs::kLabels; ++i) {
    const OsdLabelRecord& l = m_labels[static_cast<std::size_t>(i)];
    if (!l.labelShown) continue;
    const zeb::Rect& r = m_itemRects[static_cast<std::size_t>(zeb::outputs::kWindows + i)];
    zeb::gdi::RectangleGdi(&p, r, m_selected == zeb::outputs::kWindows + i ? kRed : LabelColour(l));
    zeb::gdi::TextOutLeftGdi(&p, r.left + 2, r.top + 2, QString::fromStdU16String(std::u16string(l.labelText.View())), LabelColour(l));
  }
}

// ---------------------------------------------------------------------------
// Mouse

void ZEB_AuxPvwDlg::EnforceMinimum(zeb::Rect& r, int i, bool updateRaster) {
  const zeb::Rect in = CanvasInner();
  // The smallest item is 64 by 64 in raster units. With an inner canvas of 960 by 540 that is 32
  // by 32 pixels.
  const int mw = static_cast<int>(static_cast<float>(in.Width()) * 64.0f / 1920.0f);
  const int mh = static_cast<int>(static_cast<float>(in.Height()) * 64.0f / 1080.0f);
  auto v = ItemValues(i);
  if (r.Width() < mw) {
    r.right = r.left + mw;
    // If growing to the right would leave the canvas, the item is pushed back from the right edge.
    // Its left side then moves as well, so the raster position is written here; the resize code
    // would not do it when only the right side is dragged.
    if (r.right > in.right) {
      r.right = in.right;
      r.left = in.right - mw;
      if (updateRaster) v[0] = zeb::outputs::ScreenToRaster(in, r).left;
    }
  }
  if (r.Height() < mh) {
    r.bottom = r.top + mh;
    if (r.bottom > in.bottom) {
      r.bottom = in.bottom;
      r.top = in.bottom - mh;
      if (updateRaster) v[1] = zeb::outputs::ScreenToRaster(in, r).top;
    }
  }
  if (updateRaster) SetItemValues(i, v);
}

// Handles the swatch, then the thumbnails, then the canvas. A press on a thumbnail only arms a
// drag; nothing is applied until it is dropped on the canvas.
void ZEB_AuxPvwDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return MBaseDialog::mousePressEvent(e);
  const QPoint q = e->position().toPoint();
  const zeb::Point pt{q.x(), q.y()};
  if (m_swatch.Contains(pt)) OnColourSwatch();
  for (int i = 0; i < 5; ++i) {
    if (m_layoutRects[static_cast<std::size_t>(i)].Contains(pt)) {
      m_dragPending = true;
      m_pressedThumb = i;
      m_pressPoint = q;
      break;
    }
  }
  if (!m_layoutRects[5].Contains(pt)) return MBaseDialog::mousePressEvent(e);
  // Clears the mode of an earlier press, so a click on empty canvas can't continue an old move or
  // resize.
  m_mode = MODE_NONE;
  bool hit = false;
  for (int i = 0; i < zeb::outputs::kLabels && !hit; ++i) {
    if (!m_labels[static_cast<std::size_t>(i)].labelShown) continue;
    const int zone = TrackerHitTest(pt, &m_itemRects[static_cast<std::size_t>(zeb::outputs::kWindows + i)]);
    if (zone == TZ_OUTSIDE) continue;
    hit = true;
    m_zone = zone;
    // A label can be moved but not resized, since its size follows from its text. Pressing its
    // border only selects it.
    m_mode = zone == TZ_INSIDE ? MODE_MOVE : MODE_NONE;
    Select(zeb::outputs::kWindows + i);
  }
  for (int w = 0; w < zeb::outputs::kWindows && !hit; ++w) {
    if (!ItemShown(w)) continue;
    const int zone = TrackerHitTest(pt, &m_itemRects[static_cast<std::size_t>(w)]);
    if (zone == TZ_OUTSIDE) continue;
    hit = true;
    m_zone = zone;
    m_mode = zone == TZ_INSIDE ? MODE_MOVE : MODE_RESIZE;
    Select(w);
  }
  // With the mouse grabbed, the release reaches this dialog even if the pointer has left it, and
  // mouseReleaseEvent can end the mode.
  if (hit) grabMouse();
  m_lastPoint = q;
}

void ZEB_AuxPvwDlg::mouseMoveEvent(QMouseEvent* e) {
  const QPoint q = e->position().toPoint();
  if (m_dragPending) {
    const QPoint d = q - m_pressPoint;
    // A drag starts once the pointer is more than 15 pixels away in x or y, so a shaky click is
    // not taken for one. Once the picture is shown, each move is followed, even back near the
    // start.
    if (m_dragShown || std::abs(d.x()) > 15 || std::abs(d.y()) > 15) BeginLayoutDrag(e->globalPosition().toPoint());
    return;
  }
  const zeb::Point pt{q.x(), q.y()};
  // Moves outside the canvas are ignored and m_lastPoint keeps its value, so on return a moved
  // item catches up with the whole distance.
  if (!m_layoutRects[5].Contains(pt)) return;
  const zeb::Rect in = CanvasInner();
  zeb::Rect& r = m_itemRects[static_cast<std::size_t>(m_selected)];
  if (m_mode == MODE_MOVE) {
    r.Offset(q.x() - m_lastPoint.x(), q.y() - m_lastPoint.y());
    // The item is shifted back at each border instead of being cut, so moving never changes its
    // size.
    if (r.left < in.left) r.Offset(in.left - r.left, 0);
    if (r.right > in.right) r.Offset(in.right - r.right, 0);
    if (r.top < in.top) r.Offset(0, in.top - r.top);
    if (r.bottom > in.bottom) r.Offset(0, in.bottom - r.bottom);
    auto v = ItemValues(m_selected);
    const zeb::Rect raster = zeb::outputs::ScreenToRaster(in, r);
    // Only the position is taken from the pixels. Writing the size back as well would let rounding
    // change it a little on each move.
    v[0] = raster.left, v[1] = raster.top;
    SetItemValues(m_selected, v);
    const TrackerConverter toRaster = [in](const zeb::Rect* s, zeb::Rect* d) { *d = zeb::outputs::ScreenToRaster(in, *s); };
    // Tries to snap to the other visible items and stops at the first that takes. TrackerSnap
    // works on the pixel and raster rectangles together, so the result is stored from mine and not
    // converted again.
    for (int k = 0; k < kItems; ++k) {
      if (k == m_selected || !ItemShown(k)) continue;
      const auto o = ItemValues(k);
      const zeb::Rect other{o[0], o[1], o[0] + o[2], o[1] + o[3]};
      auto s = ItemValues(m_selected);
      zeb::Rect mine{s[0], s[1], s[0] + s[2], s[1] + s[3]};
      if (TrackerSnap(&r, m_itemRects[static_cast<std::size_t>(k)], &other, &mine, toRaster)) {
        SetItemValues(m_selected, {mine.left, mine.top, mine.Width(), mine.Height()});
        break;
      }
    }
  } else if (m_mode == MODE_RESIZE && m_selected < zeb::outputs::kWindows) {
    TrackerResize(m_zone, zeb::Point{q.x(), q.y()}, &r, &in, false);
    // Input windows after the first, index 5 and up, may cover at most half the raster each way,
    // 960 by 540. On an inner canvas 960 pixels wide that is 480. OnEditCommitted keeps the same
    // limit for typed values.
    if (m_selected >= 5) {
      const int xw = static_cast<int>(static_cast<float>(in.Width()) * 960.0f / 1920.0f);
      const int xh = static_cast<int>(static_cast<float>(in.Height()) * 540.0f / 1080.0f);
      r.right = std::min(r.right, r.left + xw);
      r.bottom = std::min(r.bottom, r.top + xh);
    }
    if (r.left < in.left) r.Offset(in.left - r.left, 0);
    r.right = std::min(r.right, in.right);
    if (r.top < in.top) r.Offset(0, in.top - r.top);
    r.bottom = std::min(r.bottom, in.bottom);
    // Must come after the limits above, because they can make the rectangle smaller than the
    // minimum.
    EnforceMinimum(r, m_selected, true);
    const zeb::Rect raster = zeb::outputs::ScreenToRaster(in, r);
    auto v = ItemValues(m_selected);
    // Only the values that the dragged side or corner affects are written. Dragging the right side
    // changes the width alone, so left, top and height keep their exact numbers and don't drift
    // through pixel rounding.
    const bool hs = m_zone == TZ_LEFT || m_zone == TZ_TOP_LEFT || m_zone == TZ_BOTTOM_LEFT;
    const bool vs = m_zone == TZ_TOP || m_zone == TZ_TOP_LEFT || m_zone == TZ_TOP_RIGHT;
    const bool hact = m_zone != TZ_TOP && m_zone != TZ_BOTTOM;
    const bool vact = m_zone != TZ_LEFT && m_zone != TZ_RIGHT;
    if (hs) v[0] = raster.left;
    if (vs) v[1] = raster.top;
    if (hact) v[2] = raster.Width();
    if (vact) v[3] = raster.Height();
    SetItemValues(m_selected, v);
  } else {
    // No move or resize is going on, so only the cursor changes, according to the zone of the
    // selected item.
    const int zone = TrackerHitTest(pt, &r);
    setCursor(GetTrackerCursor(zone));
    m_lastPoint = q;
    return;
  }
  ShowItemValues();
  setCursor(GetTrackerCursor(m_zone));
  m_lastPoint = q;
  update();
}

// Ends either a thumbnail drag or a canvas action. A thumbnail that was pressed but never dragged
// far enough changes nothing.
void ZEB_AuxPvwDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return MBaseDialog::mouseReleaseEvent(e);
  if (m_dragPending) {
    m_dragPending = false;
    releaseMouse();
    if (!m_dragShown) return;
    EndLayoutDrag();
    const QPoint q = e->position().toPoint();
    if (m_layoutRects[5].Contains(zeb::Point{q.x(), q.y()})) ApplyThumbnail(m_pressedThumb);
    return;
  }
  releaseMouse();
  m_mode = MODE_NONE;
  // Passing false corrects the pixel rectangle only and leaves the stored raster values as they
  // are.
  EnforceMinimum(m_itemRects[static_cast<std::size_t>(m_selected)], m_selected, false);
  ShowItemValues();
  if (m_selected >= zeb::outputs::kWindows) {
    // Labels go to the machine as soon as they are dropped, whereas windows wait for the download.
    if (!GetSystemContext().GetCurrentState()) return;
    SendLabel(m_selected - zeb::outputs::kWindows);
  }
  update();
}

// Called for every move of the drag. The first call builds the picture and grabs the mouse, later
// ones only move the picture.
void ZEB_AuxPvwDlg::BeginLayoutDrag(QPoint screen) {
  if (!m_dragShown) {
    QPixmap picture = m_dragBitmap.isNull() ? QPixmap(128, 69) : m_dragBitmap.copy(0, 0, 128, 69);
    if (m_dragBitmap.isNull()) picture.fill(zeb::ToQColor(zeb::theme::kOrange));
    setCursor(Qt::ArrowCursor);
    m_dragImage.Begin(picture, QPoint(50, 50), screen);
    grabMouse();
    m_dragShown = true;
  }
  m_dragImage.Move(screen);
}

void ZEB_AuxPvwDlg::EndLayoutDrag() {
  m_dragImage.End();
  m_dragShown = false;
}

// Copies a thumbnail's layout into the edited one, replacing unsaved changes. Nothing is sent
// until the user downloads.
void ZEB_AuxPvwDlg::ApplyThumbnail(int t) {
  if (t < 0 || t >= 5) return;
  m_applied = t;
  const zeb::outputs::Layout& l = zeb::outputs::Layouts()[static_cast<std::size_t>(t)];
  zeb::outputs::Layouts()[zeb::outputs::kEditedLayout] = l;
  // The first two layouts count as ten inputs per page. For user layouts the visible input windows
  // are counted, so with windows 4 to 9 on the result is 6.
  if (t <= 1) {
    m_perPage = 10;
  } else {
    m_perPage = 0;
    for (int w = 4; w < zeb::outputs::kWindows; ++w) m_perPage += l[static_cast<std::size_t>(w)].on ? 1 : 0;
  }
  m_edits[4].SetValue(static_cast<float>(m_perPage));
  if (m_inputPage) m_inputPage->SetInputsPerPage(static_cast<std::uint32_t>(m_perPage));
  // Brings the bus buttons in line with the new layout, as window index and tool index are the
  // same for these four.
  for (int i = 0; i < 4; ++i) SetToolState(i, l[static_cast<std::size_t>(i)].on);
  RecomputeItems();
  Select(0);
  if (MachineState* s = GetSystemContext().GetCurrentState()) zeb::outputs::RebuildInputWindowSources(*s, m_captions);
  update();
}

void ZEB_AuxPvwDlg::SetToolState(int tool, bool checked) {
  CGdipButton& b = m_tools[static_cast<std::size_t>(tool)];
  b.SetChecked(checked ? 1 : 0);
  b.SetTextColor(checked ? zeb::theme::kOrange : zeb::theme::kLightText);
}

// ---------------------------------------------------------------------------
// Edits and buttons

void ZEB_AuxPvwDlg::OnEditCommitted(int id) {
  const int value = static_cast<int>(Edit(id).GetValue());
  if (id == IDC_MV_INPUTS_PER_PAGE) {
    m_perPage = std::clamp(value, 1, 10);
    zeb::outputs::Layout& l = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout];
    // The first m_perPage input windows go on and the rest off: 3 leaves windows 4, 5 and 6 on.
    for (int k = 0; k < zeb::outputs::kInputWindows; ++k) l[static_cast<std::size_t>(4 + k)].on = k < m_perPage;
    if (m_inputPage) m_inputPage->SetInputsPerPage(static_cast<std::uint32_t>(m_perPage));
    update();
    return;
  }
  if (id < IDC_MV_HPOS || id > IDC_MV_VACTIVE) return;
  auto v = ItemValues(m_selected);
  const bool inputWindow2Plus = m_selected >= 5 && m_selected < zeb::outputs::kWindows;
  const int hpos = static_cast<int>(Edit(IDC_MV_HPOS).GetValue()), vpos = static_cast<int>(Edit(IDC_MV_VPOS).GetValue());
  const int hact = static_cast<int>(Edit(IDC_MV_HACTIVE).GetValue()), vact = static_cast<int>(Edit(IDC_MV_VACTIVE).GetValue());
  int shown = value;
  switch (id) {
    // A position gives way to the size. With a width of 640, typing 1500 would end at 2140, so
    // 1280 is used.
    case IDC_MV_HPOS: shown = value + hact > 1920 ? std::max(1920 - hact, 0) : value; v[0] = shown; break;
    case IDC_MV_VPOS: shown = value + vact > 1080 ? std::max(1080 - vact, 0) : value; v[1] = shown; break;
    case IDC_MV_HACTIVE:
      // A size gives way to the position. At HPos 200, typing 1200 ends at 1400 and fits, but an
      // input window after the first is then cut to 960.
      shown = value + hpos > 1920 ? std::max(1920 - hpos, 0) : value;
      if (inputWindow2Plus) shown = std::min(shown, 960);
      v[2] = shown;
      break;
    case IDC_MV_VACTIVE:
      shown = value + vpos > 1080 ? std::max(1080 - vpos, 0) : value;
      if (inputWindow2Plus) shown = std::min(shown, 540);
      v[3] = shown;
      break;
    default: break;
  }
  // Shows the corrected number, so the field and the stored value agree.
  if (shown != value) Edit(id).SetValue(static_cast<float>(shown));
  SetItemValues(m_selected, v);
  RecomputeItem(m_selected);
  update();
}

void ZEB_AuxPvwDlg::OnToolButton(int id) {
  const int i = id - IDC_MV_TOOL_FIRST;
  if (i < 0 || i >= 9) return;
  CGdipButton& b = m_tools[static_cast<std::size_t>(i)];
  if (i <= TOOL_INPUT_PAGE) b.SetTextColor(b.IsChecked() ? zeb::theme::kOrange : zeb::theme::kLightText);
  switch (i) {
    case TOOL_PROGRAM: case TOOL_PREVIEW: case TOOL_AUX_PGM: case TOOL_AUX_PVW:
      zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][static_cast<std::size_t>(i)].on = b.IsChecked() != 0;
      break;
    case TOOL_INPUT_PAGE:
      // The page is placed again at each opening, since the dialog may have been moved without a
      // resize.
      if (m_inputPage) {
        const QPoint tl = mapToGlobal(QPoint(0, 0));
        m_inputPage->setGeometry(tl.x(), tl.y(), width(), height());
        m_inputPage->SetInputsPerPage(static_cast<std::uint32_t>(m_perPage));
        m_inputPage->ShowPanel(true);
        m_inputPage->raise();
      }
      break;
    // The label commands repaint by themselves where they change something, so they return without
    // the common update.
    case TOOL_ADD_LABEL: OnAddLabel(); return;
    case TOOL_DELETE_LABEL: OnDeleteLabel(); return;
    case TOOL_MODIFY_LABEL: OnModifyLabel(); return;
    case TOOL_DELETE_ALL_LABELS: OnDeleteAllLabels(); return;
    default: break;
  }
  update();
}

// ---------------------------------------------------------------------------
// Labels

void ZEB_AuxPvwDlg::LabelSizeFromText(OsdLabelRecord& l, zeb::outputs::LabelWidth width) {
  // Sets the label's width and height from its current text, so the text must be assigned before
  // this is called. The canvas width goes into the result as well.
  const QFontMetrics fm(font());
  const QString text = QString::fromStdU16String(std::u16string(l.labelText.View()));
  zeb::outputs::LabelSize(fm.horizontalAdvance(text), fm.height(), CanvasInner().Width(), l.labelWidth, l.labelHeight, width);
}

void ZEB_AuxPvwDlg::SendLabel(int p) {
  if (p < 0 || p >= zeb::outputs::kLabels) return;
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s) return;
  // The label is put into the machine state before the command goes out, because the command
  // carries only the slot number and 0xAA, not the text, colour or position.
  s->osdLabels[p] = m_labels[static_cast<std::size_t>(p)];
  std::uint8_t d[32] = {};
  d[0] = static_cast<std::uint8_t>(p);
  d[1] = 0xAA;
  c.SendCommand(CMD_MV_LABEL, d);
}

void ZEB_AuxPvwDlg::OnAddLabel() {
  if (!GetSystemContext().GetCurrentState()) return;
  const QString typed = m_labelEdit.text();
  if (typed.isEmpty()) {
    zeb::CurrentDialogSeams().showMessage(SIDS_6, 0);
    return;
  }
  // Takes the first free slot, so deleted slots are used again. If all are taken, nothing is
  // added.
  int p = 0;
  while (p < zeb::outputs::kLabels && m_labels[static_cast<std::size_t>(p)].labelShown) ++p;
  if (p == zeb::outputs::kLabels) return;
  OsdLabelRecord& l = m_labels[static_cast<std::size_t>(p)];
  l.labelShown = 1;
  // The normalized text goes into the record and back into the field, so the user sees what was
  // really stored.
  const QString text = zeb::outputs::NormalizeLabelText(typed);
  l.labelText.Assign(text.toStdU16String());
  m_labelEdit.setText(text);
  LabelSizeFromText(l);
  l.labelX = 0, l.labelY = 0;
  l.labelRed = static_cast<std::uint8_t>(m_colour & 0xFF);
  l.labelGreen = static_cast<std::uint8_t>((m_colour >> 8) & 0xFF);
  l.labelBlue = static_cast<std::uint8_t>((m_colour >> 16) & 0xFF);
  l.labelSize = 7;
  RecomputeItem(zeb::outputs::kWindows + p);
  SendLabel(p);
  update();
}

void ZEB_AuxPvwDlg::OnDeleteLabel() {
  if (!GetSystemContext().GetCurrentState()) return;
  zeb::DialogSeams& ask = zeb::CurrentDialogSeams();
  // A result of 1 is the OK button; any other answer cancels. The question comes before the check
  // that a label is selected.
  if (ask.showMessage(SIDS_7, MB_OKCANCEL_FLAG) != 1) return;
  if (m_selected < zeb::outputs::kWindows) {
    ask.showMessage(SIDS_8, 0);
    return;
  }
  const int p = m_selected - zeb::outputs::kWindows;
  OsdLabelRecord& l = m_labels[static_cast<std::size_t>(p)];
  // The selection stays on a deleted label, so a second delete ends here instead of sending the
  // slot again.
  if (!l.labelShown) return;
  l.labelShown = 0;
  l.labelText.Assign({});
  SendLabel(p);
  update();
}

// Changes text, size and colour of the selected label but keeps its position. Without a visible
// label selected nothing is changed.
void ZEB_AuxPvwDlg::OnModifyLabel() {
  if (!GetSystemContext().GetCurrentState()) return;
  if (m_selected < zeb::outputs::kWindows) {
    zeb::CurrentDialogSeams().showMessage(SIDS_8, 0);
    return;
  }
  const int p = m_selected - zeb::outputs::kWindows;
  OsdLabelRecord& l = m_labels[static_cast<std::size_t>(p)];
  if (!l.labelShown) return;
  const QString text = zeb::outputs::NormalizeLabelText(m_labelEdit.text());
  l.labelText.Assign(text.toStdU16String());
  m_labelEdit.setText(text);
  LabelSizeFromText(l);
  RecomputeItem(m_selected);
  l.labelRed = static_cast<std::uint8_t>(m_colour & 0xFF);
  l.labelGreen = static_cast<std::uint8_t>((m_colour >> 8) & 0xFF);
  l.labelBlue = static_cast<std::uint8_t>((m_colour >> 16) & 0xFF);
  update();
  SendLabel(p);
}

void ZEB_AuxPvwDlg::OnDeleteAllLabels() {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s) return;
  if (zeb::CurrentDialogSeams().showMessage(SIDS_9, MB_OKCANCEL_FLAG) != 1) return;
  for (int p = 0; p < zeb::outputs::kLabels; ++p) {
    OsdLabelRecord& l = m_labels[static_cast<std::size_t>(p)];
    l.labelShown = 0;
    l.labelText.Assign({});
    s->osdLabels[p] = l;
  }
  // All slots are cleared in the dialog and the state first; then a single command with 0xBB
  // covers them, instead of one command per label.
  std::uint8_t d[32] = {};
  d[0] = 0;
  d[1] = 0xBB;
  c.SendCommand(CMD_MV_LABEL, d);
  update();
}

void ZEB_AuxPvwDlg::OnColourSwatch() {
  // The chooser opens with the selected label's own colour. Picking another one only sets
  // m_colour; the label takes it over with the modify button.
  if (m_selected >= zeb::outputs::kWindows) m_colour = LabelColour(m_labels[static_cast<std::size_t>(m_selected - zeb::outputs::kWindows)]);
  if (const auto chosen = zeb::CurrentDialogSeams().chooseColor(this, m_colour)) m_colour = *chosen;
  update();
}

void ZEB_AuxPvwDlg::OnEditChar(int ch) {
  if (!m_labelEdit.hasFocus()) return;
  // Character 8 is backspace and must pass, as it is editing and not label text.
  if (ch == 8 || zeb::outputs::IsLabelChar(static_cast<char16_t>(ch))) return;
  zeb::CurrentDialogSeams().showMessage(SIDS_10, 0);
  // The refused character is taken out of the text, and the cursor is put at the end because
  // setting the text loses its place.
  const QString text = zeb::outputs::RemoveChar(m_labelEdit.text(), QChar(static_cast<char16_t>(ch)));
  m_labelEdit.setText(text);
  m_labelEdit.setSelection(static_cast<int>(text.size()), 0);
  m_labelEdit.setCursorPosition(static_cast<int>(text.size()));
}

void ZEB_AuxPvwDlg::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  if (m_labelEdit.hasFocus() && !t.isEmpty()) {
    const char16_t c = t.at(0).unicode();
    // Lets through the codes from 32, the space, to 90, capital Z. A small "a" is 97 and brings up
    // the message. Qt hands a key to the dialog here only if the text field did not accept it.
    if (c < 32 || c > 90) {
      zeb::CurrentDialogSeams().showMessage(SIDS_10, 0);
      return;
    }
  }
  MBaseDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Machine exchange

void ZEB_AuxPvwDlg::OnDownload() {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s) return;
  // Checked before anything is written, so a refused layout leaves the machine state untouched.
  if (WindowsOverlap()) {
    zeb::CurrentDialogSeams().showMessage(SIDS_5, 0);
    return;
  }
  zeb::outputs::WriteLayoutToState(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout], *s);
  // Labels and windows must both be in the state before the sections are sent.
  for (int p = 0; p < zeb::outputs::kLabels; ++p) s->osdLabels[p] = m_labels[static_cast<std::size_t>(p)];
  c.SendStateSection(SEC_MULTIVIEW_A);
  c.SendStateSection(SEC_MULTIVIEW_B);
  // The machine takes the sections first; the apply follows on a timer, the UI stays free.
  m_applyTimer.start();
}

void ZEB_AuxPvwDlg::SendApply() {
  std::uint8_t d[32] = {};
  GetSystemContext().SendCommand(CMD_MV_APPLY, d);
}

// Both arrays must hold kInputWindows entries. They are copied first, and a null pointer or no
// machine makes the call do nothing. The new sources are set in the state before the command is
// sent, since its data bytes are all zero.
void ZEB_AuxPvwDlg::SetInputWindows(const std::uint32_t* keys, const std::int32_t* subs) {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s || !keys || !subs) return;
  std::array<std::uint32_t, zeb::outputs::kInputWindows> k{};
  std::array<std::int32_t, zeb::outputs::kInputWindows> u{};
  std::copy(keys, keys + zeb::outputs::kInputWindows, k.begin());
  std::copy(subs, subs + zeb::outputs::kInputWindows, u.begin());
  zeb::outputs::SetInputWindowSources(*s, k, u, m_captions);
  update();
  std::uint8_t d[32] = {};
  c.SendCommand(CMD_MV_INPUT_WINDOWS, d);
}

// Replaces the edited layout and all labels with the machine's state, so changes not yet
// downloaded are lost. Without a machine everything stays as it is.
void ZEB_AuxPvwDlg::LoadLayoutFromMachine() {
  CSystemContext& c = GetSystemContext();
  const MachineState* s = c.GetCurrentState();
  if (!s) return;
  if (m_inputPage) m_inputPage->ResetCells();
  zeb::outputs::Layout& l = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout];
  const int shown = zeb::outputs::ReadLayoutFromState(*s, l);
  for (int p = 0; p < zeb::outputs::kLabels; ++p) m_labels[static_cast<std::size_t>(p)] = s->osdLabels[p];
  // Cell items of windows whose source is unknown keep a plain caption rather than whatever was there.
  std::array<zeb::outputs::Cell, zeb::outputs::kInputWindows> items{};
  for (int k = 0; k < zeb::outputs::kInputWindows; ++k) {
    const int cell = m_inputPage ? m_inputPage->Pages().PageCellIndex(k) : k;
    items[static_cast<std::size_t>(k)] = zeb::outputs::Cell{static_cast<std::uint32_t>(cell), 0, 0};
    const MvInputWindow& r = s->mvInputWindows[k];
    // One byte holds two numbers, the port in the low half and the sub-index in the high half:
    // 0x23 is port 3, sub 2.
    const std::uint8_t port = r.mvPage & 0x0F;
    const int sub = r.mvPage >> 4;
    if (const auto cap = zeb::outputs::CaptionFor(*s, r.mvInput, port, sub)) {
      m_captions[static_cast<std::size_t>(k)] = *cap;
      // The key has the input in the low byte and the port above it, so input 5 on port 3 becomes
      // 0x0305.
      items[static_cast<std::size_t>(k)] =
          zeb::outputs::Cell{static_cast<std::uint32_t>(*cap), static_cast<std::uint16_t>(r.mvInput | port << 8), sub};
    }
  }
  m_perPage = shown;
  RecomputeItems();
  for (int p = 0; p < zeb::outputs::kLabels; ++p) {
    // The size is worked out again from the text in this dialog's font, replacing the one read
    // from the machine, and the pixel rectangle follows.
    LabelSizeFromText(m_labels[static_cast<std::size_t>(p)], zeb::outputs::LabelWidth::OfText);
    RecomputeItem(zeb::outputs::kWindows + p);
  }
  if (m_selected < zeb::outputs::kWindows) ShowItemValues();
  zeb::PostMultiviewChanged(m_page);
  // A count of 0 is outside the field's range of 1 to 10, so the field then keeps its old number.
  if (shown > 0) m_edits[4].SetValue(static_cast<float>(shown));
  if (m_inputPage) {
    m_inputPage->SetPageCells(items);
    m_inputPage->SetInputsPerPage(static_cast<std::uint32_t>(shown));
  }
  update();
}

void ZEB_AuxPvwDlg::ApplyFollowKeyboardPreference() {
  CSystemContext& c = GetSystemContext();
  // With the preference off the layout is neither changed nor sent.
  if (!c.preferences[0]) return;
  zeb::outputs::Layout& l = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout];
  // Program and preview windows go on or off as a pair with the main flag, the two AUX windows
  // with the AUX flag. The result then takes the same path as a click on the download button,
  // including the overlap check.
  l[0].on = l[1].on = c.mainTakeFlag == 1;
  l[2].on = l[3].on = c.auxTakeFlag == 2;
  zeb::SendMessage(this, WM_COMMAND, IDC_MV_DOWNLOAD, 0);
}

void ZEB_AuxPvwDlg::OnSaveUserLayout(int id) {
  // Button 0 gives n = 1, which is layout 2 in memory and user file 0.
  const int n = id - IDC_MV_SAVE_USER_FIRST + 1;
  if (n < 1 || n > 3) return;
  if (WindowsOverlap()) {
    zeb::CurrentDialogSeams().showMessage(SIDS_5, 0);
    return;
  }
  // The copy in memory is made first, so the layout can be used in this session even when there is
  // no project to save a file in.
  zeb::outputs::Layouts()[static_cast<std::size_t>(n + 1)] = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout];
  const QString path = zeb::outputs::UserLayoutPath(n - 1);
  if (path.isEmpty()) qCInfo(lcUi) << "user layout" << n << "kept in memory only: no project";
  else zeb::outputs::SaveUserLayoutFile(path, zeb::outputs::Layouts()[static_cast<std::size_t>(n + 1)]);
  update();
}

// ---------------------------------------------------------------------------
// Forwards to the input page

void ZEB_AuxPvwDlg::DragInputOver(int input, zeb::Point screen) {
  // Dragging a whole input is passed on only while this dialog is visible. The other forwards need
  // just an existing input page.
  if (isVisible() && m_inputPage) m_inputPage->DragInputOver(input, screen);
}
void ZEB_AuxPvwDlg::PutInput(int input) {
  if (m_inputPage) m_inputPage->PutInput(input);
}
void ZEB_AuxPvwDlg::PutInputQuad(int input, int quarter) {
  if (m_inputPage) m_inputPage->PutInputQuad({zeb::InputPiece::Quarter, input, quarter});
}
void ZEB_AuxPvwDlg::DragInputQuadOver(int input, int quarter, zeb::Point screen) {
  if (m_inputPage) m_inputPage->DragInputQuadOver({zeb::InputPiece::Quarter, input, quarter}, screen);
}
void ZEB_AuxPvwDlg::PutInputSplit(int input, int part) {
  // The piece kind is RightPart for every split; the part number tells the pieces apart.
  if (m_inputPage) m_inputPage->PutInputSplit({zeb::InputPiece::RightPart, input, part});
}
void ZEB_AuxPvwDlg::DragInputSplitOver(int input, int part, zeb::Point screen) {
  if (m_inputPage) m_inputPage->DragInputSplitOver({zeb::InputPiece::RightPart, input, part}, screen);
}
void ZEB_AuxPvwDlg::MoveCellSelection(bool forward) {
  if (m_inputPage) m_inputPage->StepPageSelection(forward);
}
