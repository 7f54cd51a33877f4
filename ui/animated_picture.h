#pragma once
// A static picture control that shows a still picture or plays an animated GIF.
// A GIF of two or more frames is cut into one-frame GIFs (core/gif_decoder),
// each decoded on its own; a timer on the UI thread plays them with their
// delays and disposal methods into the control's back buffer, which painting
// copies to the screen.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string_view>
#include <vector>

struct PictureFrame {
  QImage picture;  // decoded frame
  int width = 0, height = 0;
  int left = 0, top = 0;
  int delay = -1;    // hundredths of a second; -1 without a graphic control extension
  int disposal = 0;  // 0..7
};

class CPictureEx : public QWidget {
  Q_OBJECT
 public:
  explicit CPictureEx(QWidget* parent = nullptr);
  ~CPictureEx() override;

  bool LoadFromResource(unsigned id, std::string_view type);
  bool LoadFromMemory(const QByteArray& data);
  // Starts the animation (returns false) or renders the still picture (true when rendered).
  // An animation's frames go on while the widget is shown and rest while it is hidden.
  bool Draw();
  void Stop();
  bool IsPlaying() const { return m_bIsPlaying; }
  bool IsStillPicture() const { return m_hasStill; }
  bool IsAnimatedGif() const { return m_bIsGIF && m_arrFrames.size() > 1; }
  void Clear();

  // How long a frame with this delay stays: 10 ms per hundredth from 5 on, 100 ms below.
  static int FrameWaitMs(int delay);

  int FrameCount() const { return int(m_arrFrames.size()); }
  int CurrentFrame() const { return m_nCurrFrame; }
  const std::vector<PictureFrame>& Frames() const { return m_arrFrames; }
  const QImage& BackBuffer() const { return m_backBuffer; }
  QColor BackgroundColor() const { return m_clrBackground; }
  QSize PictureSize() const { return {m_width, m_height}; }

  // One step of the frame loop, as the timer runs it: dispose of the shown frame, go on to the
  // next (clearing the picture after the last) and show it. Tests drive it directly.
  void AdvanceFrame();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  bool CreateBackBuffer(int width, int height);
  void DisposeCurrent();
  void ShowCurrent();
  void RenderStill();

  bool m_bIsPlaying = false;
  int m_width = 0, m_height = 0;
  QColor m_clrBackground = QColor(0xFF, 0xFF, 0xFF);
  int m_nCurrFrame = 0;
  bool m_bIsGIF = false;
  bool m_bBackBufferReady = false;
  QImage m_backBuffer;
  QImage m_savedArea;  // what lay under a disposal-3 frame
  QRect m_savedRect;
  bool m_hasStill = false;
  QImage m_still;
  std::vector<PictureFrame> m_arrFrames;
  QTimer m_timer;
};
