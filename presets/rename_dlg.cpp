#include "presets/rename_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/color.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "presets/preset_picture.h"
#include "ui/dialog_units.h"
#include "ui/shell_messages.h"

ZEB_RenameDlg::ZEB_RenameDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 158, false, 0, true) {}
ZEB_RenameDlg::~ZEB_RenameDlg() = default;

bool ZEB_RenameDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  setWindowTitle(SIDS_250);
  resize(kWidth, kHeight);
  CreateTitleButtons();
  m_edit.setParent(this);
  m_edit.setProperty("zebControlId", IDC_RENAME_EDIT);
  // The template's edit is 119 x 48 dialog units: room for a name the user can read while typing.
  m_edit.setGeometry(52, 45 + kTitleHeight, zeb::DialogUnitsToPixelsX(119), zeb::DialogUnitsToPixelsY(48));
  m_edit.setAlignment(Qt::AlignCenter);
  m_edit.setFont(TitleFont());
  m_ok.Create(QStringLiteral("OK"), zeb::Rect{339, 57 + kTitleHeight, 339 + 87, 57 + kTitleHeight + 39}, this,
              IDC_RENAME_OK);
  m_ok.LoadNormalImage(171);
  m_ok.SetTextColor(zeb::theme::kLightText);
  m_ok.setFont(ChildFont());
  connect(&m_ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
  return true;
}

void ZEB_RenameDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, windowTitle(), 1);
  FillBackground(&p, true);
}

void ZEB_RenameDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  update();
}

void ZEB_RenameDlg::ShowPanel(bool show) {
  MBaseDialog::ShowPanel(show);
  if (show) {
    raise();
    activateWindow();
    m_edit.setFocus();
    m_edit.selectAll();
  }
}

bool ZEB_RenameDlg::PreTranslateMessage(QKeyEvent* e) {
  if (e->type() == QEvent::KeyPress && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    OnOk();
    return true;
  }
  return MBaseDialog::PreTranslateMessage(e);
}

zeb::LRESULT ZEB_RenameDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_EDIT_FINISH) {
    // Enter, Escape and leaving the edit commit what was typed, while the
    // dialog is shown. A notice that arrives while it is hidden commits
    // nothing: the focus loss of the edit of a dialog made hidden at start,
    // and the one that follows a commit, which hides the dialog.
    if (isVisible()) OnOk();
    return 0;
  }
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

void ZEB_RenameDlg::SetPreset(int preset, const QString& name) {
  m_preset = preset;
  m_name = name;
  m_edit.setText(name);
}

void ZEB_RenameDlg::OnOk() {
  const int n = m_preset;
  if (n < 0 || n >= 300) return;
  MBaseDialog::ShowPanel(false);
  const QString before = m_name;
  m_name = m_edit.text();
  if (m_name.isEmpty()) m_name = QString::number(n % zeb::kPresetsPerPage + 1);

  const QImage picture = zeb::presets::RenderNamePicture(m_name, zeb::presets::NamePictureFont(PrimaryScreenWidth()));
  QString written;
  if (m_renamed && !m_renamed(n, m_name, picture, &written)) {
    // Nothing was stored: the preset keeps its name.
    m_name = before;
    m_edit.setText(before);
    return;
  }
  if (n / zeb::kPresetsPerPage == m_shownPage && !written.isEmpty()) {
    zeb::presets::KeyPicture rows{};
    if (zeb::presets::ReadKeyPicture(written, rows))
      GetSystemContext().SendPresetIcon(uint8_t(zeb::presets::KeyOfPreset(n)), rows.data(),
                                        uint8_t(zeb::presets::DisplayOfPreset(n)));
  }
}
