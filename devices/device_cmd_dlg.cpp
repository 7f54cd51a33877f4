// The command editor (see the header).
#include "devices/device_cmd_dlg.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "core/color.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "devices/command_text.h"
#include "devices/device_commands.h"
#include "devices/device_file_texts.h"
#include "devices/device_ids.h"
#include "devices/device_style.h"
#include "devices/protocol/media_frames.h"
#include "platform/messages.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"

using namespace zeb;

namespace {
// Builds the editor's controls by hand, keeps name, data and toggles in step while the user edits,
// and sends the finished command to the owner. RefreshDeviceList fills the device list, then
// LoadCommand fills the fields from a stored slot or from defaults; a change of device goes
// through OnDropSelect, which starts the fields afresh. m_dataType holds the type the CMD text is
// in, apart from the type list, which may already show the next choice. OnOkButton checks the data
// before it sends anything. OnInitDialog has to run before all of this, since it creates the
// controls.
enum Label { kDevice, kCommand, kName, kValue, kDataType, kCmd, kTake, kDelay, kSeconds, kLoad, kLabelCount };
// Indexed by Label, as kLabelIds is: a new label needs its entry at the same place in both tables,
// and m_labels in the header has room for 11.
const char* kLabelTexts[kLabelCount] = {"Device:", "Command:",  "Name:",        "Value:", "Data Type:",
                                        "CMD:",    "Add switcher TAKE command", "Delay", "s",      "Load Preset:"};
// The labels' control ids, by which the language file names their texts.
const int kLabelIds[kLabelCount] = {1407, 1390, 1389, 1391, 1404, 1393, 1406, 1408, 1409, 1412};

// A drop list that shows its current entry within its text field: a name too
// long for it ends in "..." rather than running under the arrow.
class NameList : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // Frame and text are drawn in two steps, so that the text can be shortened in between to the
  // width the style leaves for it.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // Keeps 8 px of the field free: a field 70 px wide gets text of at most 62 px. The max keeps a
    // very narrow list from asking for a negative width.
    opt.currentText = fontMetrics().elidedText(opt.currentText, Qt::ElideRight, std::max(0, field.width() - 8));
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
  }
};

// A numeric edit's text held to its range, as a commit does.
double Clamped(QLineEdit* e, double lo, double hi) { return std::clamp(e->text().toDouble(), lo, hi); }
}  // namespace

ZEB_DeviceCMDDlg::ZEB_DeviceCMDDlg(QWidget* owner)
    : MBaseDialog(IDD, owner, 0, 158, false, 0, true, false), m_owner(owner) {}

bool ZEB_DeviceCMDDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  setStyleSheet(DeviceDialogStyle());
  for (int i = 0; i < kLabelCount; ++i) {
    m_labels[i] = new QLabel(QString::fromLatin1(kLabelTexts[i]), this);
    m_labels[i]->setProperty(kControlIdProperty, kLabelIds[i]);
  }
  m_ok = new CGdipButton(this);
  m_ok->Create(QStringLiteral("OK"), Rect{0, 0, 10, 10}, this, 1345);
  m_cancel = new CGdipButton(this);
  m_cancel->Create(QStringLiteral("Cancel"), Rect{0, 0, 10, 10}, this, 1346);
  for (CGdipButton* b : {m_ok, m_cancel}) {
    b->LoadNormalImage(169);
    b->SetTextColor(zeb::theme::kOrange);
  }
  m_take = new CGdipButton(this);
  m_take->Create(QString(), Rect{0, 0, 10, 10}, this, 1405);
  m_load = new CGdipButton(this);
  m_load->Create(QString(), Rect{0, 0, 10, 10}, this, 1411);
  for (CGdipButton* b : {m_take, m_load}) {
    b->LoadNormalImage(261);
    b->LoadCheckedImage(262);
    b->SetToggleMode(true);
    b->SetChecked(0);
  }
  m_device = new NameList(this);
  // The placeholder carries device index 0, a real place in the table, so code reading the
  // selection must also test whether that device is active.
  m_device->addItem(QStringLiteral("N/A"), 0);
  m_command = new NameList(this);
  for (int k = 0; k < kCommandKinds; ++k) m_command->addItem(CommandKindEntry(k), k);
  // Row number and item data are the same for these three entries; OnOkButton stores the row while
  // other code reads the data, so a new type must keep them equal.
  m_type = new NameList(this);
  m_type->addItem(QStringLiteral("TEXT"), 0);
  m_type->addItem(QStringLiteral("HEX"), 1);
  m_type->addItem(QStringLiteral("DEC"), 2);
  m_name = new QLineEdit(this);
  m_name->setMaxLength(kCommandNameLimit);
  m_value = new QLineEdit(QStringLiteral("1"), this);
  // The validator limits typing, but an empty field can still be read. Readers therefore go
  // through Clamped, where empty text counts as 0 and is then raised to the lower bound: an empty
  // preset reads as 1.
  m_value->setValidator(new QIntValidator(0, 99999, m_value));
  m_delay = new QLineEdit(QStringLiteral("0.0"), this);
  auto* dv = new QDoubleValidator(0.0, 10.0, 1, m_delay);
  dv->setLocale(QLocale::c());
  m_delay->setValidator(dv);
  m_preset = new QLineEdit(QStringLiteral("1"), this);
  m_preset->setValidator(new QIntValidator(1, 300, m_preset));
  m_cmd = new QPlainTextEdit(this);
  // The filter sees Enter before the edit does, so eventFilter can put in the line end itself.
  m_cmd->installEventFilter(this);
  m_dataType = 0;

  connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOkButton(); });
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { ShowPanel(false); });
  connect(m_take, &QAbstractButton::clicked, this, [this] { OnTakeToggle(); });
  connect(m_load, &QAbstractButton::clicked, this, [this] { OnLoadPresetToggle(); });
  for (QComboBox* list : {m_device, m_command, m_type}) {
    const int id = list == m_device ? IDC_DEVICE_LIST : list == m_command ? IDC_COMMAND_LIST : IDC_TYPE_LIST;
    // activated comes from the user's choice and not from setCurrentIndex, so OnDropSelect and
    // LoadCommand can set the lists without starting another round.
    connect(list, qOverload<int>(&QComboBox::activated), this, [this, id](int i) { OnDropSelect(id, i); });
  }
  connect(m_value, &QLineEdit::editingFinished, this, [this] { OnNumEditCommit(IDC_VALUE); });
  connect(m_delay, &QLineEdit::editingFinished, this, [this] { OnNumEditCommit(IDC_DELAY); });
  connect(m_preset, &QLineEdit::editingFinished, this, [this] { OnNumEditCommit(IDC_PRESET); });
  // Reads the value, the preset, both toggles and the type list, so it has to wait until they all
  // exist.
  BuildCommandText(0);
  // Every control exists now: all of them take the dialog's child font.
  ApplyChildFont();
  // Comes last because the resize event places the controls.
  resize(975, 750);
  return true;
}

// The item data is the index in the device table, not the row: with only devices 2 and 5 active,
// row 1 gives 5.
int ZEB_DeviceCMDDlg::SelectedDevice() const { return m_device->currentData().toInt(); }

int ZEB_DeviceCMDDlg::PresetValue() const { return int(Clamped(m_preset, 1, 300)); }

// Replaces both the name and the data, including anything typed by hand. The request is made as
// TEXT and then converted to the type the list shows, so list and editor must already agree on the
// type.
void ZEB_DeviceCMDDlg::BuildCommandText(int kind) {
  const int value = int(Clamped(m_value, 0, 99999));
  m_name->setText(CommandName(kind, value, m_load->IsChecked() != 0, PresetValue(), m_take->IsChecked() != 0));
  m_cmd->setPlainText(ConvertCommandData(CommandDataText(kind, value), DATA_TEXT, m_type->currentData().toInt()));
}

// Works on the name now in the edit instead of building it anew, so a name typed by the user is
// carried along.
void ZEB_DeviceCMDDlg::OnTakeToggle() { m_name->setText(NameWithTake(m_name->text(), m_take->IsChecked() != 0)); }

void ZEB_DeviceCMDDlg::OnLoadPresetToggle() {
  m_name->setText(NameWithLoadPreset(m_name->text(), m_load->IsChecked() != 0, PresetValue()));
}

void ZEB_DeviceCMDDlg::OnNumEditCommit(int editId) {
  if (editId == IDC_VALUE) {
    m_value->setText(QString::number(int(Clamped(m_value, 0, 99999))));
    const int d = SelectedDevice();
    // A media server's data is made from the value and has to follow it. Another device's data is
    // the user's own, and a rebuild would overwrite it.
    if (d >= 0 && d < kDeviceCount && GetDeviceTable()[std::size_t(d)].type == DEVICE_MEDIA_SERVER)
      BuildCommandText(m_command->currentData().toInt());
  } else if (editId == IDC_DELAY) {
    // Written back with one decimal, so "3" becomes "3.0".
    m_delay->setText(QString::asprintf("%0.1f", Clamped(m_delay, 0, 10)));
  } else if (editId == IDC_PRESET) {
    m_preset->setText(QString::number(PresetValue()));
    // The number the name was made with is not kept, so the preset part is first taken off and
    // then put back with the new number.
    if (m_load->IsChecked())
      m_name->setText(NameWithLoadPreset(NameWithLoadPreset(m_name->text(), false, 0), true, PresetValue()));
  }
}

// The lists, RefreshDeviceList and LoadCommand all come here. A direct caller has not moved the
// list yet, so each branch sets the current row itself.
void ZEB_DeviceCMDDlg::OnDropSelect(int listId, int entry) {
  if (listId == IDC_DEVICE_LIST) {
    if (entry < 0 || entry >= m_device->count()) return;
    m_device->setCurrentIndex(entry);
    const int d = m_device->itemData(entry).toInt();
    // Also false for the "N/A" placeholder when device 0 is inactive; the command list is then
    // hidden and the device counts as none.
    const bool active = d >= 0 && d < kDeviceCount && GetDeviceTable()[std::size_t(d)].active;
    const bool server = active && GetDeviceTable()[std::size_t(d)].type == DEVICE_MEDIA_SERVER;
    m_labels[kCommand]->setVisible(server);
    m_command->setVisible(server);
    // What the editor holds was made for the device shown before.
    const int shown = active ? d : -1;
    // Picking the device already shown keeps what was typed. A list refresh whose first entry is
    // that same device keeps it too.
    if (shown != m_shownDevice) {
      // Set before StartForDevice, which reads it to tell a media server from other devices.
      m_shownDevice = shown;
      StartForDevice();
    }
  } else if (listId == IDC_COMMAND_LIST) {
    if (entry < 0 || entry >= m_command->count()) return;
    m_command->setCurrentIndex(entry);
    BuildCommandText(m_command->itemData(entry).toInt());
  } else if (listId == IDC_TYPE_LIST) {
    if (entry < 0 || entry >= m_type->count()) return;
    const int to = m_type->itemData(entry).toInt();
    // The list may already show the new type while m_dataType still names the one the text is in;
    // the conversion needs both.
    if (to != m_dataType) {
      const CommandConversion c = ConvertCommandDataExactly(CmdText(), m_dataType, to);
      if (!c.ok) {
        // The data stays as it is, in its type.
        m_type->setCurrentIndex(std::max(0, m_type->findData(m_dataType)));
        ::ShowMessage(c.error, nullptr, 0);
        // Leaves before m_dataType changes, so text, type list and m_dataType still agree after a
        // refused conversion.
        return;
      }
      m_cmd->setPlainText(c.text);
    }
    m_type->setCurrentIndex(entry);
    m_dataType = to;
  }
}

// The raw text keeps each paragraph end as a separator character of its own and leaves no-break
// spaces alone, which toPlainText would turn into plain spaces.
QString ZEB_DeviceCMDDlg::CmdText() const { return CommandDataFromEditor(m_cmd->document()->toRawText()); }

// Value, command and type are reset first, because BuildCommandText reads the value and the type
// list: HEX left over from the last device would otherwise shape the new data.
void ZEB_DeviceCMDDlg::StartForDevice() {
  m_value->setText(QStringLiteral("1"));
  m_command->setCurrentIndex(0);
  m_type->setCurrentIndex(0);
  m_dataType = DATA_TEXT;
  if (m_shownDevice >= 0 && GetDeviceTable()[std::size_t(m_shownDevice)].type == DEVICE_MEDIA_SERVER) {
    BuildCommandText(0);
    return;
  }
  // Starts from an empty name, to which the toggles still switched on add their parts. With both
  // off, that leaves nothing added for either.
  m_name->setText(NameWithTake(NameWithLoadPreset(QString(), m_load->IsChecked() != 0, PresetValue()),
                               m_take->IsChecked() != 0));
  m_cmd->clear();
}

// The toggles and the preset go back first, since StartForDevice builds the name from them.
void ZEB_DeviceCMDDlg::StartNewCommand() {
  m_take->SetChecked(0);
  m_load->SetChecked(0);
  m_delay->setText(QStringLiteral("0.0"));
  m_preset->setText(QStringLiteral("1"));
  StartForDevice();
}

void ZEB_DeviceCMDDlg::RefreshDeviceList() {
  m_device->clear();
  const DeviceTable& t = GetDeviceTable();
  // Inactive devices are passed over, so the table index goes along as item data; SelectedDevice
  // and findData depend on it.
  for (int i = 0; i < kDeviceCount; ++i)
    if (t[std::size_t(i)].active) m_device->addItem(t[std::size_t(i)].name, i);
  if (m_device->count() == 0) m_device->addItem(QStringLiteral("N/A"), 0);
  // Picks the first entry whatever was chosen before, which also shows or hides the command list
  // to suit that device.
  OnDropSelect(IDC_DEVICE_LIST, 0);
}

void ZEB_DeviceCMDDlg::LoadCommand(int d, int s) {
  if (d < 0 || d >= kDeviceCount) {
    // A new command starts from the defaults, for the device the list shows.
    m_slot = -1;
    StartNewCommand();
    return;
  }
  m_slot = s;
  const DeviceRecord& r = GetDeviceTable()[std::size_t(d)];
  const auto it = r.commands.find(s);
  if (it == r.commands.end()) return;
  const DeviceCommand& c = it->second;
  const int entry = std::max(0, m_device->findData(d));
  // Has to come before the fields are filled: a change of device starts them afresh and would wipe
  // the stored command.
  OnDropSelect(IDC_DEVICE_LIST, entry);
  // Set on the list directly, not through OnDropSelect, which would convert the editor's old text.
  // The stored data goes in below as it is, already in this type.
  m_type->setCurrentIndex(std::max(0, m_type->findData(c.dataType)));
  m_name->setText(c.name);
  m_cmd->setPlainText(c.data);
  // The reverse of the sum in OnOkButton: flags 3 means both toggles on, flags 2 the preset alone.
  m_take->SetChecked((c.flags & 1) ? 1 : 0);
  m_load->SetChecked((c.flags & 2) ? 1 : 0);
  m_delay->setText(QString::asprintf("%0.1f", double(c.delay)));
  m_preset->setText(QString::number(c.preset));
  m_dataType = std::clamp(int(c.dataType), 0, 2);
  if (r.type != DEVICE_MEDIA_SERVER) return;
  // The request is read as TEXT, so HEX or DEC data is converted for the reading while the editor
  // keeps its stored form.
  const StoredRequest req = ReadStoredRequest(ConvertCommandData(c.data, m_dataType, DATA_TEXT));
  // Kind and value are optional, and each sets its field only when found. Setting them from code
  // triggers no rebuild, so the stored name and data stay.
  if (req.kind) m_command->setCurrentIndex(std::max(0, m_command->findData(*req.kind)));
  if (req.value) m_value->setText(QString::number(*req.value));
}

void ZEB_DeviceCMDDlg::OnOkButton() {
  const int d = SelectedDevice();
  // With no active device there is nothing to store the command under, so the panel closes without
  // a message to the page.
  if (d < 0 || d >= kDeviceCount || !GetDeviceTable()[std::size_t(d)].active) {
    ShowPanel(false);
    return;
  }
  // HEX and DEC data must say which bytes go out; the editor stays open until they do.
  const QString data = StoredCommandData(CmdText());
  if (const CommandBytes bytes = CommandDataBytes(data, m_type->currentData().toInt()); !bytes.ok) {
    ::ShowMessage(bytes.error, nullptr, 0);
    return;
  }
  // Every command fits its share of a device file, so a full table stays inside the file's bound.
  if (const std::int64_t n = CommandFileBytes(data, m_name->text()); n > kCommandFileBytes) {
    ::ShowMessage(CommandTooLongText(n), nullptr, 0);
    return;
  }
  // The data is kept without a line end; sending adds the one a TEXT command takes.
  m_command_.data = data;
  m_command_.preset = PresetValue();
  m_command_.delay = float(Clamped(m_delay, 0, 10));
  // Bit 1 stands for TAKE and bit 2 for the preset: both on gives 3.
  m_command_.flags = (m_take->IsChecked() ? 1 : 0) + (m_load->IsChecked() ? 2 : 0);
  m_command_.dataType = m_type->currentIndex();
  m_command_.name = m_name->text();
  // Slot -1 marks a new command. The array is a local and m_command_ is refilled by the next OK,
  // so the page has to take what it needs during the call.
  std::int32_t target[2] = {d, m_slot};
  if (auto* page = dynamic_cast<MessageTarget*>(m_owner))
    SendMessage(page, UM_SET_DEVICE_COMMAND, WPARAM(&m_command_), LPARAM(target));
  ShowPanel(false);
}

// Enter in the CMD edit puts a line end in the data: at the caret, or after
// the text when something is selected (the selection stays).
bool ZEB_DeviceCMDDlg::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_cmd && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The edit's own text, where a paragraph end stands for the CR LF.
      QTextCursor cur = m_cmd->textCursor();
      // A paragraph end is one character here, so the caret position fits as an index. In "AB",
      // line end, "CD", a caret before D is at 4; with CR LF in the text, 4 would fall before C.
      QString text = m_cmd->document()->toRawText();
      if (cur.hasSelection())
        text += QChar::ParagraphSeparator;
      else
        text.insert(cur.position(), QChar::ParagraphSeparator);
      m_cmd->setPlainText(CommandDataFromEditor(text));
      // setPlainText puts the caret back at the start, so it is moved to the end of the text.
      m_cmd->moveCursor(QTextCursor::End);
      m_cmd->ensureCursorVisible();
      // Stops the key here; passed on, it would make the edit add a second line end.
      return true;
    }
  }
  return MBaseDialog::eventFilter(watched, e);
}

void ZEB_DeviceCMDDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  // Resize events can come before OnInitDialog has made the controls; m_device stands for all of
  // them.
  if (!m_device) return;
  const QRect area = rect().adjusted(4, 36, -4, -4);
  const int left = area.left() + 10;
  int y = area.top() + 20;
  // Sets one row from left to right with 10 px gaps, then moves 44 px down. In the first row the
  // label is at x 14, the list at 128, the toggle at 252 and its label at 294.
  auto row = [&](std::initializer_list<std::pair<QWidget*, int>> items) {
    int x = left;
    for (const auto& [w, width] : items) {
      const bool toggle = qobject_cast<CGdipButton*>(w) != nullptr;
      if (toggle) x += 10;  // toggles stand 20 px from the item before
      // A toggle is 32 px square whatever width is listed; 4 px up centres it on the 24 px row.
      w->setGeometry(x, toggle ? y - 4 : y, toggle ? 32 : width, toggle ? 32 : 24);
      x += (toggle ? 32 : width) + 10;
    }
    y += 24 + 10 + 10;
  };
  row({{m_labels[kDevice], 104}, {m_device, 104}, {m_load, 32}, {m_labels[kLoad], 120}, {m_preset, 60}});
  row({{m_labels[kCommand], 104}, {m_command, 104}, {m_take, 32}, {m_labels[kTake], 236}, {m_labels[kDelay], 60},
       {m_delay, 60}, {m_labels[kSeconds], 60}});
  row({{m_labels[kName], 104}, {m_name, 230}});
  row({{m_labels[kValue], 104}, {m_value, 104}});
  row({{m_labels[kDataType], 104}, {m_type, 104}});
  const int buttonTop = area.bottom() - 50;
  m_labels[kCmd]->setGeometry(left, y, 104, 24);
  // Takes the height left between the rows and the buttons: at 975 x 750, y is 276 and buttonTop
  // 695, which gives 409 px.
  m_cmd->setGeometry(left + 114, y, area.right() - (left + 114), buttonTop - 10 - y);
  // Each button is centred in its half: at 975 px width OK is at x 167 and Cancel at 650.
  const int half = area.width() / 2;
  m_ok->setGeometry(area.left() + (half - 156) / 2, buttonTop, 156, 48);
  m_cancel->setGeometry(area.left() + half + (half - 156) / 2, buttonTop, 156, 48);
}

void ZEB_DeviceCMDDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[272], 0);
  FillBackground(&p, true);
}

void ZEB_DeviceCMDDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  // The title is painted from the text table and is no control, so it needs a repaint to change
  // language.
  update();
}
