// The media-server page.
#include "devices/media_server_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/color.h"
#include "core/log.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "devices/device_cmd_cell.h"
#include "devices/device_cmd_dlg.h"
#include "devices/device_config_dlg.h"
#include "devices/device_ids.h"
#include "devices/device_set_dlg.h"
#include "devices/server_scenes_dlg.h"
#include "ui/gdi_paint.h"
#include "ui/gdip_button.h"
#include "ui/image_utils.h"
#include "ui/message_dlg.h"

using namespace zeb;

namespace zeb {

// Six rows of equal height, the header and the lines, with 3 pixels between them. A height of 120
// gives (120 - 24) / 6 = 16: the header spans 3 to 19, and the lines start at 22, 41, 60, 79 and
// 98. The state mark sits at the right end of the first line.
DeviceTileGeometry ComputeDeviceTileGeometry(const Rect& r) {
  const int h = (r.Height() - 24) / 6;
  DeviceTileGeometry g;
  g.header = Rect{r.left + 10, r.top + 3, r.right - 5, r.top + 3 + h};
  int top = g.header.bottom + 3;
  for (Rect& line : g.lines) {
    line = Rect{g.header.left, top, g.header.right, top + h};
    top = line.bottom + 3;
  }
  g.stateMark = Rect{g.lines[0].right - 16, g.lines[0].top, g.lines[0].right, g.lines[0].top + 16};
  return g;
}

}  // namespace zeb

namespace {

// At the minimum height of 120 a text row is 16 pixels high, just the size of the state mark.
constexpr int kTileMinWidth = 205, kTileMinHeight = 120, kGap = 10;

// One device's tile: a header band with the name, the protocol, addresses and
// ports, the state mark (a click on it connects an unconnected device), and
// for media servers the auto-inquire toggle and the "Scenes" button.
class DeviceTile : public QWidget {
 public:
  // The type is looked at only here: for a device that is not a media server both buttons stay
  // null, which the rest of the class checks. A place whose device changes its type therefore
  // needs a new tile, not a repaint.
  DeviceTile(ZEB_MediaServerDlg* page, int index) : QWidget(page), page_(page), index_(index) {
    LoadImageFromResource(313, "PNG", &connected_);
    LoadImageFromResource(314, "PNG", &notConnected_);
    LoadImageFromResource(211, "PNG", &selection_);
    const DeviceRecord& r = GetDeviceTable()[std::size_t(index_)];
    if (r.type != DEVICE_MEDIA_SERVER) return;
    inquire_ = new CGdipButton(this);
    inquire_->Create(QString(), Rect{0, 0, 10, 10}, this, 1792);
    inquire_->LoadNormalImage(196);
    inquire_->LoadCheckedImage(197);
    inquire_->SetToggleMode(true);
    connect(inquire_, &QAbstractButton::clicked, this, [this] {
      // Sent from the click, when the toggle already has its new state.
      SendMessage(page_, UM_DEVICE_AUTO_INQUIRE, WPARAM(index_), LPARAM(inquire_->IsChecked()));
    });
    scenes_ = new CGdipButton(this);
    scenes_->Create(QStringLiteral("Scenes"), Rect{0, 0, 10, 10}, this, 1793);
    scenes_->LoadNormalImage(169);
    scenes_->SetTextColor(zeb::theme::kOrange);
    scenes_->setFont(page->font());
    connect(scenes_, &QAbstractButton::clicked, this, [this] { SendMessage(page_, UM_DEVICE_SHOW_SCENES, WPARAM(index_), 0); });
  }
  CGdipButton* InquireToggle() const { return inquire_; }
  CGdipButton* ScenesButton() const { return scenes_; }

  void resizeEvent(QResizeEvent*) override {
    // Both buttons hang on the lower right corner. In a tile of 205 by 120, "Scenes" starts at x
    // 136 and the toggle at x 67, both at y 83.
    if (scenes_) scenes_->setGeometry(width() - 69, height() - 37, 64, 32);
    if (inquire_) inquire_->setGeometry(width() - 69 - 5 - 64, height() - 37, 64, 32);
  }
  void paintEvent(QPaintEvent*) override {
    // The record is read afresh at each paint, so a changed name, address or connection shows
    // after a plain update().
    const DeviceRecord& r = GetDeviceTable()[std::size_t(index_)];
    const DeviceTileGeometry g = ComputeDeviceTileGeometry(Rect{0, 0, width(), height()});
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(zeb::theme::kInnerPanel), 1));
    p.setBrush(ToQColor(zeb::theme::kEditBack));
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 5, 5);
    p.setBrush(ToQColor(zeb::theme::kInnerPanel));
    p.drawRoundedRect(g.header.ToQRect(), 4, 4);
    p.setFont(gdi::MakeFont(QStringLiteral("Arial"), 18, 700));
    p.setPen(ToQColor(zeb::theme::kLightText));
    // A long name ends in an ellipsis inside the header band.
    const QString title = p.fontMetrics().elidedText(QStringLiteral("Device Name: %1").arg(r.name), Qt::ElideRight,
                                                     std::max(0, g.header.Width() - 8));
    p.drawText(g.header.ToQRect(), Qt::AlignCenter, title);
    p.setFont(gdi::MakeFont(QStringLiteral("Arial"), 16, 700));
    p.setPen(ToQColor(zeb::theme::kOrange));
    QStringList lines = {QStringLiteral("Protocol: %1").arg(r.protocol == DEVICE_TCP ? QStringLiteral("TCP") : QStringLiteral("UDP")),
                         QStringLiteral("Device IpAddr: %1").arg(QString::fromLatin1(r.ip)),
                         QStringLiteral("Device Port: %1").arg(r.port)};
    if (r.protocol == DEVICE_UDP) {
      lines << QStringLiteral("Local IpAddr: %1").arg(QString::fromLatin1(r.localIp))
            << QStringLiteral("Local Port: %1").arg(r.localPort);
    } else if (inquire_) {
      // The empty entry keeps the fourth row free, so the label lands in the fifth, beside the
      // toggle, and has room to wrap upwards.
      lines << QString() << QStringLiteral("Auto Inquire Data:");
    }
    for (int i = 0; i < lines.size() && i < 5; ++i) {
      // In a tile of 205 by 120 the fifth row spans 98 to 114 and meets the toggle at x 67, so its
      // text ends at x 61. Custom devices have no buttons and keep the full width.
      QRect box = g.lines[std::size_t(i)].ToQRect();
      // A line beside the tile's buttons ends before them.
      for (const CGdipButton* b : {inquire_, scenes_})
        if (b && b->geometry().intersects(box)) box.setRight(std::min(box.right(), b->x() - 6));
      // Each line may change the font, the clip and nothing else; save and restore keep these from
      // the next line.
      p.save();
      if (i == 4 && r.protocol != DEVICE_UDP && p.fontMetrics().horizontalAdvance(lines[i]) > box.width()) {
        // The toggle's label, too long for the room left of the toggle, wraps
        // upwards into the empty line above it rather than being cut, in a
        // smaller cell where two lines of the line font do not hold it.
        box.setTop(g.lines[3].top);
        // Tries cells from 16 down to 9 and stops at the first whose wrapped text fits the height
        // of both rows. If none fits, the text is drawn at 9 and the clip cuts the rest.
        for (int cell = 16; cell > 8; --cell) {
          p.setFont(gdi::MakeFont(QStringLiteral("Arial"), cell, 700));
          if (p.fontMetrics().boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, lines[i]).height() <= box.height())
            break;
        }
        p.setClipRect(box);
        p.drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, lines[i]);
      } else {
        p.setClipRect(box);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, p.fontMetrics().elidedText(lines[i], Qt::ElideRight, box.width()));
      }
      p.restore();
    }
    const Rect whole{0, 0, width(), height()};
    // Drawn over the texts, but before the state mark, which stays on top.
    if (page_->SelectedDevice() == index_) DrawImageStretched(selection_.image, &p, &whole);
    DrawImageStretched(r.connected ? connected_.image : notConnected_.image, &p, &g.stateMark);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const DeviceTileGeometry g = ComputeDeviceTileGeometry(Rect{0, 0, width(), height()});
    const QPoint at = e->position().toPoint();
    const DeviceRecord& r = GetDeviceTable()[std::size_t(index_)];
    if (g.stateMark.Contains(Point{at.x(), at.y()})) {
      // A press on the mark never selects the tile, even if nothing is connected. Connecting is
      // offered only for an active, unconnected device, and only after the user has agreed.
      if (r.active && !r.connected && ::ShowMessage(g_uiTexts[264], nullptr, MB_OKCANCEL_FLAG))
        page_->Core().ConnectDevice(index_);
      return;
    }
    page_->SelectDevice(index_);
  }

 private:
  ZEB_MediaServerDlg* page_;
  int index_;
  ImageHolder connected_, notConnected_, selection_;
  CGdipButton* inquire_ = nullptr;
  CGdipButton* scenes_ = nullptr;
};

}  // namespace

ZEB_MediaServerDlg::ZEB_MediaServerDlg(QWidget* parent, MessageTarget* owner)
    : MBaseDialog(IDD, parent, 0, 158, false, 0, true, false), m_owner(owner) {
  m_core.SetOwner(owner);
}

// Focus changes while the windows are torn down must not reach a half-destroyed page, so the watch
// goes first. The core then forgets the browser before that is destroyed.
ZEB_MediaServerDlg::~ZEB_MediaServerDlg() {
  disconnect(m_focusWatch);
  m_core.SetSceneBrowser(nullptr);
  for (auto& c : m_cells) c.reset();
}

// The order counts: loading the current file makes tiles and cells and lays them out, so the
// buttons, the link-state hook and the signal connections have to stand before OpenAtStart at the
// end.
bool ZEB_MediaServerDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  CreateTitleButtons();
  setMinimumSize(kMinWidth, kMinHeight);
  const int captions[] = {265, 266, 267};
  for (int i = 0; i < 3; ++i) {
    auto* b = new CGdipButton(this);
    b->Create(g_uiTexts[captions[i]], Rect{0, 0, 10, 10}, this, IDC_ADD_DEVICE + i);
    b->LoadNormalImage(170);
    b->SetTextColor(zeb::theme::kOrange);
    // A copy for each turn of the loop, which the lambda captures by value; so each button reports
    // its own id.
    const int id = IDC_ADD_DEVICE + i;
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    m_buttons[std::size_t(i)] = b;
  }
  CreateCommandButtons();
  // The captions of the page's own buttons are in the dialog's child font.
  for (CGdipButton* b : m_buttons)
    if (b) b->setFont(ChildFont());
  for (CGdipButton* b : m_toolButtons)
    if (b) b->setFont(ChildFont());
  for (CGdipButton* b : m_pageButtons)
    if (b) b->setFont(ChildFont());
  m_core.InstallLinkStateHook();
  connect(&m_core, &MediaServerCore::DeviceStateChanged, this, [this](int i) {
    // A place without a device has no tile, so the pointer may be null.
    if (QWidget* t = m_tiles[std::size_t(i)]) t->update();
  });
  connect(&m_core, &MediaServerCore::ReplyReceived, this, [this] { BringForward(); });
  // Which of the page's own windows the user worked in last.
  m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] {
    QWidget* active = QApplication::activeWindow();
    if (active == this) {
      m_lastPopup = nullptr;
      return;
    }
    // The search starts at the active window's parent and goes up, so windows nested deeper below
    // the page count as well. When another program or an unrelated window becomes active, the
    // remembered pop-up is kept.
    for (QWidget* w = active ? active->parentWidget() : nullptr; w; w = w->parentWidget())
      if (w == this) {
        m_lastPopup = active;
        return;
      }
  });
  resize(kMinWidth, kMinHeight);
  // The current device file is opened now, which fills the page and connects
  // its devices; the configuration panel's controls wait for its first showing.
  m_configDlg = std::make_unique<ZEB_DeviceConfigDlg>(this, m_owner);
  m_configDlg->OpenAtStart();
  return true;
}

// Made at the first use and then kept. PlacePopups is needed here because earlier resizes could
// place only the dialogs that existed then.
ZEB_DeviceSetDlg* ZEB_MediaServerDlg::SetupDialog() {
  if (!m_setupDlg) {
    m_setupDlg = std::make_unique<ZEB_DeviceSetDlg>(this);
    m_setupDlg->Create();
    m_setupDlg->ApplyLanguage();
    PlacePopups();
  }
  return m_setupDlg.get();
}

ZEB_DeviceCMDDlg* ZEB_MediaServerDlg::CommandEditor() {
  if (!m_cmdDlg) {
    m_cmdDlg = std::make_unique<ZEB_DeviceCMDDlg>(this);
    m_cmdDlg->Create();
    // RebuildTiles refreshes the list only of an editor that already exists, so a new one has to
    // catch up with the devices added before.
    m_cmdDlg->ApplyLanguage();
    // The devices as the tiles show them.
    m_cmdDlg->RefreshDeviceList();
    PlacePopups();
  }
  return m_cmdDlg.get();
}

// The object exists since OnInitDialog, where it opened the device file; only its controls are
// made here, once. The result is null if the page was not initialised.
ZEB_DeviceConfigDlg* ZEB_MediaServerDlg::ConfigDialog() {
  if (m_configDlg && !m_configDlg->IsInitialised()) {
    m_configDlg->Create();
    m_configDlg->ApplyLanguage();
    PlacePopups();
  }
  return m_configDlg.get();
}

// Null while the controls are not made yet, so callers can go over the pop-ups without causing
// them to be built.
ZEB_DeviceConfigDlg* ZEB_MediaServerDlg::ConfigDialogIfMade() const {
  return m_configDlg && m_configDlg->IsInitialised() ? m_configDlg.get() : nullptr;
}

ZEB_ServerScenceDlg* ZEB_MediaServerDlg::SceneBrowser() {
  if (!m_scenesDlg) {
    // Nothing reaches the browser before it first shows a server's scenes.
    m_scenesDlg = std::make_unique<ZEB_ServerScenceDlg>(this, &m_core, m_owner);
    m_scenesDlg->Create();
    // Until this call the core has no browser and ShowScenes does nothing, so the dialog is fully
    // created before it is handed over.
    m_core.SetSceneBrowser(m_scenesDlg.get());
  }
  return m_scenesDlg.get();
}

// An explicit show or hide ends the away state. A later SetAway(false) then does nothing and
// cannot bring back a page that was closed meanwhile.
void ZEB_MediaServerDlg::ShowPanel(bool show) {
  m_away = false;
  m_awayPopups.clear();
  MBaseDialog::ShowPanel(show);
  if (!show && m_setupDlg) m_setupDlg->ShowPanel(false);
  if (!show && m_cmdDlg) m_cmdDlg->ShowPanel(false);
}

// Only a visible page can go away, and only one that went away comes back, so repeated calls have
// no effect. The pop-ups that were open are remembered through QPointer, since one may be
// destroyed before the return.
void ZEB_MediaServerDlg::SetAway(bool away) {
  if (away) {
    if (m_away || !isVisible()) return;
    m_away = true;
    m_awayPopups.clear();
    for (QWidget* w : std::initializer_list<QWidget*>{m_setupDlg.get(), m_cmdDlg.get(), ConfigDialogIfMade(), m_scenesDlg.get()})
      if (w && w->isVisible()) {
        m_awayPopups.emplace_back(w);
        w->hide();
      }
    hide();
    return;
  }
  if (!m_away) return;
  m_away = false;
  show();
  // Comes after show(), because BringForward returns at once for a hidden page.
  BringForward();
  // Its pop-ups stand over it again.
  for (const QPointer<QWidget>& w : m_awayPopups)
    if (w) {
      w->show();
      w->raise();
    }
  m_awayPopups.clear();
}

// Dialogs that are not made yet are left out; they get the language when they are created. The
// text numbers here repeat those in OnInitDialog and CreateCommandButtons, so a changed caption
// has to be changed in both places.
void ZEB_MediaServerDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  for (MBaseDialog* d : std::initializer_list<MBaseDialog*>{m_setupDlg.get(), m_cmdDlg.get(), ConfigDialogIfMade(), m_scenesDlg.get()})
    if (d) d->ApplyLanguage();
  const int captions[] = {265, 266, 267};
  for (int i = 0; i < 3; ++i)
    if (m_buttons[std::size_t(i)]) m_buttons[std::size_t(i)]->SetCaption(g_uiTexts[captions[i]]);
  const std::pair<int, int> tools[] = {{IDC_ADD_COMMAND, 268}, {IDC_AUTO_SORT, 269}, {IDC_EDIT_COMMAND, 281}, {IDC_EDIT_MODE, 282}};
  for (const auto& [id, text] : tools)
    if (CGdipButton* b = Button(id)) b->SetCaption(g_uiTexts[text]);
  for (int p = 0; p < CommandGrid::kPages; ++p)
    if (CGdipButton* b = m_pageButtons[std::size_t(p)]) b->SetCaption(g_uiTexts[165] + QString::number(p + 1));
  update();
}

// Each kind of button has a contiguous range of ids, and the offset in the range is the index in
// its array. The result may be null: for an unknown id, a button not created yet or an empty cell,
// so callers check it.
CGdipButton* ZEB_MediaServerDlg::Button(int id) const {
  if (id >= IDC_ADD_DEVICE && id <= IDC_DEL_ALL_DEVICES) return m_buttons[std::size_t(id - IDC_ADD_DEVICE)];
  if (id >= IDC_ADD_COMMAND && id <= IDC_EDIT_MODE) return m_toolButtons[std::size_t(id - IDC_ADD_COMMAND)];
  if (id >= IDC_PAGE_FIRST && id < IDC_PAGE_FIRST + CommandGrid::kPages) return m_pageButtons[std::size_t(id - IDC_PAGE_FIRST)];
  if (id >= IDC_SEND_FIRST && id < IDC_SEND_FIRST + kCommandCellCount)
    return m_cells[std::size_t(id - IDC_SEND_FIRST)] ? m_cells[std::size_t(id - IDC_SEND_FIRST)]->SendButton() : nullptr;
  if (id >= IDC_DELETE_FIRST && id < IDC_DELETE_FIRST + kCommandCellCount)
    return m_cells[std::size_t(id - IDC_DELETE_FIRST)] ? m_cells[std::size_t(id - IDC_DELETE_FIRST)]->DeleteButton()
                                                      : nullptr;
  return nullptr;
}

DeviceCmdCell* ZEB_MediaServerDlg::CommandCell(int i) const {
  return i >= 0 && i < kCommandCellCount ? m_cells[std::size_t(i)].get() : nullptr;
}

LRESULT ZEB_MediaServerDlg::HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UM_ADD_DEVICE: {
      if (!wParam) return 0;
      // Not passed to the core's own handler, since the page needs the index to make the tile, and
      // the sender gets the index back, -1 when all places are taken.
      const int index = m_core.AddDevice(*reinterpret_cast<const DeviceRecord*>(wParam));
      if (index >= 0) RebuildTiles();
      return index;
    }
    case UM_DEVICE_FILE: {
      const auto* path = reinterpret_cast<const QString*>(lParam);
      // Checked before the path because clearing needs none.
      if (int(wParam) == DEVFILE_CLEAR) {
        ClearDevices();
        return 1;
      }
      if (!path) return 0;
      if (int(wParam) == DEVFILE_LOAD) return LRESULT(LoadFile(*path));
      if (int(wParam) == DEVFILE_SAVE) return LRESULT(SaveFile(*path));
      return 0;
    }
    case UM_SET_DEVICE_COMMAND: {
      const auto* c = reinterpret_cast<const DeviceCommand*>(wParam);
      const auto* target = reinterpret_cast<const std::int32_t*>(lParam);
      // lParam points at two 32-bit numbers: the device index, then the command index, where -1
      // asks for a new command.
      if (c && target) SetDeviceCommand(*c, target[0], target[1]);
      return 0;
    }
    case UM_DEVICE_SHOW_SCENES:
      // The browser has to exist before the core gets the message, otherwise the first click on
      // "Scenes" would show nothing.
      SceneBrowser();
      return m_core.HandleMessage(msg, wParam, lParam);
    case UM_SEND_SERVER_REQUEST:
    case UM_UPDATE_SERVER_INFO:
    case UM_DEVICE_AUTO_INQUIRE:
      return m_core.HandleMessage(msg, wParam, lParam);
    default:
      return MBaseDialog::HandleMessage(msg, wParam, lParam);
  }
}

void ZEB_MediaServerDlg::OnButton(int id) {
  switch (id) {
    case IDC_ADD_DEVICE:
      SetupDialog();
      m_setupDlg->ShowPanel(true);
      m_setupDlg->raise();
      return;
    case IDC_DEL_DEVICE:
      // The selection may point at a place that has been emptied since.
      if (m_selected < 0 || !m_core.HasDevice(m_selected)) return;
      m_core.RemoveDevice(m_selected);
      m_selected = -1;
      RebuildTiles();
      return;
    case IDC_DEL_ALL_DEVICES:
      // Empty places need no check here, as RemoveDevice ignores them.
      for (int i = 0; i < kDeviceCount; ++i) m_core.RemoveDevice(i);
      m_selected = -1;
      RebuildTiles();
      return;
    case IDC_ADD_COMMAND:
      CommandEditor();
      m_cmdDlg->LoadCommand(-1, -1);
      m_cmdDlg->ShowPanel(true);
      m_cmdDlg->raise();
      return;
    case IDC_EDIT_COMMAND: {
      const int i = m_grid.FirstSelected();
      if (i < 0) return;
      // Several devices can hold a command under the same index. The editor opens with the one
      // from the lowest device index.
      for (int d = 0; d < kDeviceCount; ++d)
        if (GetDeviceTable()[std::size_t(d)].commands.count(i)) {
          CommandEditor();
          m_cmdDlg->LoadCommand(d, i);
          m_cmdDlg->ShowPanel(true);
          m_cmdDlg->raise();
          return;
        }
      return;
    }
    case IDC_CONFIG_FILES:
      if (ConfigDialog()) {
        m_configDlg->ShowPanel(true);
        m_configDlg->raise();
      }
      return;
    case IDC_EDIT_MODE:
      // Read from the button after the click has switched it, so the mode follows the button's
      // look.
      m_editMode = Button(IDC_EDIT_MODE)->IsChecked() != 0;
      ApplyEditLook();
      update();
      return;
    case IDC_AUTO_SORT:
      LayoutCommandPane(true);
      // This is a toggle button used for a single action, so it is released again once the cells
      // are sorted.
      Button(IDC_AUTO_SORT)->SetChecked(0);
      return;
    default:
      break;
  }
  if (id >= IDC_PAGE_FIRST && id < IDC_PAGE_FIRST + CommandGrid::kPages)
    ChoosePage(id - IDC_PAGE_FIRST);
  else if (id >= IDC_SEND_FIRST && id < IDC_SEND_FIRST + kCommandCellCount)
    SendCommand(id - IDC_SEND_FIRST);
  else if (id >= IDC_DELETE_FIRST && id < IDC_DELETE_FIRST + kCommandCellCount)
    DeleteCommand(id - IDC_DELETE_FIRST);
}

// A hidden page is not shown, as a server's reply alone must not open it. The pop-up used last is
// raised after the page to stay above it, and it gets the activation, so that typing in it can go
// on.
void ZEB_MediaServerDlg::BringForward() {
  if (!isVisible()) return;
  if (isMinimized()) showNormal();
  raise();
  QWidget* popup = m_lastPopup && m_lastPopup->isVisible() ? m_lastPopup.data() : nullptr;
  if (popup) popup->raise();
  (popup ? popup : this)->activateWindow();
}

CGdipButton* ZEB_MediaServerDlg::TileInquireToggle(int index) const {
  // dynamic_cast gives null for an empty place as well, so the index range is all that needs
  // checking before it.
  const auto* t = index >= 0 && index < kDeviceCount ? dynamic_cast<DeviceTile*>(m_tiles[std::size_t(index)]) : nullptr;
  return t ? t->InquireToggle() : nullptr;
}

CGdipButton* ZEB_MediaServerDlg::TileScenesButton(int index) const {
  const auto* t = index >= 0 && index < kDeviceCount ? dynamic_cast<DeviceTile*>(m_tiles[std::size_t(index)]) : nullptr;
  return t ? t->ScenesButton() : nullptr;
}

// Selecting an empty place clears the selection. All tiles repaint, since both the old and the new
// one change their frame.
void ZEB_MediaServerDlg::SelectDevice(int index) {
  m_selected = m_core.HasDevice(index) ? index : -1;
  for (QWidget* t : m_tiles)
    if (t) t->update();
}

DeviceFileResult ZEB_MediaServerDlg::LoadFile(const QString& path) {
  CommandCellSlots cellSlots;
  // Any failure returns before the page's selection, cells, grid and tiles are touched.
  if (const DeviceFileResult r = ReadDeviceFile(path, GetDeviceTable(), cellSlots); r != DeviceFileResult::done) return r;
  m_selected = -1;
  // Has to come before RebuildTiles, which asks the core which places hold a device.
  m_core.AdoptTable();
  for (auto& c : m_cells) c.reset();
  m_grid.Adopt(cellSlots);
  // One cell stands for all devices that hold a command under its index. It shows the names from
  // the first such device, as one cell has room for one pair.
  for (int i = 0; i < kCommandCellCount; ++i) {
    if (!m_grid.Has(i)) continue;
    for (const DeviceRecord& r : GetDeviceTable()) {
      const auto it = r.commands.find(i);
      if (it == r.commands.end()) continue;
      MakeCell(i, r.name, it->second.name);
      break;
    }
    // A grid place for which no device holds a command is given up, so that the grid has an entry
    // only where a cell exists.
    if (!m_cells[std::size_t(i)]) m_grid.Remove(i);
  }
  // All tiles are made anew, since another device type may now stand at the same index and a tile
  // chooses its buttons when it is constructed.
  RebuildTiles(true);
  LayoutCommandPane();
  return DeviceFileResult::done;
}

DeviceFileResult ZEB_MediaServerDlg::SaveFile(const QString& path) {
  return WriteDeviceFile(path, GetDeviceTable(), m_grid.Slots());
}

void ZEB_MediaServerDlg::SaveDeviceFileOnClose() {
  // Without the configuration dialog, so before OnInitDialog has run, there is no file to save.
  if (m_configDlg) m_configDlg->SaveCurrentFile();
}

// The active flags are cleared first because AdoptTable takes them over as the present devices.
// After it no place holds a device, and RebuildTiles deletes the tiles.
void ZEB_MediaServerDlg::ClearDevices() {
  for (DeviceRecord& r : GetDeviceTable()) {
    r.active = false;
    r.connected = false;
    r.commands.clear();
  }
  for (auto& c : m_cells) c.reset();
  m_grid.Clear();
  m_selected = -1;
  m_core.AdoptTable();
  RebuildTiles(true);
  LayoutCommandPane();
}

// Without remakeAll a tile whose device stays is kept, and with it the state of its auto-inquire
// toggle. A new tile would start with the toggle off while the core may still be polling.
void ZEB_MediaServerDlg::RebuildTiles(bool remakeAll) {
  for (int i = 0; i < kDeviceCount; ++i) {
    QWidget*& t = m_tiles[std::size_t(i)];
    const bool want = m_core.HasDevice(i);
    if (remakeAll && t) {
      delete t;
      t = nullptr;
    }
    if (want && !t) {
      t = new DeviceTile(this, i);
      // A child widget made after its parent was shown stays hidden until it is shown itself.
      t->show();
    } else if (!want && t) {
      delete t;
      t = nullptr;
    }
  }
  LayoutDevicePane();
  if (m_cmdDlg) m_cmdDlg->RefreshDeviceList();
  update();
}

// Tiles fill three columns in the left half, packed by slot and not by device index, so a removed
// device leaves no hole. The three buttons take the slot after the last tile: with four devices
// that is slot 4, the middle column of the second row.
void ZEB_MediaServerDlg::LayoutDevicePane() {
  const int contentLeft = 4, contentTop = 36;
  const int contentWidth = width() - 8, contentHeight = height() - 40;
  // A page width of 1400 gives 1392 / 2 = 696, less 30, divided by 3: tiles of 222 pixels.
  // Narrower pages stop at the minimum of 205.
  const int tileW = std::max(kTileMinWidth, (contentWidth / 2 - 30) / 3);
  const int tileH = std::max(kTileMinHeight, (contentHeight - 80) / 8);
  int slot = 0;
  auto place = [&](int s) {
    return QPoint(contentLeft + kGap + (s % 3) * (tileW + kGap), contentTop + kGap + (s / 3) * (tileH + kGap));
  };
  for (QWidget* t : m_tiles) {
    if (!t) continue;
    t->setGeometry(QRect(place(slot++), QSize(tileW, tileH)));
  }
  const QPoint at = place(slot);
  // Three buttons and two gaps share one tile's height: 120 gives (120 - 20) / 3 = 33 each, 119 in
  // all.
  const int bh = (tileH - 20) / 3;
  for (int i = 0; i < 3; ++i)
    if (m_buttons[std::size_t(i)]) m_buttons[std::size_t(i)]->setGeometry(at.x(), at.y() + i * (bh + kGap), 156, bh);
}

void ZEB_MediaServerDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  LayoutDevicePane();
  LayoutCommandPane();
  // Resizes can come before the buttons exist, so each one is checked here and in the layout
  // methods.
  if (QWidget* b = Button(IDC_CONFIG_FILES)) b->setGeometry(width() - 32 - 32, 2, 32, 32);
  PlacePopups();
}

// Centers the pop-ups on the page's content, which starts below the 36 pixels at the top. The
// offsets are fixed numbers, 487 and 375 for the last two after integer division, and do not
// follow a dialog whose size changes.
void ZEB_MediaServerDlg::PlacePopups() {
  const QRect content = rect().adjusted(4, 36, -4, -4);
  if (m_setupDlg) m_setupDlg->move(mapToGlobal(content.center() - QPoint(325, 250)));
  if (m_cmdDlg) m_cmdDlg->move(mapToGlobal(content.center() - QPoint(975 / 2, 750 / 2)));
  if (m_configDlg) m_configDlg->move(mapToGlobal(content.center() - QPoint(975 / 2, 750 / 2)));
}

// The cells' faces are painted by the page itself, so a change in a cell or in the grid shows only
// after update() on the page.
void ZEB_MediaServerDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[187], 0);
  FillBackground(&p, true);
  // The command pane: the cells of the current page, the dragged one last;
  // in Edit Mode the grid positions as dashed frames.
  for (int i = 0; i < kCommandCellCount; ++i) {
    if (!m_cells[std::size_t(i)] || i == m_grid.Dragged()) continue;
    const CommandGrid::Cell& g = m_grid.At(i);
    m_cells[std::size_t(i)]->Draw(&p, g.selected, g.hidden, true);
  }
  // Has() is asked first and guards the index used after it, as there may be no dragged cell.
  if (m_grid.Has(m_grid.Dragged()) && m_cells[std::size_t(m_grid.Dragged())]) {
    const CommandGrid::Cell& g = m_grid.At(m_grid.Dragged());
    m_cells[std::size_t(m_grid.Dragged())]->Draw(&p, g.selected, g.hidden, true);
  }
  if (m_editMode)
    for (int k = 0; k < kCellsPerPage; ++k)
      gdi::RectangleGdi(&p, m_grid.Position(k), zeb::theme::kMidGrey, Qt::DashLine);
  p.setPen(ToQColor(zeb::theme::kMidGrey));
  const int x = (width() - 8) / 2;
  p.drawLine(x, 0, x, height());
}

// ---- command pane ----------------------------------------------------------------

void ZEB_MediaServerDlg::CreateCommandButtons() {
  struct Tool {
    int id, caption;
    unsigned normal, checked;
    bool toggle;
  };
  // Each button is stored by its id, so the order of the rows is free, but each id must lie in the
  // range that starts at IDC_ADD_COMMAND. A caption or a checked image of 0 means none.
  const Tool tools[] = {{IDC_ADD_COMMAND, 268, 169, 0, false}, {IDC_CONFIG_FILES, 0, 339, 0, false},
                        {IDC_AUTO_SORT, 269, 169, 169, true},  {IDC_EDIT_COMMAND, 281, 169, 0, false},
                        {IDC_EDIT_MODE, 282, 169, 170, true}};
  for (const Tool& t : tools) {
    auto* b = new CGdipButton(this);
    b->Create(t.caption ? g_uiTexts[t.caption] : QString(), Rect{0, 0, 10, 10}, this, t.id);
    b->LoadNormalImage(t.normal);
    if (t.checked) b->LoadCheckedImage(t.checked);
    b->SetToggleMode(t.toggle);
    b->SetTextColor(zeb::theme::kOrange);
    const int id = t.id;
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    m_toolButtons[std::size_t(t.id - IDC_ADD_COMMAND)] = b;
  }
  for (int p = 0; p < CommandGrid::kPages; ++p) {
    auto* b = new CGdipButton(this);
    b->Create(g_uiTexts[165] + QString::number(p + 1), Rect{0, 0, 10, 10}, this, IDC_PAGE_FIRST + p);
    b->LoadNormalImage(169);
    b->LoadCheckedImage(170);
    b->SetRadioMode(true);
    const int id = IDC_PAGE_FIRST + p;
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    m_pageButtons[std::size_t(p)] = b;
  }
  // Marks the first page's button and brings the grid to the same page, so the two agree from the
  // start.
  ChoosePage(0);
}

// The buttons are set here and not left to radio mode, because the page also changes by key and at
// the start, without a click.
void ZEB_MediaServerDlg::ChoosePage(int page) {
  if (page < 0 || page >= CommandGrid::kPages) return;
  for (int p = 0; p < CommandGrid::kPages; ++p) {
    CGdipButton* b = m_pageButtons[std::size_t(p)];
    if (!b) continue;
    b->SetChecked(p == page ? 1 : 0);
    b->SetTextColor(p == page ? zeb::theme::kOrange : zeb::theme::kLightText);
  }
  m_grid.ChoosePage(page);
  ApplyEditLook();
  update();
}

void ZEB_MediaServerDlg::ApplyEditLook() {
  for (int i = 0; i < kCommandCellCount; ++i) {
    DeviceCmdCell* c = m_cells[std::size_t(i)].get();
    if (!c) continue;
    // A cell's index fixes its page: integer division by the cells per page. A cell on another
    // page is hidden together with its buttons; on the current page the Send button gives way in
    // Edit Mode.
    const bool onPage = i / kCellsPerPage == m_grid.CurrentPage();
    c->SetCellVisible(onPage);
    if (onPage) c->ShowSendButton(!m_editMode);
  }
}

// Cells already in place are skipped, which spares their buttons needless moves on each resize.
void ZEB_MediaServerDlg::ApplyCellRects() {
  for (int i = 0; i < kCommandCellCount; ++i)
    if (DeviceCmdCell* c = m_cells[std::size_t(i)].get(); c && c->GetRect() != m_grid.At(i).rect)
      c->SetCellRect(m_grid.At(i).rect);
}

// The client size goes in first, since the rectangles asked for afterwards follow from it. Place
// then gives the cells their positions, and only after that are these copied to the cells.
void ZEB_MediaServerDlg::LayoutCommandPane(bool autoSort) {
  m_grid.SetClientSize(width(), height());
  for (int p = 0; p < CommandGrid::kPages; ++p)
    if (CGdipButton* b = m_pageButtons[std::size_t(p)]; b && Rect::FromQRect(b->geometry()) != m_grid.PageButtonRect(p))
      b->setGeometry(m_grid.PageButtonRect(p).ToQRect());
  // The order is that of the grid's tool button places: entry k gets ToolButtonRect(k). It need
  // not follow the ids. The button for the configuration files is missing because resizeEvent
  // places it in the title bar.
  const int tools[] = {IDC_ADD_COMMAND, IDC_EDIT_COMMAND, IDC_EDIT_MODE, IDC_AUTO_SORT};
  for (int k = 0; k < 4; ++k)
    if (CGdipButton* b = Button(tools[k]); b && Rect::FromQRect(b->geometry()) != m_grid.ToolButtonRect(k))
      b->setGeometry(m_grid.ToolButtonRect(k).ToQRect());
  m_grid.Place(autoSort);
  ApplyCellRects();
  ApplyEditLook();
  update();
}

// The ids of both buttons are built from i, and OnButton and Button() turn them back into i by
// subtraction. A cell already standing at i is destroyed and replaced.
void ZEB_MediaServerDlg::MakeCell(int i, const QString& deviceName, const QString& commandName) {
  auto c = std::make_unique<DeviceCmdCell>(this, IDC_SEND_FIRST + i, 170, IDC_DELETE_FIRST + i, 158);
  c->SetButtonFont(&font());
  c->SetDeviceName(deviceName);
  c->SetCommandName(commandName);
  connect(c->SendButton(), &QAbstractButton::clicked, this, [this, i] { OnButton(IDC_SEND_FIRST + i); });
  connect(c->DeleteButton(), &QAbstractButton::clicked, this, [this, i] { OnButton(IDC_DELETE_FIRST + i); });
  m_cells[std::size_t(i)] = std::move(c);
}

void ZEB_MediaServerDlg::SetDeviceCommand(const DeviceCommand& cmd, int d, int index) {
  if (d < 0 || d >= kDeviceCount) return;
  DeviceRecord& r = GetDeviceTable()[std::size_t(d)];
  if (index == -1) {
    // New commands go to the page the grid is on. A negative result means that it has no free
    // place, and then neither a cell nor a command is made.
    const int i = m_grid.FirstFreeIndexOnPage();
    if (i >= 0) {
      m_grid.Create(i);
      MakeCell(i, r.name, cmd.name);
      r.commands[i] = cmd;
      m_grid.MarkJustAdded(i);
    }
    m_grid.SelectOnly(i);
    LayoutCommandPane();
  } else if (index >= 0 && index < kCommandCellCount) {
    if (DeviceCmdCell* c = m_cells[std::size_t(index)].get()) {
      c->SetDeviceName(r.name);
      c->SetCommandName(cmd.name);
    }
    // An edit replaces a command that device d already holds under this index; it does not add one
    // to a device without it.
    if (auto it = r.commands.find(index); it != r.commands.end()) it->second = cmd;
  }
  update();
}

// The cell is selected whether or not any device took the command, so the user sees which one was
// used last.
void ZEB_MediaServerDlg::SendCommand(int i) {
  m_core.SendCommand(i);
  if (m_grid.Has(i)) {
    m_grid.SelectOnly(i);
    update();
  }
}

void ZEB_MediaServerDlg::DeleteCommand(int i) {
  // The index belongs to the cell, so the command goes from all devices at once; left in one, it
  // would stay in the table without a cell.
  for (DeviceRecord& r : GetDeviceTable()) r.commands.erase(i);
  m_cells[std::size_t(i)].reset();
  m_grid.Remove(i);
  if (m_editMode) LayoutCommandPane();
  update();
}

bool ZEB_MediaServerDlg::PreTranslateMessage(QKeyEvent* e) {
  if (e->type() == QEvent::KeyPress && (e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp)) {
    const int before = m_grid.CurrentPage();
    const CommandGrid::Step step = m_grid.StepKey(e->key() == Qt::Key_PageDown);
    // StepKey may have moved the grid to another page by itself. ChoosePage then brings the page
    // buttons and the visible cells in line with it.
    if (m_grid.CurrentPage() != before) ChoosePage(m_grid.CurrentPage());
    if (step.send >= 0) m_core.SendCommand(step.send);
    update();
    // A key the grid did not use goes on to the dialog's normal handling, as do all other keys.
    if (step.consumed) return true;
  }
  return MBaseDialog::PreTranslateMessage(e);
}

void ZEB_MediaServerDlg::mousePressEvent(QMouseEvent* e) {
  const Point at{e->position().toPoint().x(), e->position().toPoint().y()};
  if (e->button() == Qt::LeftButton && m_grid.PaneRect().Contains(at)) {
    // The mode is passed along because the grid decides what a press starts. The base class gets
    // the event in either case.
    m_grid.Press(at, m_editMode);
    update();
  }
  MBaseDialog::mousePressEvent(e);
}

void ZEB_MediaServerDlg::mouseMoveEvent(QMouseEvent* e) {
  const Point at{e->position().toPoint().x(), e->position().toPoint().y()};
  if (m_grid.Move(at)) {
    // Relies on Move returning true only while a cell that exists is dragged, since Dragged() is
    // used as an index without a check. Only this cell follows the mouse; the others keep their
    // rectangles until the release.
    m_cells[std::size_t(m_grid.Dragged())]->SetCellRect(m_grid.At(m_grid.Dragged()).rect);
    update();
  }
  MBaseDialog::mouseMoveEvent(e);
}

void ZEB_MediaServerDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && m_grid.Armed()) {
    const Point at{e->position().toPoint().x(), e->position().toPoint().y()};
    m_grid.Release(at);
    // Dropping one cell can change the places of others, so all rectangles are compared and not
    // just that of the dragged one.
    ApplyCellRects();
    update();
  } else if (e->button() == Qt::LeftButton) {
    // Ends a press that did not arm a drag. The point lies outside the page, so it cannot fall on
    // a place in the grid.
    m_grid.Release(Point{-1, -1});
  }
  MBaseDialog::mouseReleaseEvent(e);
}
