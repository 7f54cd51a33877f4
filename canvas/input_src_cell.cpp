// InputSrcCell: layout, painting and the embedded live preview of an input tile.
#include "canvas/input_src_cell.h"

#include <utility>

#include <QPainter>
#include <QPen>

#include "canvas/canvas_geometry.h"
#include "core/color.h"
#include "ui/gdi_paint.h"

using zeb::Rect;
using zeb::Rgb;
namespace gdi = zeb::gdi;

namespace {
const QString kDefaultName = QStringLiteral("DVI-1");
const QString kNoSignal = QStringLiteral("NO SIGNAL");
const QString kVideoOnIp = QStringLiteral("Video On Ip");
constexpr zeb::ColorRef kGreen = Rgb(0, 255, 0);

// Moves a box vertically and keeps its height: {10, 5, 50, 25} moved to 40 becomes {10, 40, 50,
// 60}.
Rect MovedToTop(const Rect& r, int top) { return {r.left, top, r.right, top + r.Height()}; }

// The text centred in box x on one line; a box narrower than the text breaks
// it into lines from the box's top moved down by 2. (A text that fits is not
// laid out in a rectangle of its own whole-pixel width: the fractional width
// of its glyphs could break it there and lose its last word.)
void DrawCentred(QPainter* dc, const Rect& x, const QString& text, zeb::ColorRef colour) {
  // Measured with the painter's current font, so callers set the font first.
  const gdi::TextExtent e = gdi::GetTextExtent(dc->font(), text);
  if (x.Width() >= e.cx) {
    gdi::DrawTextGdi(dc, x, text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE, colour);
    return;
  }
  Rect r = x;
  r.Offset(0, 2);
  gdi::DrawTextGdi(dc, r, text, gdi::DT_CENTER | gdi::DT_WORDBREAK, colour);
}
}  // namespace

InputSrcCell::InputSrcCell() = default;

InputSrcCell::InputSrcCell(const Rect& rect, QWidget* parent) {
  m_cellRect = rect;
  CreateWindow(rect, parent);
  LayoutCell(rect);
  m_name = kDefaultName;
  m_remark = kDefaultName;
}

InputSrcCell::~InputSrcCell() {
  m_selectImage.Free();
  m_pictureImage.Free();
  m_deleteImage.Free();
  // m_preview is destroyed only after this body has run, so it lets go of the window before the
  // window is deleted.
  m_preview.SetHost(nullptr);
  delete m_window;
}

void InputSrcCell::CreateWindow(const Rect& rect, QWidget* parent) {
  // A tile has at most one window, and none without a parent; StartPreview then does nothing.
  if (m_window || !parent) return;
  m_window = new zeb::SdlHost(parent);
  m_window->setGeometry(rect.ToQRect());
  m_window->hide();
}

// Returns a used tile to its defaults while keeping its window; parent matters only if there is no
// window yet. The signal text, number text and delete mark switch keep their values. The picture
// is freed before LayoutCell, which chooses its arrangement by whether one is loaded.
void InputSrcCell::Reinit(const Rect& rect, QWidget* parent) {
  m_flags = 0;
  m_tileBrush = m_numberBrush = nullptr;
  m_selectImage.Free();
  m_selectImageId = 0;
  m_pictureImage.Free();
  m_deleteImage.Free();
  m_cellRect = rect;
  if (m_window)
    m_window->setGeometry(rect.ToQRect());
  else
    CreateWindow(rect, parent);
  LayoutCell(rect);
  m_name = kDefaultName;
  m_remark = kDefaultName;
  m_videoOnIp = 0;
}

void InputSrcCell::SetSelectImage(unsigned id) {
  // A large picture: decoded when the tile is first drawn selected.
  m_selectImage.Free();
  m_selectImageId = id;
}

void InputSrcCell::SetDeleteMarkImage(unsigned id) {
  m_deleteImage.Free();
  LoadImageFromResource(id, "PNG", &m_deleteImage);
}

// Loading a picture can change which arrangement applies, but the boxes move only at the next
// LayoutCell call. The same holds for SetPictureFile.
void InputSrcCell::SetTypeIcon(unsigned id) {
  m_pictureImage.Free();
  m_typeIcon = id;
  LoadImageFromResource(id, "PNG", &m_pictureImage);
  m_pictureFromFile = 0;
}

void InputSrcCell::SetPictureFile(const QString& path) {
  m_pictureImage.Free();
  LoadImageFromFile(path, &m_pictureImage, kMaxFramePictureBytes);
  // The tile shows its picture a few hundred pixels wide: one copy of that
  // size is kept, not the file's bytes beside a picture of the file's size.
  m_pictureImage.memory = QByteArray();
  QImage* img = m_pictureImage.image;
  // Either side over its limit triggers scaling, and the proportions stay: 1920x1080 becomes
  // 640x360, 1000x1000 becomes 360x360.
  if (img && (img->width() > kShownPictureWidth || img->height() > kShownPictureHeight))
    *img = img->scaled(kShownPictureWidth, kShownPictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // Set even if no image was loaded; DrawCell tests the image before it looks at this flag.
  m_pictureFromFile = 1;
}

// The brushes are borrowed, not copied, so they must outlive their use by DrawCell. Null means no
// fill.
void InputSrcCell::SetBrushes(const QBrush* tile, const QBrush* number) {
  m_tileBrush = tile;
  m_numberBrush = number;
}

void InputSrcCell::ShowDeleteMark(bool on) {
  m_deleteShown = on ? 1 : 0;
  // The tile is painted by its parent widget, so the repaint is requested there. Without a window
  // only the switch changes.
  if (m_window && m_window->parentWidget()) m_window->parentWidget()->update(m_cellRect.ToQRect());
}

// Computes the boxes in the parent's coordinates. With a picture the layout runs from the right:
// text column, 16:9 picture, then the number box in what is left. Without one it runs from the
// left: picture area, texts, number.
void InputSrcCell::LayoutCell(const Rect& rect) {
  m_cellRect = rect;
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  const int W = rect.Width(), H = rect.Height();
  if (HasPicture()) {
    m_text1 = {R - 4 - W / 3, T + H / 6 - 10, R, T + H / 4 + 22};
    m_text2 = MovedToTop(m_text1, T + H / 3 + H / 6 - 10);
    m_text3 = MovedToTop(m_text2, m_text2.top + H / 3 + H / 6 - 10);
    m_picture = {m_text1.left - 4 - (H - 16) * 16 / 9, T + 8, m_text1.left - 4, B - 8};
    // If the 16:9 picture leaves under 10 pixels for the number, its width drops to a third of the
    // tile. A 300x120 tile at 0,0 has its text at 196, so a 184-pixel picture would start at 8; it
    // starts at 92 instead.
    if (m_picture.left < L || m_picture.left - L - 8 < 10)
      m_picture = {m_text1.left - 4 - W / 3, T + 8, m_text1.left - 4, B - 8};
    m_deleteBox = {m_picture.right - 16, m_picture.top, m_picture.right, m_picture.top + 16};
    m_numberBox = {L + 4, m_text1.top, m_picture.left - 4, m_text1.top + H / 2};
    m_videoBox = MovedToTop(m_numberBox, m_numberBox.bottom + 4);
    // The moved box has the number box's height; its bottom is then reset so that it fills the
    // rest of the tile.
    m_videoBox.bottom = B - 3;
  } else {
    m_picture = {L + 8, T + 8, L + 8 + (H - 16) * 16 / 9, B - 8};
    m_text1 = {m_picture.right + 4, T + H / 6 - 10, m_picture.right + (W - m_spare.Width()) / 3 + 7, T + H / 4 + 22};
    m_text2 = MovedToTop(m_text1, T + H / 3 + H / 6 - 10);
    m_text3 = MovedToTop(m_text2, m_text2.top + H / 3 + H / 6 - 10);
    // The bottom margin repeats the gap above the first text: a 120-pixel tile with its text at 10
    // ends this box at 110.
    m_numberBox = {m_text1.right + 4, m_text1.top, R - 4, B - (m_text1.top - T)};
  }
}

// Later steps cover earlier ones: the selection picture is stretched over the finished texts, and
// the tile's own picture goes on top of it.
void InputSrcCell::DrawCell(QPainter* dc) {
  if (m_flags & kHidden) return;
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing, false);
  dc->setBrush(m_tileBrush ? *m_tileBrush : QBrush(Qt::NoBrush));
  // Qt draws an outline one pixel past the right and bottom of the rectangle, hence the reduction.
  dc->drawRoundedRect(m_cellRect.ToQRect().adjusted(0, 0, -1, -1), 5, 5);
  if (m_preview.m_active) {
    Rect f = m_picture;
    f.Inflate(1, 1);
    gdi::RectangleGdi(dc, f, zeb::theme::kGreen);
    f.Inflate(1, 1);
    gdi::RectangleGdi(dc, f, zeb::theme::kGreen);
  }
  dc->setFont(gdi::MakeFont(QStringLiteral("Arial"), 18, 700));
  gdi::TextOutLeftGdi(dc, m_text1.left, m_text1.top, m_name, zeb::theme::kLightText, &m_text1);
  gdi::TextOutLeftGdi(dc, m_text2.left, m_text2.top, m_remark, zeb::theme::kOrange, &m_text2);
  if (gdi::GetTextExtent(dc->font(), m_signal).cx > m_cellRect.Width())
    gdi::DrawTextGdi(dc, m_text3, m_signal, gdi::DT_CENTER | gdi::DT_VCENTER, zeb::theme::kOrange);
  else
    gdi::TextOutLeftGdi(dc, m_text3.left, m_text3.top, m_signal, zeb::theme::kOrange, &m_text3);
  // Only the arrangement with a picture gives this box a size, so a tile never laid out that way
  // skips it.
  if (!m_videoBox.IsEmpty()) {
    const zeb::ColorRef c = m_videoOnIp ? zeb::theme::kOrange : zeb::theme::kMidGrey;
    gdi::Draw3dRect(dc, m_videoBox, c, c);
    DrawCentred(dc, m_videoBox, kVideoOnIp, c);
  }
  dc->setFont(gdi::MakeFont(QStringLiteral("Arial"), 25, 700));
  // The text itself carries the state: only exactly this string switches the number to its
  // no-signal colours.
  const bool noSignal = m_signal == kNoSignal;
  const zeb::ColorRef numberColour = noSignal ? zeb::theme::kLightText : kGreen;
  dc->setPen(QPen(zeb::ToQColor(noSignal ? 0 : kGreen), 2));
  dc->setBrush(m_numberBrush ? *m_numberBrush : QBrush(Qt::NoBrush));
  dc->drawRoundedRect(m_numberBox.ToQRect().adjusted(1, 1, -1, -1), 4, 4);
  DrawCentred(dc, m_numberBox, m_number, numberColour);
  // The id is zeroed as it is used, so a picture that fails to load is not tried again at each
  // paint.
  if ((m_flags & kSelected) && !m_selectImage.image && m_selectImageId)
    LoadImageFromResource(std::exchange(m_selectImageId, 0u), "PNG", &m_selectImage);
  if ((m_flags & kSelected) && m_selectImage.image) DrawImageStretched(m_selectImage.image, dc, &m_cellRect);
  if (!m_preview.m_active && m_pictureImage.image) {
    // A file picture fills the area less 8 pixels on each side, while a type icon is always 96x36,
    // centred. In a 184x104 area that gives 168x88 at offset 8,8, or the icon at offset 44,34.
    const int w = m_pictureFromFile ? m_picture.Width() - 16 : 96;
    const int h = m_pictureFromFile ? m_picture.Height() - 16 : 36;
    const int x = m_picture.left + (m_picture.Width() - w) / 2;
    const int y = m_picture.top + m_picture.Height() / 2 - h / 2;
    const Rect at{x, y, x + w, y + h};
    DrawImageStretched(m_pictureImage.image, dc, &at);
    if (m_deleteShown && m_pictureFromFile && m_deleteImage.image)
      DrawImageStretched(m_deleteImage.image, dc, &m_deleteBox);
  }
  dc->restore();
}

// Any earlier view is destroyed before the host and rectangles are set, and the new one is created
// from them, so a second call restarts the preview.
void InputSrcCell::StartPreview() {
  if (!m_window) return;
  Rect q = m_picture;
  q.Offset(4, 0);
  m_window->setGeometry(QRect(q.left, q.top, PREVIEW_WIDTH, PREVIEW_HEIGHT));
  m_preview.DestroySdlView();
  m_preview.SetHost(m_window);
  m_preview.m_active = 1;
  m_preview.SetSourceRect({0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT});
  m_preview.SetDestRect({0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT});
  m_preview.CreateSdlView();
  m_preview.SetSdlWindowSize(q);
  m_preview.SetSdlWindowPos(q);
  m_preview.ShowSdlWindow(true);
}

// Also clears the "Video On Ip" state. The host window stays attached for the next start.
void InputSrcCell::StopPreview() {
  m_preview.ShowSdlWindow(false);
  m_preview.DestroySdlView();
  m_preview.m_active = 0;
  m_videoOnIp = 0;
}

// Offsets count from the laid-out picture area, not from the last position, so repeated calls do
// not add up. Positive dy moves up: an area at 208,8 with dx 10 and dy 30 puts the preview at
// 222,-22.
void InputSrcCell::MovePreview(int dx, int dy) {
  Rect q = m_picture;
  q = {m_picture.left + dx + 4, m_picture.top - dy, m_picture.left + dx + 4 + m_picture.Width(),
       m_picture.top - dy + m_picture.Height()};
  m_preview.SetSdlWindowPos(q);
}

void InputSrcCell::SetPreviewCrop(const Rect& reference, const Rect& crop) {
  // When no preview rectangle can be derived, the previous crop stays in force.
  if (Rect preview; zeb::canvas::CropToPreviewRect(reference, crop, preview)) m_preview.SetDrawSourceRect(preview);
}
