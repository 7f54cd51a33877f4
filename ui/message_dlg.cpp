/*
 * Runs a modal box that shows one text with an OK button and, if flagged, a CANCEL button and a
 * picture. ShowMessage builds the box on the stack, stores text, title and flags, then runs it;
 * OnInitDialog reads the stored values, so SetMessage has to come before DoModal. The window
 * registry is the shared state that tells one request about another: the box enters it at the end
 * of OnInitDialog and leaves it in done(). Buttons, Enter and Preempt all end the run through
 * EndDialog, which calls the virtual done().
 */
#include "ui/message_dlg.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "core/text/language.h"
#include "core/monitor_utils.h"
#include "core/text/ui_texts.h"
#include "platform/window_registry.h"
#include "resources/resources.h"
#include "ui/image_utils.h"

namespace {
const QString kClassName = QStringLiteral("MyMsgDlg");
}

int ShowMessage(const QString& text, const QString* title, int flags) {
  QObject* open = nullptr;
  // A false result is the case where a box is already registered, handed back in open.
  if (!FindWindowByClass(kClassName, nullptr, open)) {
    if (auto* box = qobject_cast<ZEB_MessageDlg*>(open)) box->Preempt();
    return 0;
  }
  ZEB_MessageDlg dlg(nullptr);
  dlg.SetMessage(text, title, flags);
  return dlg.DoModal() == IDOK ? 1 : 0;
}

ZEB_MessageDlg::ZEB_MessageDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 0, false, 0, true, false, 0, 0) {
  m_title = QStringLiteral("Kelvaro");
  RegisterWindowClass();
}

// Covers a box destroyed without passing through done(); after a normal run this is a second
// unregistration of the same window, which the registry has to accept.
ZEB_MessageDlg::~ZEB_MessageDlg() { zeb::UnregisterTopLevelWindow(this); }

bool ZEB_MessageDlg::RegisterWindowClass() {
  // Boxes register themselves by class name when they open; nothing to prepare.
  return true;
}

void ZEB_MessageDlg::SetMessage(const QString& text, const QString* title, int flags) {
  m_text = text;
  m_flags = flags;
  m_title = title ? *title : SIDS_175;
}

void ZEB_MessageDlg::ApplyLanguage() { ApplyDialogLanguage(this, IDD); }

void ZEB_MessageDlg::SetupButtons() {
  for (CGdipButton& b : m_buttons) {
    b.LoadNormalImage(171, "PNG");
    b.SetTextColor(zeb::theme::kOrange);
  }
  ApplyLanguage();
}

bool ZEB_MessageDlg::OnInitDialog() {
  resize(kWidth, kHeight);
  SetNcHitTestEnabled(true);
  // These rectangles are only starting values; the layout block below places the buttons and the
  // text again.
  m_buttons[0].Create(QStringLiteral("OK"), {85, 201, 85 + 87, 201 + 44}, this, IDC_MSG_OK);
  m_buttons[1].Create(QStringLiteral("CANCEL"), {316, 201, 316 + 87, 201 + 44}, this, IDC_MSG_CANCEL);
  connect(&m_buttons[0], &QAbstractButton::clicked, this, [this] { OnButton(IDC_MSG_OK); });
  connect(&m_buttons[1], &QAbstractButton::clicked, this, [this] { OnButton(IDC_MSG_CANCEL); });
  // The labels are members as well as children. Members are destroyed before the QWidget base and
  // then drop out of its child list, so Qt doesn't delete them a second time.
  m_textCtrl.setParent(this);
  m_textCtrl.setGeometry(88, 45, 351, 110);
  m_textCtrl.setAlignment(Qt::AlignCenter);
  m_textCtrl.setWordWrap(true);
  // Messages carry names and texts from files and machines: shown as they are, never as markup.
  m_textCtrl.setTextFormat(Qt::PlainText);
  m_textCtrl.setText(QStringLiteral("Customization Msg Box"));
  m_textCtrl.setProperty(zeb::kControlIdProperty, IDC_MSG_TEXT);
  m_iconCtrl.setParent(this);
  m_iconCtrl.setGeometry(10, 107, 64, 64);
  m_iconCtrl.setProperty(zeb::kControlIdProperty, IDC_MSG_ICON);

  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  SetupButtons();
  m_iconCtrl.hide();
  m_buttons[1].setVisible(m_flags & MB_OKCANCEL_FLAG);
  // Either of the two bits is enough, and both lead to the same picture.
  if (m_flags & MB_ICON_FLAGS) {
    QPixmap pm;
    DecodeImageBytes(zeb::res::Bytes("BMP", 286), &pm);
    m_iconCtrl.setPixmap(pm);
    m_iconCtrl.show();
  }
  // Set after SetupButtons, whose language pass works on this dialog, so the caller's text is what
  // remains.
  m_textCtrl.setText(m_text);
  // The text stands in the middle of the room between the title and the buttons
  // (right of the notice sign when it shows); one button stands in the middle of
  // the box, two stand evenly either side of it, a little above the bottom edge.
  {
    constexpr int kButtonW = 87, kButtonH = 44, kBottomMargin = 22, kSide = 24, kGap = 12;
    // 288 - 22 - 44 puts the buttons at y 222; the text then runs from y 44 for 166 pixels.
    const int buttonTop = kHeight - kBottomMargin - kButtonH;
    // The box itself is not shown yet, so isVisible() would be false for every child; isHidden()
    // and isVisibleTo() tell what was asked for. QRect::right() is the last pixel inside, hence
    // the + 1: with the picture the text starts at 73 + 1 + 12 = 86, without it at 24.
    const int textLeft = m_iconCtrl.isHidden() ? kSide : m_iconCtrl.geometry().right() + 1 + kSide / 2;
    const int textTop = kTitleHeight + kGap;
    m_textCtrl.setGeometry(textLeft, textTop, kWidth - kSide - textLeft, buttonTop - kGap - textTop);
    if (m_iconCtrl.isVisibleTo(this)) m_iconCtrl.move(m_iconCtrl.x(), textTop + (buttonTop - kGap - textTop - 64) / 2);
    const int centre = kWidth / 2;
    if (m_buttons[1].isHidden()) {
      m_buttons[0].setGeometry(centre - kButtonW / 2, buttonTop, kButtonW, kButtonH);
    } else {
      constexpr int kApart = 115;  // from the box's centre to each button's centre
      // With centre 231 the buttons start at 73 and 303, leaving 73 pixels free on both outer
      // sides.
      m_buttons[0].setGeometry(centre - kApart - kButtonW / 2, buttonTop, kButtonW, kButtonH);
      m_buttons[1].setGeometry(centre + kApart - kButtonW / 2, buttonTop, kButtonW, kButtonH);
    }
  }

  // The template centres the box on the primary screen; with a second monitor it goes to the
  // monitor under the cursor.
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->geometry();
    move(g.left() + (g.width() - kWidth) / 2, g.top() + (g.height() - kHeight) / 2);
  }
  if (EnumMonitors()) {
    const QPoint c = QCursor::pos();
    QPoint topLeft;
    // When no monitor holds the cursor, topLeft is not written and the primary screen position
    // stands.
    if (CenterOnMonitor(MonitorRects, 3, {c.x(), c.y()}, size(), &topLeft)) move(topLeft);
  }
  zeb::RegisterTopLevelWindow(this, kClassName);
  return false;
}

bool ZEB_MessageDlg::CenterOnMonitor(const zeb::Rect* monitors, int count, zeb::Point cursor, QSize box,
                                     QPoint* topLeft) {
  // Where rectangles overlap, the lower index wins. A monitor from x 1920 to 3840 and a box 463
  // wide give 1920 + 960 - 231 = 2649.
  for (int i = 0; i < count; ++i) {
    const zeb::Rect& m = monitors[i];
    if (!m.Contains(cursor)) continue;
    *topLeft = QPoint(m.left + m.Width() / 2 - box.width() / 2, m.top + m.Height() / 2 - box.height() / 2);
    return true;
  }
  return false;
}

bool ZEB_MessageDlg::PreTranslateMessage(QKeyEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    // Enter confirms even when CANCEL is shown. Escape is swallowed below, so it can't dismiss the
    // box without an answer.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      EndDialog(IDOK);
      return true;
    }
    if (e->key() == Qt::Key_Escape) return true;
  }
  return MBaseDialog::PreTranslateMessage(e);
}

void ZEB_MessageDlg::OnButton(int id) {
  if (id == IDC_MSG_OK) EndDialog(IDOK);
  if (id == IDC_MSG_CANCEL) EndDialog(IDCANCEL);
}

// Going through OnButton gives the waiting ShowMessage call its normal result: 0 for a box with
// CANCEL, 1 for one with OK alone.
void ZEB_MessageDlg::Preempt() { OnButton((m_flags & MB_OKCANCEL_FLAG) ? IDC_MSG_CANCEL : IDC_MSG_OK); }

void ZEB_MessageDlg::done(int r) {
  // Leaves the registry before the run ends, so a request made while the dialog is finishing
  // doesn't find this box and can open its own.
  zeb::UnregisterTopLevelWindow(this);
  MBaseDialog::done(r);
}

void ZEB_MessageDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, m_title, 1);
  FillBackground(&p, true);
}
