// The Presets page: the store of 300 presets, its commands, selection and pages.
#include "presets/presets_dlg.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/files/file_rollback.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/log.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "platform/file_io.h"
#include "platform/profile.h"
#include "presets/preset_lamps.h"
#include "presets/preset_picture.h"
#include "ui/gdi_paint.h"
#include "ui/message_dlg.h"
#include "ui/shell_messages.h"

namespace {

constexpr unsigned kOverlayPng = 211, kDragBmp = 191, kFacePng = 169, kFaceOnPng = 170;
// The names section is kept in a machine's names file. The Main and Aux sections are the ones the
// clear commands remove from the project file.
const QString kNamesSection = QStringLiteral("PRESETREMARKNAME");
const QString kMainSection = QStringLiteral("PRESETMAINLOAD");
const QString kAuxSection = QStringLiteral("PRESETAUXLOAD");

// The number shown restarts on every page: preset 34 is shown as 34 % 30 + 1 = 5.
QString NumberText(int p) { return QString::number(p % zeb::kPresetsPerPage + 1); }
// Profile keys use the absolute number counted from 0, so preset 34 is "Preset-34" although its
// tile shows 5.
QString PresetKey(int p) { return QStringLiteral("Preset-") + QString::number(p); }
bool Valid(int p) { return p >= 0 && p < ZEB_PresetsDlg::kPresets; }

// A machine's file of a preset; empty without a project or a machine, so no
// caller writes or deletes anything in the project folder itself.
QString PresetPath(int p, const QString& mac) { return mac.isEmpty() ? QString() : GetPresetFilePath(p, mac); }
QString PicturePath(int p, const QString& mac) { return mac.isEmpty() ? QString() : GetPresetBitmapPath(p, mac); }
QString NamesPath(const QString& mac) { return mac.isEmpty() ? QString() : GetPresetNamesFilePath(mac); }

// An empty path stands for no project or no machine and is skipped. A file that cannot be removed
// is only logged, so the clear commands carry on with the rest.
void RemoveIfPresent(const QString& path) {
  if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path)) qCInfo(lcFiles) << "not deleted:" << path;
}

}  // namespace

ZEB_PresetsDlg::ZEB_PresetsDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Presets")) {
  m_detail.SetPage(this);
  // OnRenameDone does the storing; its result and the path of the last picture written go back to
  // the rename dialog.
  m_rename.SetOnRenamed([this](int preset, const QString& name, const QImage& picture, QString* lastPicture) {
    return OnRenameDone(preset, name, picture, lastPicture);
  });
}

ZEB_PresetsDlg::~ZEB_PresetsDlg() {
  // The worker runs on this object's members, so it has to be joined before they are destroyed.
  StopWorker();
  // The source set in OnInitDialog captures this page and must not outlive it.
  if (IsInitialised()) SetPresetFlagsSource({});
}

const PresetCell* ZEB_PresetsDlg::Cell(int preset) const { return Valid(preset) ? m_cells[size_t(preset)].get() : nullptr; }

// Ids index the arrays by their distance from the first id, so the ids from Save to Aux must stay
// consecutive and in the order of m_actions. An id without a button here gives null.
CGdipButton* ZEB_PresetsDlg::Button(int id) {
  if (id >= IDC_PRESET_SAVE && id <= IDC_PRESET_AUX) return &m_actions[size_t(id - IDC_PRESET_SAVE)];
  if (id == IDC_PRESET_PAGE_DOWN || id == IDC_PRESET_PAGE_UP) return &m_pageButtons[size_t(id - IDC_PRESET_PAGE_DOWN)];
  return nullptr;
}

// ---- Initialisation and layout ---------------------------------------------------

bool ZEB_PresetsDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  // Started before LoadPresetNames, which queues the first page of key pictures.
  StartWorker();
  m_detail.setParent(this);
  m_detail.Create();
  m_detail.show();
  m_rename.setParent(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  m_rename.Create();
  m_rename.hide();
  m_hiddenEdit.setParent(this);
  m_hiddenEdit.hide();
  CreateButtons();
  LoadPresetNames();
  m_pageNumber.setParent(this);
  m_pageNumber.setProperty("zebControlId", IDC_PRESET_PAGE_NUMBER);
  m_pageNumber.Setup(0, float(m_shownPage + 1), 1, 10, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
  m_pageNumber.setFont(TitleFont());
  m_pageNumber.show();
  ImageHolder bmp;
  if (LoadImageFromResource(kDragBmp, "BMP", &bmp) && bmp.image) m_dragBitmap = QPixmap::fromImage(*bmp.image);
  // LoadPresetNames builds the tiles with whatever m_layout holds at that moment, so this call has
  // to come after it to give them their rectangles for the present size.
  PlaceChildren();
  // Saved files take the presets' flags from the tiles.
  SetPresetFlagsSource([this](int p, uint8_t& m, uint8_t& a) {
    // While WritePresetFiles runs, the preset being saved still has its old flags on the tile, or
    // has no tile yet. The file must carry the new ones, so they are taken from m_savingFlags.
    if (p == m_savingPreset) {
      m = m_savingFlags.first;
      a = m_savingFlags.second;
    } else {
      GetPresetFlags(p, m, a);
    }
  });
  return true;
}

void ZEB_PresetsDlg::CreateButtons() {
  const QString captions[6] = {SIDS_214, SIDS_215, SIDS_217, SIDS_216, QStringLiteral("Main"), QStringLiteral("Aux")};
  for (int k = 0; k < 6; ++k) {
    CGdipButton& b = m_actions[size_t(k)];
    const int id = IDC_PRESET_SAVE + k;
    // The rectangle is provisional; PlaceChildren sets the real one at the end of OnInitDialog.
    b.Create(captions[k], zeb::Rect{4, 36, 4 + width() / 10, 68}, this, id);
    b.LoadNormalImage(kFacePng);
    b.SetTextColor(zeb::theme::kLightText);
    b.setFont(ChildFont());
    // Main and Aux are switches for what the next save takes in, so they alone get a checked
    // picture and toggle mode.
    if (id == IDC_PRESET_MAIN || id == IDC_PRESET_AUX) {
      b.LoadCheckedImage(kFaceOnPng);
      b.SetToggleMode(true);
      b.SetChecked(0);
    }
    connect(&b, &QAbstractButton::clicked, this, [this, id] { OnPresetButton(id); });
  }
  for (int j = 0; j < 2; ++j) {
    CGdipButton& b = m_pageButtons[size_t(j)];
    const int id = IDC_PRESET_PAGE_DOWN + j;
    b.Create(SIDS_151 + (j == 0 ? QStringLiteral(" -") : QStringLiteral(" +")), zeb::Rect{4, 36, 4 + width() / 10, 68},
             this, id);
    b.LoadNormalImage(kFacePng);
    b.SetTextColor(zeb::theme::kLightText);
    b.setFont(ChildFont());
    connect(&b, &QAbstractButton::clicked, this, [this, id] { OnPageButton(id); });
  }
}

void ZEB_PresetsDlg::PlaceChildren() {
  m_layout = zeb::presets::ComputePresetPageLayout(width(), height());
  // The panel becomes a child of this page in OnInitDialog; until then its geometry is left alone.
  if (m_detail.parentWidget() == this) m_detail.setGeometry(m_layout.panel.ToQRect());
  // All 300 tiles are placed, not just the shown ones, so a page change needs no new layout.
  // Preset 34 shares tiles[4] with preset 4.
  for (int p = 0; p < kPresets; ++p)
    if (m_cells[size_t(p)]) m_cells[size_t(p)]->Layout(m_layout.tiles[p % zeb::kPresetsPerPage]);
  for (int j = 0; j < 2; ++j) m_pageButtons[size_t(j)].setGeometry(m_layout.pageButtons[j].ToQRect());
  m_pageNumber.setGeometry(m_layout.pageNumber.ToQRect());
  for (int k = 0; k < 6; ++k) m_actions[size_t(k)].setGeometry(m_layout.actionButtons[k].ToQRect());
  update();
}

void ZEB_PresetsDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  if (IsInitialised()) PlaceChildren();
}

void ZEB_PresetsDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  m_detail.ApplyLanguage();
  m_rename.ApplyLanguage();
  // The order must match m_actions: Save, Clear, Rename, Clear All.
  const QString captions[4] = {SIDS_214, SIDS_215, SIDS_217, SIDS_216};
  for (int k = 0; k < 4; ++k) m_actions[size_t(k)].SetCaption(captions[k]);
  m_actions[4].SetCaption(QStringLiteral("Main"));
  m_actions[5].SetCaption(QStringLiteral("Aux"));
  m_pageButtons[0].SetCaption(SIDS_151 + QStringLiteral(" -"));
  m_pageButtons[1].SetCaption(SIDS_151 + QStringLiteral(" +"));
  update();
}

void ZEB_PresetsDlg::ShowPanel(bool show) {
  CHostedPage::ShowPanel(show);
  if (!show) return;
  // The tile is the source here: the buttons take the selected preset's flags, and RefreshKeyLamps
  // copies the same flags into the save switches of the system context if that preset is on the
  // shown page.
  UpdateMainAuxButtons(m_selected);
  RefreshKeyLamps();
  m_detail.SyncTakeButtons();
  m_detail.LoadPresetIntoCanvases(GetSystemContext().GetCurrentState(), 2);
}

void ZEB_PresetsDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_254, 0);
  FillBackground(&p, true);
  // The selection picture (720 x 270) is decoded when the tiles are first drawn.
  if (!m_overlayLoaded) {
    m_overlayLoaded = true;
    LoadImageFromResource(kOverlayPng, "PNG", &m_overlay);
  }
  const QImage* overlay = m_overlay.image;
  // Tiles of other pages have the same rectangles, so drawing just the shown thirty keeps them
  // from painting over each other. Page 2 draws presets 60 to 89.
  for (int i = 0; i < zeb::kPresetsPerPage; ++i) {
    PresetCell* cell = m_cells[size_t(m_shownPage * zeb::kPresetsPerPage + i)].get();
    if (!cell) continue;
    cell->SetOverlay(overlay);
    cell->Draw(&p);
  }
  zeb::gdi::LineGdi(&p, m_layout.dividerX, m_layout.frame.top, m_layout.dividerX, m_layout.frame.bottom,
                    zeb::theme::kMidGrey);
}

void ZEB_PresetsDlg::InvalidateTiles() { update(); }

void ZEB_PresetsDlg::SetPageNumber() { m_pageNumber.SetValue(float(m_shownPage + 1)); }

// ---- Messages ----------------------------------------------------------------------

zeb::LRESULT ZEB_PresetsDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = static_cast<int>(wParam);
      // The range reaches past the six buttons to the load command, which has no button on this
      // page and is posted by DoPresetAction. Ids in between that name no command fall through in
      // OnPresetButton.
      if (id >= IDC_PRESET_SAVE && id <= IDC_PRESET_LOAD) OnPresetButton(id);
      else if (id == IDC_PRESET_PAGE_DOWN || id == IDC_PRESET_PAGE_UP) OnPageButton(id);
      return 0;
    }
    case UM_SELECT_PRESET: OnSelectPreset(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case UM_PRESET_SET_NAME: {
      // wParam carries a pointer to a QString, so the sender must keep the string alive until this
      // returns. The name goes to the tile and is not stored in a file here.
      const auto* name = reinterpret_cast<const QString*>(wParam);
      if (name && Valid(m_selected) && m_cells[size_t(m_selected)]) {
        m_cells[size_t(m_selected)]->SetName(*name);
        update();
      }
      return 0;
    }
    case UM_EDIT_FINISH: return 0;
    default: return CHostedPage::HandleMessage(msg, wParam, lParam);
  }
}

void ZEB_PresetsDlg::OnPresetButton(int id) {
  switch (id) {
    case IDC_PRESET_SAVE: OnSave(); break;
    case IDC_PRESET_CLEAR: OnClear(); break;
    case IDC_PRESET_RENAME: OnRename(); break;
    case IDC_PRESET_CLEAR_ALL: OnClearAll(); break;
    case IDC_PRESET_MAIN:
    case IDC_PRESET_AUX: OnMainAux(id); break;
    case IDC_PRESET_LOAD: OnLoad(); break;
    default: break;
  }
}

// ---- Selection --------------------------------------------------------------------

void ZEB_PresetsDlg::SelectPreset(int preset) {
  if (!Valid(preset)) return;
  // The flag is cleared on every tile, not just on the old m_selected, so at most one tile is
  // marked afterwards. A preset without a tile can still become the selected one.
  for (auto& cell : m_cells)
    if (cell) cell->flags &= ~PresetCell::kSelected;
  if (m_cells[size_t(preset)]) m_cells[size_t(preset)]->flags |= PresetCell::kSelected;
  m_selected = preset;
  update();
}

// The mode decides how value is read: an absolute preset number for PSEL_ABSOLUTE and
// PSEL_BANK_KEY, a place 0 to 29 on the shown page for PSEL_PAGE_KEY, and nothing for
// PSEL_LOAD_SELECTED. Values out of range are ignored before anything changes.
void ZEB_PresetsDlg::OnSelectPreset(int value, int mode) {
  switch (mode) {
    case PSEL_LOAD_SELECTED: OnLoad(); return;
    case PSEL_ABSOLUTE: {
      if (!Valid(value)) return;
      // Integer division finds the page: preset 95 is on page 95 / 30 = 3, which the page number
      // shows as 4.
      m_shownPage = value / zeb::kPresetsPerPage;
      SetPageNumber();
      if (value != m_selected) SelectPreset(value);
      InvalidateTiles();
      RefreshKeyLamps();
      return;
    }
    case PSEL_PAGE_KEY: {
      if (value < 0 || value >= zeb::kPresetsPerPage) return;
      // Place 4 while page 3 is shown means preset 3 * 30 + 4 = 94.
      const int n = m_shownPage * zeb::kPresetsPerPage + value;
      if (n == m_selected) return;
      SelectPreset(n);
      if (m_cells[size_t(n)]) m_rename.SetPreset(n, m_cells[size_t(n)]->GetName());
      UpdateMainAuxButtons(n);
      InvalidateTiles();
      return;
    }
    case PSEL_BANK_KEY: {
      if (!Valid(value)) return;
      m_shownPage = value / zeb::kPresetsPerPage;
      SetPageNumber();
      zeb::SendMessage(Owner(), UM_SHOW_PRESET_BANK, zeb::WPARAM(m_shownPage), 0);
      if (value == m_selected) return;
      SelectPreset(value);
      if (m_cells[size_t(value)]) m_rename.SetPreset(value, m_cells[size_t(value)]->GetName());
      UpdateMainAuxButtons(value);
      SendPresetPage();
      InvalidateTiles();
      return;
    }
    default: return;
  }
}

void ZEB_PresetsDlg::GetSelectedPresetFlags(uint8_t& mainFlag, uint8_t& auxFlag) const {
  // Without a tile the arguments stay as they were, so callers have to initialise them, as OnLoad
  // does.
  if (!Valid(m_selected) || !m_cells[size_t(m_selected)]) return;
  mainFlag = m_cells[size_t(m_selected)]->GetMainFlag();
  auxFlag = m_cells[size_t(m_selected)]->GetAuxFlag();
}

void ZEB_PresetsDlg::GetPresetFlags(int preset, uint8_t& mainFlag, uint8_t& auxFlag) const {
  if (!Valid(preset)) return;
  const PresetCell* cell = m_cells[size_t(preset)].get();
  // Unlike GetSelectedPresetFlags, a valid preset without a tile reports 0 for both flags. Just an
  // invalid number leaves the arguments untouched.
  mainFlag = cell ? cell->GetMainFlag() : 0;
  auxFlag = cell ? cell->GetAuxFlag() : 0;
}

void ZEB_PresetsDlg::MarkStored(int preset, uint8_t mainFlag, uint8_t auxFlag) {
  if (!Valid(preset)) return;
  auto& cell = m_cells[size_t(preset)];
  // A preset without a tile gets one here, named by its number. An existing tile keeps its name,
  // so saving over a renamed preset does not lose it.
  if (!cell) {
    cell = std::make_unique<PresetCell>(m_layout.tiles[preset % zeb::kPresetsPerPage]);
    cell->SetNumberText(NumberText(preset));
    cell->SetName(NumberText(preset));
  }
  cell->SetState(1);
  cell->SetMainFlag(mainFlag);
  cell->SetAuxFlag(auxFlag);
  update();
}

void ZEB_PresetsDlg::UpdateMainAuxButtons(int preset) {
  if (!Valid(preset) || !m_cells[size_t(preset)]) return;
  // On is stored as 1 for Main and 2 for Aux; any other value shows the button as off.
  const bool main = m_cells[size_t(preset)]->GetMainFlag() == 1, aux = m_cells[size_t(preset)]->GetAuxFlag() == 2;
  m_actions[4].SetChecked(main);
  m_actions[4].SetTextColor(main ? zeb::theme::kOrange : zeb::theme::kLightText);
  m_actions[5].SetChecked(aux);
  m_actions[5].SetTextColor(aux ? zeb::theme::kOrange : zeb::theme::kLightText);
}

// ---- Commands on the selected preset ---------------------------------------------

std::vector<int> ZEB_PresetsDlg::GroupOctets() const {
  CSystemContext& c = GetSystemContext();
  std::vector<int> out;
  // A group number out of range gives an empty list, which HasStateToStore then reports as nothing
  // to store.
  const int g = c.currentGroup;
  if (g < 0 || g >= CSystemContext::kGroups) return out;
  // A member is named by the last octet of its address, and 0 marks an empty place.
  for (int i = 0; i < CSystemContext::kGroupPlaces; ++i)
    if (c.groupMembers[g][i] != 0) out.push_back(c.groupMembers[g][i]);
  return out;
}

void ZEB_PresetsDlg::OnSave() {
  // The preset is fixed before the question is asked, so all later steps work on the same number
  // whatever m_selected becomes meanwhile.
  const int n = m_selected;
  if (!Valid(n)) return;
  CSystemContext& c = GetSystemContext();
  // A project file that holds at most its byte-order mark is written in full first.
  const QString project = GetProjectFilePath();
  if (!project.isEmpty() && QFileInfo(project).isFile() && QFileInfo(project).size() <= 2)
    SaveProjectInFolder(c, project);
  // The quick flag counts for one save. It is read and cleared before the exits below, so a
  // refused or failed quick save does not make the next click on Save skip its question.
  const bool quick = m_quickSave;
  m_quickSave = false;
  if (!quick && ShowMessage(SIDS_214 + QStringLiteral("?"), nullptr, MB_OKCANCEL_FLAG) != 1) {
    // A cancelled save puts the buttons back to the flags the selected tile holds.
    UpdateMainAuxButtons(m_selected);
    return;
  }
  // With both switches off the preset would take in nothing, so no file is written.
  if (c.presetMainLoad == 0 && c.presetAuxLoad == 0) {
    if (quick) RefreshKeyLamps();
    ShowMessage(SIDS_211, nullptr, 0x31);
    return;
  }
  const bool group = c.groupMode != 0;
  // The snapshots in memory stand for the files: they take the new state only
  // once every file holds it. After a failure the tile, the snapshots and the
  // files all keep the old preset, or none.
  if (HasStateToStore() && WritePresetFiles(n, uint8_t(c.presetMainLoad), uint8_t(c.presetAuxLoad))) {
    if (group) c.StoreGroupPresetSnapshots(n, c.currentGroup);
    else c.StorePresetSnapshot(n);
    // This must come before RefreshKeyLamps, which copies the tile's flags back into the save
    // switches.
    MarkStored(n, uint8_t(c.presetMainLoad), uint8_t(c.presetAuxLoad));
  } else {
    ShowMessage(group ? SIDS_213 : SIDS_212, nullptr, 0);
  }
  // These run after a failure too. The tile then still has its old flags, and the buttons return
  // to them, as do the save switches when the preset is on the shown page.
  RefreshKeyLamps();
  UpdateMainAuxButtons(m_selected);
}

bool ZEB_PresetsDlg::WritePresetFiles(int n, uint8_t mainFlag, uint8_t auxFlag) {
  CSystemContext& c = GetSystemContext();
  // Each file carries every preset's flags; preset n's are those being saved.
  m_savingPreset = n;
  m_savingFlags = {mainFlag, auxFlag};
  bool all = true;
  if (c.groupMode == 0) {
    const QString path = PresetPath(n, c.GetCurrentMacText());
    if (path.isEmpty() || SaveProjectInFolder(c, path) != ProjectSaveResult::Saved) {
      qCWarning(lcFiles) << "preset" << n << "not saved:" << (path.isEmpty() ? QStringLiteral("no machine") : path);
      all = false;
    }
  } else {
    // Holds the previous content of each member's file. If the third member fails, the files of
    // the first two are put back, so the group never keeps half of a save.
    zeb::FileRollback written;
    for (int octet : GroupOctets()) {
      const QString path = PresetPath(n, c.GetMacTextByLastOctet(octet));
      const MachineState* state = c.GetStateByLastOctet(octet);
      // A member that is not there is skipped and does not count as a failure. HasStateToStore has
      // already made sure that at least one member has a state.
      if (path.isEmpty() || !state) {
        qCInfo(lcFiles) << "group preset" << n << "not written for member" << octet << ": no such machine";
        continue;
      }
      // Keep has to come before SaveProject, because afterwards the old content is gone. If it
      // cannot be kept, the file is not written at all.
      if (!written.Keep(path, zeb::kProjectFileLimit) || SaveProject(c, path, state) != ProjectSaveResult::Saved) {
        qCWarning(lcFiles) << "group preset" << n << "not saved for member" << octet << ":" << path;
        all = false;
        break;
      }
    }
    if (!all) {
      const std::size_t kept = written.KeptCount();
      if (written.Restore()) qCInfo(lcFiles) << "group preset" << n << ": the files of" << kept << "members put back as they were";
    }
  }
  // Files saved from now on take preset n's flags from its tile again, so OnSave updates the tile
  // straight after a success.
  m_savingPreset = -1;
  return all;
}

// In a group one member with a state is enough, since WritePresetFiles skips those without. An
// empty group gives false, and OnSave then shows the error.
bool ZEB_PresetsDlg::HasStateToStore() const {
  CSystemContext& c = GetSystemContext();
  if (c.groupMode == 0) return c.GetCurrentState() != nullptr;
  for (int octet : GroupOctets())
    if (c.GetStateByLastOctet(octet)) return true;
  return false;
}

// The list may hold empty texts; OnRenameDone skips them because NamesPath gives them no path.
QStringList ZEB_PresetsDlg::RenameMacs() const {
  CSystemContext& c = GetSystemContext();
  QStringList macs;
  if (c.groupMode == 0) macs << c.GetCurrentMacText();
  else
    for (int octet : GroupOctets()) macs << c.GetMacTextByLastOctet(octet);
  return macs;
}

void ZEB_PresetsDlg::OnClear() {
  const int n = m_selected;
  if (!Valid(n)) return;
  if (ShowMessage(SIDS_215 + QStringLiteral("?"), nullptr, MB_OKCANCEL_FLAG) != 1) return;
  CSystemContext& c = GetSystemContext();
  // The tile is reset before RefreshKeyLamps and UpdateMainAuxButtons run, as both read its state
  // and flags.
  if (PresetCell* cell = m_cells[size_t(n)].get()) {
    cell->SetState(0);
    cell->SetMainFlag(0);
    cell->SetAuxFlag(0);
    cell->SetName(NumberText(n));
  }
  c.presetMainLoad = 0;
  c.presetAuxLoad = 0;
  update();
  // Files are removed for the current machine, in group mode too.
  const QString mac = c.GetCurrentMacText();
  RemoveIfPresent(PresetPath(n, mac));
  RemoveIfPresent(PicturePath(n, mac));
  RefreshKeyLamps();
  // Replaces the name picture on this preset's key at once, without sending the whole page again.
  // Preset 50 is place 20 of its page, so it goes to key 5 of display 1.
  SendDefaultIcon(n);
  UpdateMainAuxButtons(n);
}

void ZEB_PresetsDlg::OnRename() {
  const int n = m_selected;
  if (!Valid(n)) return;
  // While the dialog is open, Rename commits what has been typed for the
  // preset the dialog was opened for.
  if (m_rename.isVisible()) {
    m_rename.OnOk();
    return;
  }
  // A preset without a tile offers its number as the name to edit.
  m_rename.SetPreset(n, m_cells[size_t(n)] ? m_cells[size_t(n)]->GetName() : NumberText(n));
  m_rename.ShowPanel(true);
}

bool ZEB_PresetsDlg::OnRenameDone(int preset, const QString& name, const QImage& picture, QString* lastPicture) {
  if (!Valid(preset)) return false;
  CSystemContext& c = GetSystemContext();
  // Name and picture of every machine change together or not at all.
  zeb::FileRollback written;
  QString last;
  bool all = true;
  for (const QString& mac : RenameMacs()) {
    const QString file = NamesPath(mac);
    // A machine without a folder is passed over and is no failure. If that holds for all of them,
    // the tile still takes the name but nothing is stored.
    if (file.isEmpty()) {
      qCInfo(lcFiles) << "preset" << preset << "name not stored: no project or machine folder";
      continue;
    }
    const QString bitmap = PicturePath(preset, mac);
    // Both files are kept before either is written, so a failure at the picture also takes back
    // the name. A null picture means that the name alone changes.
    const bool kept = written.Keep(file, zeb::kSettingsFileLimit) &&
                      (picture.isNull() || written.Keep(bitmap, zeb::presets::kMaxNamePictureBytes));
    if (!kept || !zeb::WritePrivateProfileString(kNamesSection, PresetKey(preset), name, file)) {
      qCWarning(lcFiles) << "preset" << preset << "name not stored:" << file;
      all = false;
      break;
    }
    if (picture.isNull()) continue;
    if (!zeb::presets::SaveNamePicture(picture, bitmap)) {
      qCWarning(lcFiles) << "preset" << preset << "name picture not written:" << bitmap;
      all = false;
      break;
    }
    // With several machines the caller gets the path written last, and an empty path when no
    // picture was written.
    last = bitmap;
  }
  if (!all) {
    // Puts back the files of the machines already done in this loop as well, not just those of the
    // one that failed.
    written.Restore();
    ShowMessage(c.groupMode != 0 ? SIDS_213 : SIDS_212, nullptr, 0);
    return false;
  }
  // The tile changes after all files are written, so a failed rename leaves the old name on the
  // page.
  if (PresetCell* cell = m_cells[size_t(preset)].get()) cell->SetName(name);
  update();
  if (lastPicture) *lastPicture = last;
  return true;
}

void ZEB_PresetsDlg::OnClearAll() {
  // Answer 1 confirms; any other answer leaves everything as it is.
  if (ShowMessage(SIDS_216 + QStringLiteral("?"), &SIDS_216, 0x31) != 1) return;
  ClearAllPresets();
}

// Asks nothing itself; OnClearAll puts the question first. Tiles and snapshots are cleared for all
// presets, but names and files are those of the current machine.
void ZEB_PresetsDlg::ClearAllPresets() {
  CSystemContext& c = GetSystemContext();
  c.presetMainLoad = 0;
  c.presetAuxLoad = 0;
  c.FreeAllPresetSnapshots();
  for (auto& cell : m_cells)
    if (cell) cell->SetState(0), cell->SetMainFlag(0), cell->SetAuxFlag(0);
  const QString mac = c.GetCurrentMacText();
  if (const QString names = NamesPath(mac); !names.isEmpty()) zeb::DeletePrivateProfileSection(kNamesSection, names);
  // Without an existing project file there are no sections to delete, and the profile functions
  // are not called.
  if (const QString project = GetProjectFilePath(); !project.isEmpty() && QFileInfo(project).isFile()) {
    zeb::DeletePrivateProfileSection(kMainSection, project);
    zeb::DeletePrivateProfileSection(kAuxSection, project);
  }
  RefreshKeyLamps();
  // Every tile's flags are 0 by now, so preset 0 can stand for whichever one is selected.
  UpdateMainAuxButtons(0);
  for (int p = 0; p < kPresets; ++p) {
    if (m_cells[size_t(p)]) m_cells[size_t(p)]->SetName(NumberText(p));
    RemoveIfPresent(PresetPath(p, mac));
    RemoveIfPresent(PicturePath(p, mac));
  }
  {
    std::lock_guard<std::mutex> lock(m_workerLock);
    // The jobs are built after the names and files are gone, so each key tries its default picture
    // first. The lock is needed because the worker copies m_jobs under it.
    m_jobs = PageJobs(m_shownPage);
    m_picturesPending = true;
    m_stopPictures = false;
  }
  m_wake.notify_one();
  update();
}

// Keeps the save switch, its key's lamp and its button in step, so changes to one of the three
// should go through here. It just marks the key as changed; OnMainAux then asks the owner to
// refresh the lamps. The preset's tile keeps its old flags until a save succeeds.
void ZEB_PresetsDlg::SetSaveToggle(bool main, bool on) {
  CSystemContext& c = GetSystemContext();
  KeyRecord& key = c.keys[main ? zeb::kKeyPresetMainLoad : zeb::kKeyPresetAuxLoad];
  if (main) c.presetMainLoad = on ? 1 : 0;
  else c.presetAuxLoad = on ? 2 : 0;
  key.lampB = on ? 1 : 0;
  key.changed = 1;
  CGdipButton& b = m_actions[main ? 4 : 5];
  b.SetChecked(on);
  b.SetTextColor(on ? zeb::theme::kOrange : zeb::theme::kLightText);
}

void ZEB_PresetsDlg::OnMainAux(int id) {
  const bool main = id == IDC_PRESET_MAIN;
  CGdipButton& me = m_actions[main ? 4 : 5];
  // If the click leaves Main unchecked while Aux is off, the expression below gives false || true,
  // so Main is switched on again. With Aux on it gives false and Main stays off.
  CGdipButton& other = m_actions[main ? 5 : 4];
  // One of the two always stays on.
  SetSaveToggle(main, me.IsChecked() || !other.IsChecked());
  zeb::SendMessage(Owner(), UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

void ZEB_PresetsDlg::OnLoad() {
  const int n = m_selected;
  if (!Valid(n)) return;
  PresetCell* cell = m_cells[size_t(n)].get();
  if (cell && cell->GetState() == 1) {
    // The preset is loaded by the owner before the take flags below are set, so they describe the
    // preset just loaded.
    zeb::SendMessage(Owner(), UM_PROJECT_OP, PRJOP_LOAD_PRESET, zeb::LPARAM(n));
    CSystemContext& c = GetSystemContext();
    // Zero is the result if the tile has gone, because GetSelectedPresetFlags then leaves both
    // values alone.
    uint8_t m = 0, a = 0;
    GetSelectedPresetFlags(m, a);
    c.mainTakeFlag = m;
    c.auxTakeFlag = a;
    m_detail.SyncTakeButtons();
    m_detail.SyncTakeLamps();
  }
  RefreshKeyLamps();
}

// The keyboard's clear runs without a question. Besides the tile and the files it deletes the
// preset's name from the names file and its two entries from the project file.
void ZEB_PresetsDlg::KeyboardClear() {
  const int n = m_selected;
  if (!Valid(n)) return;
  CSystemContext& c = GetSystemContext();
  const QString mac = c.GetCurrentMacText();
  if (PresetCell* cell = m_cells[size_t(n)].get()) {
    cell->SetState(0);
    cell->SetMainFlag(0);
    cell->SetAuxFlag(0);
    cell->SetName(NumberText(n));
  }
  if (const QString names = NamesPath(mac); !names.isEmpty()) zeb::DeletePrivateProfileKey(kNamesSection, PresetKey(n), names);
  update();
  RemoveIfPresent(PresetPath(n, mac));
  RemoveIfPresent(PicturePath(n, mac));
  if (const QString project = GetProjectFilePath(); !project.isEmpty() && QFileInfo(project).isFile()) {
    zeb::DeletePrivateProfileKey(kMainSection, PresetKey(n), project);
    zeb::DeletePrivateProfileKey(kAuxSection, PresetKey(n), project);
  }
  c.presetMainLoad = 0;
  c.presetAuxLoad = 0;
  SendDefaultIcon(n);
  // This comes after the tile's flags are 0, so a preset on the shown page gets the lamps of an
  // empty one and both save switches read as off.
  RefreshKeyLamps();
}

// ---- Pages ----------------------------------------------------------------------

void ZEB_PresetsDlg::OnPageButton(int id) { StepPageBy(id == IDC_PRESET_PAGE_UP ? 1 : -1); }

void ZEB_PresetsDlg::StepPage(bool next) { StepPageBy(next ? 1 : -1); }

void ZEB_PresetsDlg::StepPageBy(int delta) {
  const int page = m_shownPage + delta;
  // At either end the step is refused: from page 9 a step up gives 10, and the page stays. The
  // lines after this block still run, which puts the page number, the rename dialog and the bank
  // lamps back in line with the shown page.
  if (page >= 0 && page < zeb::presets::kPresetPages) {
    m_shownPage = page;
    InvalidateTiles();
    SendPresetPage();
  }
  SetPageNumber();
  m_rename.SetShownPage(m_shownPage);
  zeb::SendMessage(Owner(), UM_SHOW_PRESET_BANK, zeb::WPARAM(m_shownPage), 0);
  // Must be set before UpdateBankKeyLamps, which picks the presets for the preset keys from
  // presetBank and not from its argument.
  GetSystemContext().presetBank = m_shownPage;
  UpdateBankKeyLamps(m_shownPage);
}

// Leaves presetBank as the caller has it. UpdateBankKeyLamps therefore lights the bank key of this
// page, while the preset keys follow presetBank.
void ZEB_PresetsDlg::ShowPage(int page) {
  if (page < 0 || page >= zeb::presets::kPresetPages) return;
  m_shownPage = page;
  SetPageNumber();
  zeb::SendMessage(Owner(), UM_SHOW_PRESET_BANK, zeb::WPARAM(page), 0);
  InvalidateTiles();
  UpdateBankKeyLamps(page);
  SendPresetPage();
}

void ZEB_PresetsDlg::SetPresetMatchState(int preset, int state) {
  if (!Valid(preset) || !m_cells[size_t(preset)]) return;
  m_cells[size_t(preset)]->SetState(uint8_t(state));
  update();
  // A caller that reports presets 0 to 299 in order gets one lamp refresh at the end instead of
  // 300.
  if (preset == kPresets - 1) RefreshKeyLamps();
}

// ---- The store ----------------------------------------------------------------------

void ZEB_PresetsDlg::LoadPresetNames() {
  const QString mac = GetSystemContext().GetCurrentMacText();
  // One listing of the machine folder; no machine or no project: every tile empty.
  const PresetFileListing files = mac.isEmpty() ? PresetFileListing{} : ListPresetFiles(mac);
  for (int p = 0; p < kPresets; ++p) {
    auto& cell = m_cells[size_t(p)];
    // Tiles are created on the first load and reused by later ones, so pointers to them stay valid
    // across a reload.
    if (!cell) cell = std::make_unique<PresetCell>(m_layout.tiles[p % zeb::kPresetsPerPage]);
    cell->SetNumberText(NumberText(p));
    const QString name = mac.isEmpty() ? QString() : ReadPresetName(p, mac);
    cell->SetName(name.isEmpty() ? NumberText(p) : name);
    // Flags are read just for presets whose file is in the listing, so flags left over from a
    // deleted preset do not show.
    const bool stored = !files.folder.isEmpty() && files.present[size_t(p)];
    cell->SetMainFlag(stored ? ReadPresetMainFlag(p, mac) : 0);
    cell->SetAuxFlag(stored ? ReadPresetAuxFlag(p, mac) : 0);
    // State 1 is provisional: nothing has been compared yet. CheckStoredPresets later turns it
    // into 2 where the machine differs.
    cell->SetState(stored ? 1 : 0);
    cell->flags &= ~PresetCell::kSelected;
  }
  if (!Valid(m_selected)) m_selected = 0;
  // The loop above has given every preset a tile, so no null check is needed here.
  m_cells[size_t(m_selected)]->flags |= PresetCell::kSelected;
  UpdateMainAuxButtons(m_selected);
  UpdatePresetKeyLamps(m_shownPage);
  UpdateBankKeyLamps(GetSystemContext().presetBank);
  SendPresetPage();
  update();
}

void ZEB_PresetsDlg::CheckStoredPresets() {
  // State 2 is checked again as well, since the machine may have come to match the preset since
  // the last check. Empty presets are passed over.
  for (int p = 0; p < kPresets; ++p)
    if (m_cells[size_t(p)] && (m_cells[size_t(p)]->GetState() == 1 || m_cells[size_t(p)]->GetState() == 2))
      CheckPresetMatch(p);
  RefreshKeyLamps();
  SendPresetPage();
}

void ZEB_PresetsDlg::CheckPresetMatch(int preset) {
  CSystemContext& c = GetSystemContext();
  MachineState* now = c.GetCurrentState();
  // Without a current state or a stored one there is nothing to compare, and the tile keeps the
  // state it had.
  MachineState* stored = now ? c.GetCurrentPresetState(preset) : nullptr;
  if (!stored) return;
  // Just the inputs and the output boards count; a difference elsewhere in the two states still
  // gives a match.
  const bool same = c.InputsEqual(now->inputs, stored->inputs) && c.OutputBoardsEqual(now->boards, stored->boards);
  SetPresetMatchState(preset, same ? 1 : 2);
}

void ZEB_PresetsDlg::ShowCurrentLayout() { m_detail.LoadPresetIntoCanvases(GetSystemContext().GetCurrentState(), ZEB_PresetDetailDlg::kLiveCanvas); }

void ZEB_PresetsDlg::OnDeviceEvent(int id, int value) {
  // Any value other than 1 hands over null instead of the channels.
  if (id == EVT_PREVIEW_STATE) SetLivePreviewChannels(value == 1 ? GetSystemContext().GetPreviewChannels() : nullptr);
}

void ZEB_PresetsDlg::RequestReload() {
  // Coalesced and run from the event loop, after the caller's own work.
  if (m_reloadQueued) return;
  m_reloadQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the reload starts, so a request made during it queues another run and is
        // not lost.
        m_reloadQueued = false;
        if (!IsInitialised()) return;
        // The order matters: LoadPresetNames sets every stored preset to state 1, and
        // CheckStoredPresets then corrects it.
        LoadPresetNames();
        CheckStoredPresets();
      },
      Qt::QueuedConnection);
}

// ---- Keys and lamps ------------------------------------------------------------------

void ZEB_PresetsDlg::UpdatePresetKeyLamps(int page) {
  CSystemContext& c = GetSystemContext();
  for (int k = 0; k < zeb::kPresetsPerPage; ++k) {
    const int p = page * zeb::kPresetsPerPage + k;
    // A missing tile ends the loop, and the remaining keys keep the lamps they had.
    if (!Valid(p) || !m_cells[size_t(p)]) break;
    const PresetCell& cell = *m_cells[size_t(p)];
    zeb::presets::SetPresetKeyLamps(c.keys[zeb::kKeyFirstPreset + k], cell.GetState(), p == m_selected);
    // What follows runs only if the selected preset is on this page. It also changes data: the
    // preset's flags become the save switches that the next OnSave reads. With the selection on
    // another page the switches stay as they are.
    if (p != m_selected) continue;
    KeyRecord& main = c.keys[zeb::kKeyPresetMainLoad];
    KeyRecord& aux = c.keys[zeb::kKeyPresetAuxLoad];
    // A flag that is neither 1 nor 0 leaves the lamp and the switch unchanged; the Aux flag below
    // is treated the same way with 2 and 0.
    if (cell.GetMainFlag() == 1) main.lampB = 1, c.presetMainLoad = 1;
    else if (cell.GetMainFlag() == 0) main.lampB = 0, c.presetMainLoad = 0;
    if (cell.GetAuxFlag() == 2) aux.lampB = 1, c.presetAuxLoad = 2;
    else if (cell.GetAuxFlag() == 0) aux.lampB = 0, c.presetAuxLoad = 0;
    main.lampA = 0, main.mode = 0, main.changed = 1;
    aux.lampA = 0, aux.mode = 0, aux.changed = 1;
  }
  // While a keyboard takes new firmware nothing else goes to it.
  if (!c.updateMode) zeb::SendMessage(Owner(), UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

// Takes two banks: the argument decides which bank key is lit, while presetBank decides whose
// presets the preset keys show.
void ZEB_PresetsDlg::UpdateBankKeyLamps(int bank) {
  CSystemContext& c = GetSystemContext();
  for (int k = zeb::kUsbKeyFirstBank; k <= zeb::kUsbKeyLastBank; ++k) {
    KeyRecord& key = c.keys[zeb::UsbKey(k)];
    key.mode = 0;
    // The index k is compared with the bank directly, so this relies on the bank keys being
    // numbered as the banks are.
    key.lampA = k == bank ? 0 : 1;
    key.lampB = k == bank ? 1 : 0;
    key.changed = 1;
  }
  // A bank outside 0 to 9 falls back to 0, which keeps p below at 299 or less and so within
  // m_cells.
  const int shown = (c.presetBank >= 0 && c.presetBank < 10) ? c.presetBank : 0;
  for (int k = 0; k < zeb::kPresetsPerPage; ++k) {
    const int p = shown * zeb::kPresetsPerPage + k;
    if (!m_cells[size_t(p)]) break;
    zeb::presets::SetPresetKeyLamps(c.keys[zeb::UsbKey(zeb::kUsbKeyFirstPreset + k)], m_cells[size_t(p)]->GetState(),
                                    p == m_selected);
  }
  // The request is posted, so the lamps go out after the present work is done. Posting needs a
  // QObject, hence the cast; an owner that is none gets no message.
  if (zeb::MessageTarget* o = Owner(); o && !c.updateMode)
    if (auto* obj = dynamic_cast<QObject*>(o)) zeb::PostMessage(obj, UM_KEYBOARD, KBN_REFRESH_LAMPS, KBN_USB_LAMPS);
}

void ZEB_PresetsDlg::RefreshKeyLamps() {
  UpdatePresetKeyLamps(m_shownPage);
  UpdateBankKeyLamps(GetSystemContext().presetBank);
}

void ZEB_PresetsDlg::OnPanelKey(int key) {
  CSystemContext& c = GetSystemContext();
  switch (key) {
    case zeb::kKeyPresetMode: RefreshKeyLamps(); return;
    // Posted, so the rename dialog opens from the event loop after this key has been handled.
    case zeb::kKeyPresetRename: zeb::PostMessage(this, WM_COMMAND, IDC_PRESET_RENAME, 0); return;
    case zeb::kKeyPresetMainLoad:
    case zeb::kKeyPresetAuxLoad: {
      if (!Valid(m_selected) || !m_cells[size_t(m_selected)]) return;
      const bool main = key == zeb::kKeyPresetMainLoad;
      // The switches in the system context decide here, not the tile's flags, since they may
      // differ until the preset is saved.
      const bool on = main ? c.presetMainLoad == 1 : c.presetAuxLoad == 2;
      const bool otherOn = main ? c.presetAuxLoad == 2 : c.presetMainLoad == 1;
      // The last of the two that is on stays on.
      if (on && otherOn) SetSaveToggle(main, false);
      else if (!on) SetSaveToggle(main, true);
      return;
    }
    case zeb::kKeyTakeMain:
    case zeb::kKeyTakeAux: m_detail.ToggleTakeTarget(key); return;
    default: return;
  }
}

void ZEB_PresetsDlg::DoPresetAction(int action) {
  switch (action) {
    case 0: RefreshKeyLamps(); return;
    case 1:
      // Set before the command is posted; OnSave reads and clears it when the message arrives.
      m_quickSave = true;
      zeb::PostMessage(this, WM_COMMAND, IDC_PRESET_SAVE, 0);
      return;
    case 2: zeb::PostMessage(this, WM_COMMAND, IDC_PRESET_LOAD, 0); return;
    // Runs at once, while save and load wait for the event loop.
    case 3: KeyboardClear(); return;
    default: return;
  }
}

// ---- Mouse ---------------------------------------------------------------------------

int ZEB_PresetsDlg::HitTile(QPoint p) const {
  for (int i = 0; i < zeb::kPresetsPerPage; ++i) {
    // The result is an absolute preset number: the sixth tile of page 2 is 2 * 30 + 5 = 65.
    const int n = m_shownPage * zeb::kPresetsPerPage + i;
    const PresetCell* cell = m_cells[size_t(n)].get();
    if (!cell) continue;
    const zeb::Rect r = cell->GetCellRect();
    if (r.bottom <= m_layout.tilesBottom && r.Contains(zeb::Point{p.x(), p.y()})) return n;
  }
  return -1;
}

void ZEB_PresetsDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const int n = HitTile(e->position().toPoint());
    if (n >= 0) {
      // A press just records the tile. Whether it becomes a click or a drag is settled in the move
      // and release handlers, so dragging a preset does not select it.
      m_pressed = true;
      m_pressPoint = e->position().toPoint();
      m_pressedPreset = n;
      setFocus();
      return;
    }
  }
  CHostedPage::mousePressEvent(e);
}

void ZEB_PresetsDlg::BeginTileDrag(QPoint screen) {
  // Called on every move past the threshold, but the drag picture is started once. Without the
  // bitmap a plain orange picture of the same size takes its place.
  if (!m_drag.IsActive()) {
    QPixmap picture = m_dragBitmap.isNull() ? QPixmap(128, 69) : m_dragBitmap.copy(0, 0, 128, 69);
    if (m_dragBitmap.isNull()) picture.fill(zeb::ToQColor(zeb::theme::kOrange));
    setCursor(Qt::ArrowCursor);
    m_drag.Begin(picture, QPoint(50, 50), screen);
  }
  m_dragging = true;
}

void ZEB_PresetsDlg::mouseMoveEvent(QMouseEvent* e) {
  if (!m_pressed) {
    CHostedPage::mouseMoveEvent(e);
    return;
  }
  const QPoint d = e->position().toPoint() - m_pressPoint;
  const PresetCell* cell = Cell(m_pressedPreset);
  // Either axis alone can start the drag, and the distance must exceed the threshold, not just
  // reach it. Empty presets cannot be dragged.
  if ((std::abs(d.x()) > kDragThreshold || std::abs(d.y()) > kDragThreshold) && cell &&
      (cell->GetState() == 1 || cell->GetState() == 2)) {
    const QPoint screen = e->globalPosition().toPoint();
    BeginTileDrag(screen);
    m_drag.Move(screen);
    // The drag picture is hidden while the panel redraws its feedback under the pointer and shown
    // again afterwards. The -1 in between asks for feedback without dropping anything.
    m_drag.Show(false);
    m_detail.DropPresetOnSlot(-1, screen);
    m_drag.Show(true);
  }
}

void ZEB_PresetsDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (!m_pressed || e->button() != Qt::LeftButton) {
    CHostedPage::mouseReleaseEvent(e);
    return;
  }
  m_pressed = false;
  if (m_dragging) {
    m_dragging = false;
    // The drag picture is taken down before the panel handles the drop. The return below keeps the
    // drop from also selecting the preset.
    m_drag.End();
    m_detail.DropPresetOnSlot(m_pressedPreset, e->globalPosition().toPoint());
    return;
  }
  // The tile pressed counts, not the one under the pointer now. A click on the preset already
  // selected does nothing.
  const int n = m_pressedPreset;
  if (!Valid(n) || n == m_selected) return;
  SelectPreset(n);
  RefreshKeyLamps();
  UpdateMainAuxButtons(n);
}
