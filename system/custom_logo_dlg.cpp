/*
 * Shows the lock logos in a grid and lets the user replace one by double-click or delete it by its
 * button. Importing and deleting change the file first and then call RefreshSlot, which brings the
 * slot's picture, placeholder flag and delete button in line with the disk. The first show loads
 * the slots through the same method. resizeEvent computes the slot rectangles that paintEvent
 * draws into.
 */
#include "system/custom_logo_dlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "core/log.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "platform/file_io.h"
#include "ui/dialog_seams.h"
#include "ui/message_dlg.h"

namespace {
// Shown when a chosen file is refused; the language file may replace it.
QString NotPngText() {
  const QString t = LangString(QStringLiteral("IDS_LOGO_NOT_PNG"));
  return t.isEmpty() ? QStringLiteral("The file is not a readable PNG picture.") : t;
}
}  // namespace

ZEB_CustomLogoDlg::ZEB_CustomLogoDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 158, false, 0, true, false) {}

ZEB_CustomLogoDlg::~ZEB_CustomLogoDlg() {
  for (ImageHolder& h : m_images) h.Free();
}

bool ZEB_CustomLogoDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  ApplyChildFont();
  for (int s = 0; s < kLockLogoSlots; ++s) {
    CGdipButton& b = DeleteButton(s);
    // The position is provisional, as resizeEvent places the buttons. They stay hidden until
    // RefreshSlot finds a file that may be deleted.
    b.Create(QString(), zeb::Rect{0, 0, 16, 16}, this, IDC_LOGO_DELETE_FIRST + s);
    b.LoadNormalImage(158);
    connect(&b, &QAbstractButton::clicked, this, [this, s] { OnDeleteButton(s); });
    b.hide();
  }
  return true;
}

// LoadAllLogos sets the flag, so showing the page again does not read the files a second time.
void ZEB_CustomLogoDlg::showEvent(QShowEvent* e) {
  // A logo decoded is a full picture (a 1920 x 480 one takes 3.7 MB): the page
  // reads its files when a user first opens it, not with the MISC page.
  if (!m_logosLoaded) LoadAllLogos();
  MBaseDialog::showEvent(e);
}

void ZEB_CustomLogoDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  update();
}

void ZEB_CustomLogoDlg::RefreshSlot(int s, const QString& path) {
  if (s < 0 || s >= kLockLogoSlots) return;
  ImageHolder& img = m_images[static_cast<std::size_t>(s)];
  const bool exists = QFileInfo(path).isFile();
  // Freed before either load, so the previous picture does not linger in the slot when the new one
  // cannot be loaded.
  img.Free();
  if (exists) {
    LoadImageFromFile(path, &img, kMaxLogoBytes);
  } else {
    LoadImageFromResource(300, "PNG", &img);
  }
  // Depends on the file being there, not on its decoding: an unreadable logo is not marked as a
  // placeholder.
  m_placeholder[static_cast<std::size_t>(s)] = !exists;
  // The first three slots, files 1 to 3, have no delete button even when their file exists.
  DeleteButton(s).setVisible(exists && s > 2);
  update(SlotRect(s).ToQRect());
}

void ZEB_CustomLogoDlg::LoadAllLogos() {
  m_logosLoaded = true;
  // Slots count from 0 and logo files from 1.
  for (int s = 0; s < kLockLogoSlots; ++s) RefreshSlot(s, zeb::LockLogoFile(s + 1));
}

bool ZEB_CustomLogoDlg::ImportLogo(int s, const QString& source) {
  if (s < 0 || s >= kLockLogoSlots) return false;
  QFile in(source);
  const QFileInfo fi(source);
  if (!fi.isFile() || fi.size() > kMaxLogoBytes || !in.open(QIODevice::ReadOnly)) {
    qCWarning(lcFiles) << "logo import: cannot read" << source;
    zeb::CurrentDialogSeams().showMessage(NotPngText(), 0);
    return false;
  }
  // Asks for one byte more than allowed, so a file that grew after the size check above is still
  // noticed.
  const QByteArray bytes = in.read(kMaxLogoBytes + 1);
  QImage probe;
  // The decoded picture only proves that the file is readable; the original bytes are what gets
  // stored.
  if (bytes.size() > kMaxLogoBytes || !probe.loadFromData(bytes, "PNG") || probe.isNull()) {
    qCWarning(lcFiles) << "logo import: not a readable PNG picture:" << source;
    zeb::CurrentDialogSeams().showMessage(NotPngText(), 0);
    return false;
  }
  const QString target = zeb::LockLogoFile(s + 1);
  QDir().mkpath(zeb::LockLogoFolder());
  const char* why = "";
  // On failure the method returns before RefreshSlot, so the slot goes on showing the picture it
  // had.
  if (!zeb::ReplaceFileContent(target, bytes, &why)) {
    qCWarning(lcFiles) << "logo import: cannot write" << target << zeb::ReasonText(why, errno);
    return false;
  }
  RefreshSlot(s, target);
  return true;
}

void ZEB_CustomLogoDlg::OnDeleteButton(int s) {
  if (s < 0 || s >= kLockLogoSlots) return;
  // Only the answer 1 goes on to delete; any other leaves the file alone.
  if (zeb::CurrentDialogSeams().showMessage(SIDS_64, MB_OKCANCEL_FLAG) != 1) return;
  const QString path = zeb::LockLogoFile(s + 1);
  if (!QFile::remove(path)) qCWarning(lcFiles) << "logo delete failed:" << path;
  // Runs even when the removal failed, so the slot shows what is really on the disk.
  RefreshSlot(s, path);
}

void ZEB_CustomLogoDlg::OnDoubleClick(QPoint p) {
  for (int s = 0; s < kLockLogoSlots; ++s) {
    // A double-click in the gaps between slots matches none and does nothing.
    if (!SlotRect(s).ToQRect().contains(p)) continue;
    const QString chosen = zeb::CurrentDialogSeams().choosePngFile(this);
    if (chosen.isEmpty()) return;
    ImportLogo(s, chosen);
  }
}

void ZEB_CustomLogoDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnDoubleClick(e->position().toPoint());
  MBaseDialog::mouseDoubleClickEvent(e);
}

// Fits five slots and six gaps of 20 across the area inside the margins. A window 1128 wide leaves
// 1120; less 120 that is 1000, so each slot is 200 wide and 112 high (112.5 rounded down). The
// division by 10 before doubling keeps the width even.
std::array<zeb::Rect, kLockLogoSlots> ZEB_CustomLogoDlg::Layout(const zeb::Rect& window) {
  const zeb::Rect R{window.left + 4, window.top + 36, window.right - 4, window.bottom - 4};
  const int w = ((R.Width() - 120) / 10) * 2;
  const int h = w * 9 / 16;
  std::array<zeb::Rect, kLockLogoSlots> out{};
  zeb::Rect r{R.left + 20, R.top + 20, R.left + 20 + w, R.top + 20 + h};
  for (int s = 0; s < kLockLogoSlots; ++s) {
    out[static_cast<std::size_t>(s)] = r;
    // Wraps once, after the fifth slot: with the height of 112 above and a window top of 0, the
    // first row spans 56 to 168 and the second starts at 188.
    if (s == 4) r = {R.left + 20, r.bottom + 20, R.left + 20 + w, r.bottom + 20 + h};
    else r.Offset(w + 20, 0);
  }
  return out;
}

void ZEB_CustomLogoDlg::resizeEvent(QResizeEvent* e) {
  m_slots = Layout({0, 0, width(), height()});
  for (int s = 0; s < kLockLogoSlots; ++s) {
    const zeb::Rect& r = m_slots[static_cast<std::size_t>(s)];
    // A resize may come before OnInitDialog has created the buttons, and those without a control
    // id are skipped. The button hangs over the slot's top right corner, 4 pixels inside and 12
    // outside, which still fits the 20-pixel gap.
    if (DeleteButton(s).GetDlgCtrlID() != 0) DeleteButton(s).setGeometry(r.right - 4, r.top - 4, 16, 16);
  }
  MBaseDialog::resizeEvent(e);
}

void ZEB_CustomLogoDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The backgrounds go first, since they would otherwise paint over the logos.
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_63, 0);
  FillBackground(&p, true);
  for (int s = 0; s < kLockLogoSlots; ++s) {
    const ImageHolder& img = SlotImage(s);
    // A slot whose picture is not loaded or did not decode is left as plain background.
    if (img.image && !img.image->isNull()) DrawImageStretched(img.image, &p, &m_slots[static_cast<std::size_t>(s)]);
  }
}
