#include "presets/rename_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "core/color.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "presets/preset_picture.h"
#include "ui/dialog_units.h"
#include "ui/shell_messages.h"

namespace {
// The first edit-finish notification of the run is the one the edit sends
// when the dialog first loses the focus at start; it commits nothing.
bool g_skipFirstEditFinish = true;
}  // namespace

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
    if (g_skipFirstEditFinish) {
      g_skipFirstEditFinish = false;
      return 0;
    }
    // A commit hides the dialog; the focus loss that follows commits nothing more.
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
  m_name = m_edit.text();
  if (m_name.isEmpty()) m_name = QString::number(n % zeb::kPresetsPerPage + 1);

  const QImage picture = zeb::presets::RenderNamePicture(m_name, zeb::presets::NamePictureFont(PrimaryScreenWidth()));
  CSystemContext& c = GetSystemContext();
  // Every machine the name is for; a machine without a MAC text has no folder.
  QStringList macs;
  if (c.groupMode == 0) {
    macs << c.GetCurrentMacText();
  } else {
    const int g = c.currentGroup;
    if (g >= 0 && g < CSystemContext::kGroups)
      for (int i = 0; i < CSystemContext::kGroupPlaces; ++i)
        if (c.groupMembers[g][i] != 0) macs << c.GetMacTextByLastOctet(c.groupMembers[g][i]);
  }
  QString written;
  for (const QString& mac : macs) {
    if (mac.isEmpty()) continue;
    const QString path = GetPresetBitmapPath(n, mac);
    if (zeb::presets::SaveNamePicture(picture, path)) written = path;
    else qCInfo(lcFiles) << "preset name picture not written:" << path;
  }
  if (n / zeb::kPresetsPerPage == m_shownPage && !written.isEmpty()) {
    zeb::presets::KeyPicture rows{};
    if (zeb::presets::ReadKeyPicture(written, rows))
      c.SendPresetIcon(uint8_t(zeb::presets::KeyOfPreset(n)), rows.data(), uint8_t(zeb::presets::DisplayOfPreset(n)));
  }
  const QString name = m_name;
  if (m_renamed) m_renamed(n, name);
}
