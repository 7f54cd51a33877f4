#pragma once
// The PNG push button of every page: a face image (normal and checked), seven
// draw states, a caption drawn over the face, toggle and radio modes, hover
// brightening and an immediate tooltip. It tells its parent only of clicks
// (the clicked() signal, the program's BN_CLICKED).
#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "core/color.h"
#include "core/rect.h"
#include "ui/image_utils.h"

class CGdipButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum DrawStateId { kNormal = 0, kPressed, kHover, kChecked, kCheckedPressed, kCheckedHover, kDisabled };
  enum TextAlign { kAlignTop = 0, kAlignCenter = 1, kAlignBottom = 2 };
  // Caption colour of the disabled look: a dark shadow one pixel right and down, then this on top.
  static constexpr zeb::ColorRef kDisabledShadow = 0x323232;
  static constexpr zeb::ColorRef kDisabledText = 0xA0A0A0;

  explicit CGdipButton(QWidget* parent = nullptr);
  ~CGdipButton() override;

  // Creates the button as a visible child of parent at rect with a control id.
  bool Create(const QString& caption, const zeb::Rect& rect, QWidget* parent, int id);

  bool LoadNormalImage(unsigned id, std::string_view type = "PNG");
  bool LoadCheckedImage(unsigned id, std::string_view type = "PNG");
  void SetEnabled(bool enable);
  void SetChecked(int state);
  int IsChecked() const { return m_nCheck; }
  void SetTextColor(zeb::ColorRef color);
  void SetToggleMode(bool on) { m_bToggle = on; }
  void SetRadioMode(bool on) { m_bRadio = on; }
  void SetTextAlign(int align) { m_nTextAlign = align; update(); }
  void SetCaption(QString text);
  void SetTooltip(QString text, bool activate);

  // The control id (also the "zebControlId" property the language files address it by).
  int GetDlgCtrlID() const { return m_id; }
  void SetDlgCtrlID(int id);

  // What the last paint drew, and the caption rectangle it used.
  int DrawState() const { return m_nDrawState; }
  zeb::Rect LastCaptionRect() const { return m_lastCaption; }
  bool IsHovering() const { return m_bHovering; }
  zeb::ColorRef TextColor() const { return m_crText; }
  bool HasTooltipControl() const { return m_tooltipActive; }

  // Hover brightening (c' = 1.05 c + 0.05) and the grey of the disabled look; alpha unchanged.
  static QImage Brighten(const QImage& src);
  static QImage Grey(const QImage& src);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void DrawStateImage(QPainter* p);
  void DrawCaption(QPainter* p, const QString& text, QRect rect, bool pressed);
  void OnMouseHover();
  void DestroyTooltipControl();
  const QImage* FaceFor(int state) const;
  // A face named by LoadNormalImage / LoadCheckedImage is decoded when it is
  // first drawn or measured, so buttons of pages not yet shown decode nothing.
  struct FaceSource {
    unsigned id = 0;
    std::string type;
    bool pending = false;
  };
  bool NameFace(int which, unsigned id, std::string_view type);
  void DecodeFace(int which);
  void DecodePendingFaces() const;

  bool m_bDisabled = false;
  bool m_bHovering = false;
  int m_nCheck = 0;
  bool m_bRadio = false;
  bool m_bToggle = false;
  bool m_bDrawChecked = false;
  std::unique_ptr<CGdiPlusBitmapResource> m_pCheckedImage;
  std::unique_ptr<CGdiPlusBitmapResource> m_pNormalImage;
  // Pre-computed looks of the faces: [0] normal, [1] checked.
  QImage m_hover[2], m_grey[2];
  FaceSource m_faceSource[2];
  QString m_tooltipText;
  bool m_tooltipActive = false;
  int m_nDrawState = kNormal;
  zeb::ColorRef m_crText = 0x141414;
  zeb::Rect m_lastClient;
  zeb::Rect m_lastCaption;
  int m_nTextAlign = kAlignCenter;
  int m_id = 0;
};
