/*
 * Builds the busy window in two steps: the constructors only store the id and set the size, and
 * Create then runs OnInitDialog once to set the palette, place the controls and, in the derived
 * dialog, load the icon and animation. The controls are placed from the window size at that
 * moment, so the size must be set before Create.
 */
#include "ui/progress_dlg.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "core/color.h"
#include "core/text/language.h"
#include "resources/resources.h"
#include "ui/font_size.h"
#include "ui/image_utils.h"

CProgressDlg::CProgressDlg(unsigned idd, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_idd(idd) {}

CProgressDlg::~CProgressDlg() = default;

// OnInitDialog is virtual and therefore runs from here; called from the base constructor, it would
// not reach the derived override. Later calls do nothing and return true.
bool CProgressDlg::Create() {
  if (m_initialised) return true;
  m_initialised = true;
  return OnInitDialog();
}

bool CProgressDlg::OnInitDialog() {
  CreateBrushes();
  CreateControls();
  return true;
}

void CProgressDlg::CreateBrushes() {
  // Static texts light on the client grey, which is also the window's own background.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, zeb::ToQColor(zeb::theme::kClient));
  pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
  pal.setColor(QPalette::Base, zeb::ToQColor(zeb::theme::kInnerPanel));
  pal.setColor(QPalette::Text, zeb::ToQColor(zeb::theme::kLightText));
  pal.setColor(QPalette::Button, zeb::ToQColor(zeb::theme::kClient));
  setPalette(pal);
  // Qt fills the window with the palette's Window colour before paintEvent, which therefore needs
  // to draw only the frame.
  setAutoFillBackground(true);
}

void CProgressDlg::CreateControls() {
  const QRect c = rect();
  const int W = c.width(), H = c.height();
  const int third = W / 3, h3 = H / 3, h2 = H / 2;
  // At 320 x 141, third is 106, x0 is 107, h3 is 47 and h2 is 70, so the text spans y 47 to 117
  // and the animation starts at y 17.
  const int x0 = c.left() + (W - third) / 2;
  m_font = QFont(QStringLiteral("Arial"));
  m_font.setStyleHint(QFont::SansSerif);
  m_font.setPixelSize(zeb::PixelSizeForCellHeight(15));
  m_font.setBold(true);
  // A control without a parent is not set up yet. The controls are members, destroyed before the
  // QDialog base, so they leave its child list before it deletes its children.
  if (!m_text.parent()) {
    m_text.setParent(this);
    m_text.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_text.setWordWrap(true);
    m_text.setTextFormat(Qt::PlainText);
    m_text.setGeometry(x0, h3, third, h2);  // (x0, h3) to (x0 + third, h2 + h3)
    m_text.setFont(m_font);
    m_text.setText(QStringLiteral("TEST"));
    m_text.setProperty(zeb::kControlIdProperty, IDC_PROGRESS_TEXT);
    m_text.show();
  }
  if (!m_animation.parent()) {
    m_animation.setParent(this);
    m_animation.setGeometry(x0, h3 - 30, third, 25);
    m_animation.setProperty(zeb::kControlIdProperty, IDC_PROGRESS_ANIMATION);
    m_animation.show();
  }
  if (!m_progress.parent()) {
    m_progress.setParent(this);
    m_progress.setGeometry(third, h2 + h3 - 5, third, 25);
    m_progress.setProperty(zeb::kControlIdProperty, IDC_PROGRESS_BAR);
    m_progress.hide();
  }
}

void CProgressDlg::SetMessageText(const QString& text) { m_text.setText(text); }

void CProgressDlg::LoadAnimation(unsigned gifResourceId) {
  if (m_animation.IsStillPicture()) return;
  if (m_animation.LoadFromResource(gifResourceId, "GIF")) m_animation.Draw();
}

ZEB_PrograssDlg::ZEB_PrograssDlg(QWidget* parent) : CProgressDlg(252, parent) {
  resize(kWidth, kHeight);
}

bool ZEB_PrograssDlg::OnInitDialog() {
  CProgressDlg::OnInitDialog();
  QPixmap icon;
  DecodeImageBytes(zeb::res::Bytes("ICO", 128), &icon);
  // When the picture cannot be decoded the pixmap stays null and the window keeps its default
  // icon.
  if (!icon.isNull()) setWindowIcon(QIcon(icon));
  LoadAnimation(254);
  return true;
}

void ZEB_PrograssDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(zeb::ToQColor(zeb::theme::kGreen));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline covers one pixel more than the given width and height, so 319 x 140 keeps
  // the right and bottom edges inside a 320 x 141 window.
  p.drawRect(0, 0, width() - 1, height() - 1);
}
