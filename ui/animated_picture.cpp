/*
 * Turns image bytes into one still picture or a list of GIF frames and composes either in a back
 * buffer, which painting only copies. A load must succeed before Draw, which renders the still or
 * sets the animation going. From then on ShowCurrent arms the timer and its timeout runs
 * AdvanceFrame, which disposes, steps and shows again. Hiding stops the timer but leaves the
 * playing flag set, so showing the widget resumes at the same frame; Stop ends both.
 */
#include "ui/animated_picture.h"

#include <QPainter>
#include <QScreen>
#include <cmath>

#include "core/files/gif_decoder.h"
#include "resources/resources.h"
#include "ui/image_utils.h"

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent) {
  // Each frame has its own delay, so ShowCurrent starts the timer anew every time.
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { AdvanceFrame(); });
}

CPictureEx::~CPictureEx() { Clear(); }

// A delay of 5 gives 50 ms, while 4, 0 and the -1 of a missing extension all give 100 ms.
int CPictureEx::FrameWaitMs(int delay) { return delay >= 5 ? delay * 10 : 100; }

bool CPictureEx::LoadFromResource(unsigned id, std::string_view type) {
  const QByteArray bytes = zeb::res::Bytes(type, int(id));
  if (bytes.isEmpty()) return false;  // a running animation keeps running
  return LoadFromMemory(bytes);
}

bool CPictureEx::LoadFromMemory(const QByteArray& data) {
  // The old picture is gone from here on, even when the new data does not load.
  Clear();
  if (data.isEmpty()) return false;
  zeb::gif::Split split;
  const bool looksGif = data.size() >= 6 && (data.startsWith("GIF87a") || data.startsWith("GIF89a"));
  if (looksGif) split = zeb::gif::SplitGif(data);
  if (!looksGif || !split.isGif) {
    if (looksGif) return false;  // a GIF header without a readable screen descriptor
    // Any other picture is shown still at its physical size on this screen.
    QImage img;
    if (!DecodeImageBytes(data, &img)) return false;
    m_still = img;
    m_hasStill = true;
    m_width = img.width();
    m_height = img.height();
    if (img.dotsPerMeterX() > 0 && img.dotsPerMeterY() > 0) {
      const double dpiX = logicalDpiX(), dpiY = logicalDpiY();
      // Dots per metre times 0.0254 is dots per inch: 300 pixels at 11811 dots per metre, about
      // 300 dpi, become 96 on a 96 dpi screen.
      m_width = int(std::lround(img.width() * dpiX / (img.dotsPerMeterX() * 0.0254)));
      m_height = int(std::lround(img.height() * dpiY / (img.dotsPerMeterY() * 0.0254)));
    }
    return CreateBackBuffer(m_width, m_height);
  }
  m_bIsGIF = true;
  m_width = split.width;
  m_height = split.height;
  if (split.frameCount == 0) {
    Clear();
    return false;
  }
  // A single frame is decoded from the whole data and kept as a still, so m_arrFrames stays empty
  // and no timer runs.
  if (split.frameCount == 1) {
    QImage img;
    if (!img.loadFromData(data, "GIF")) {
      Clear();
      return false;
    }
    m_still = img;
    m_hasStill = true;
    return CreateBackBuffer(m_width, m_height);
  }
  for (const zeb::gif::Frame& f : split.frames) {
    QImage img;
    if (!img.loadFromData(f.bytes, "GIF")) continue;  // a frame that does not decode is left out
    PictureFrame pf;
    pf.left = f.left;
    pf.top = f.top;
    pf.width = f.width ? f.width : img.width();
    pf.height = f.height ? f.height : img.height();
    pf.delay = f.delay;
    pf.disposal = f.disposal;
    // The reader may hand the frame back on the whole logical screen; keep the frame's own area.
    if (img.size() != QSize(pf.width, pf.height) && img.width() >= pf.left + pf.width &&
        img.height() >= pf.top + pf.height)
      img = img.copy(pf.left, pf.top, pf.width, pf.height);
    pf.picture = img;
    m_arrFrames.push_back(std::move(pf));
  }
  if (m_arrFrames.empty()) {
    Clear();
    return false;
  }
  return CreateBackBuffer(m_width, m_height);
}

bool CPictureEx::CreateBackBuffer(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  resize(width, height);
  m_backBuffer = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (m_backBuffer.isNull()) return false;
  m_clrBackground = palette().color(QPalette::Button);
  m_backBuffer.fill(palette().color(QPalette::Window));
  // Draw tests this flag, so a picture whose size was refused above is never rendered.
  m_bBackBufferReady = true;
  return true;
}

void CPictureEx::RenderStill() {
  QPainter p(&m_backBuffer);
  p.drawImage(QRect(0, 0, m_width, m_height), m_still);
}

bool CPictureEx::Draw() {
  if (!m_bBackBufferReady) return false;
  if (IsAnimatedGif()) {
    // Dispose of the frame that was showing, then play on from it.
    DisposeCurrent();
    // ShowCurrent returns at once unless this is set. The frame index is not reset, so Draw after
    // Stop goes on from the frame where it stopped.
    m_bIsPlaying = true;
    ShowCurrent();
    return false;
  }
  if (!m_hasStill) return false;
  RenderStill();
  update();
  return true;
}

void CPictureEx::DisposeCurrent() {
  if (m_nCurrFrame < 0 || m_nCurrFrame >= int(m_arrFrames.size())) return;
  const PictureFrame& f = m_arrFrames[size_t(m_nCurrFrame)];
  if (f.disposal == 2) {
    QPainter p(&m_backBuffer);
    // Source mode replaces the pixels, alpha included, where the default mode would blend with the
    // frame being removed.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(f.left, f.top, f.width, f.height), m_clrBackground);
  } else if (f.disposal == 3 && !m_savedArea.isNull()) {
    QPainter p(&m_backBuffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(m_savedRect.topLeft(), m_savedArea);
    // Dropping the copy keeps a second disposal from restoring it again.
    m_savedArea = QImage();
  }
}

void CPictureEx::ShowCurrent() {
  if (!m_bIsPlaying || m_arrFrames.empty()) return;
  const PictureFrame& f = m_arrFrames[size_t(m_nCurrFrame)];
  const QRect area(f.left, f.top, f.width, f.height);
  // The copy has to be taken before the frame is painted over the area.
  if (f.disposal == 3) {
    m_savedRect = area;
    m_savedArea = m_backBuffer.copy(area);
  }
  {
    QPainter p(&m_backBuffer);
    // Default blending leaves the earlier frames visible through transparent pixels, as frames
    // that hold only changes need.
    p.drawImage(area, f.picture);
  }
  update();
  // The frames go on only while the picture can be seen; showEvent plays on from here.
  if (isVisible()) m_timer.start(FrameWaitMs(f.delay));
}

void CPictureEx::showEvent(QShowEvent*) {
  // A wait already running is left alone; otherwise the frame's full delay starts over.
  if (m_bIsPlaying && !m_timer.isActive() && m_nCurrFrame >= 0 && m_nCurrFrame < int(m_arrFrames.size()))
    m_timer.start(FrameWaitMs(m_arrFrames[size_t(m_nCurrFrame)].delay));
}

void CPictureEx::hideEvent(QHideEvent*) { m_timer.stop(); }

void CPictureEx::AdvanceFrame() {
  if (m_arrFrames.empty()) return;
  // Disposal reads m_nCurrFrame, so it must run before the index moves on.
  DisposeCurrent();
  if (++m_nCurrFrame >= int(m_arrFrames.size())) {
    m_nCurrFrame = 0;
    m_backBuffer.fill(m_clrBackground);
  }
  ShowCurrent();
}

void CPictureEx::Stop() {
  m_bIsPlaying = false;
  m_timer.stop();
}

void CPictureEx::Clear() {
  // Stopping first keeps a pending timeout from advancing the frames of the next picture.
  Stop();
  m_still = QImage();
  m_hasStill = false;
  m_arrFrames.clear();
  m_backBuffer = QImage();
  m_savedArea = QImage();
  m_bBackBufferReady = false;
  m_bIsGIF = false;
  m_clrBackground = QColor(0xFF, 0xFF, 0xFF);
  m_nCurrFrame = 0;
  m_width = m_height = 0;
}

void CPictureEx::paintEvent(QPaintEvent*) {
  if (m_backBuffer.isNull()) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), m_backBuffer, QRect(0, 0, m_width, m_height));
}
