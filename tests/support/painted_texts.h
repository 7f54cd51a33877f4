#pragma once
// The texts a widget's painting draws, read from the painting itself: the
// widget renders onto a device whose engine keeps every text item (its words,
// font, colour and where its baseline starts) and nothing else. What a test
// reads here is what the paint code put on the page, not what a model holds.
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <memory>
#include <vector>

namespace zeb::test {

struct PaintedText {
  QString text;
  QFont font;
  QColor color;
  QPointF baseline;  // in the widget's coordinates
};

class TextRecordingDevice : public QPaintDevice {
 public:
  explicit TextRecordingDevice(QSize size) : size_(size), engine_(std::make_unique<Engine>(&texts_)) {}
  QPaintEngine* paintEngine() const override { return engine_.get(); }
  const std::vector<PaintedText>& Texts() const { return texts_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return 0x7FFFFFFF;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(std::vector<PaintedText>* out) : QPaintEngine(QPaintEngine::AllFeatures), out_(out) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& s) override {
      if (s.state() & DirtyTransform) transform_ = s.transform();
      if (s.state() & DirtyPen) pen_ = s.pen().color();
    }
    // Everything but text is dropped.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      out_->push_back({item.text(), item.font(), pen_, transform_.map(p)});
    }

   private:
    std::vector<PaintedText>* out_;
    QTransform transform_;
    QColor pen_;
  };

  QSize size_;
  std::vector<PaintedText> texts_;
  std::unique_ptr<Engine> engine_;
};

// Every text item w draws when it paints itself (its children left out).
inline std::vector<PaintedText> PaintedTexts(QWidget* w) {
  TextRecordingDevice device(w->size());
  w->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  return device.Texts();
}

}  // namespace zeb::test
