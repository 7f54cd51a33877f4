// ZEB_ServerScenceDlg: the scene browser's buttons, time-out, layout and title.
#include "devices/server_scenes_dlg.h"

#include <QPainter>
#include <QResizeEvent>

#include "core/text/ui_texts.h"
#include "devices/device_ids.h"
#include "devices/protocol/device_table.h"
#include "platform/ui_thread.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"

using namespace zeb;

namespace {

// One row per button: the normal picture, the checked picture and whether a click toggles it. A
// checked value of 0 means that OnInitDialog loads no checked picture.
struct ButtonRow {
  unsigned standard, checked;
  bool toggle;
};
// The row order is fixed by use: row i belongs to id kFirstButton + i, to m_buttons[i] and to case
// i in OnPlaybackButton. Moving a row alone would put the wrong picture on a command.
const ButtonRow kButtons[6] = {
    {318, 317, true}, {349, 0, false}, {350, 346, true}, {348, 347, true}, {356, 355, true}, {358, 0, false},
};
constexpr unsigned kClosePicture = 158;

QString Switch(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// Returns a reference to a function static, so a value written through it applies to every dialog.
// It is read when the sync button starts its timer, so a timer already running keeps its old
// period.
unsigned& ZEB_ServerScenceDlg::InquiryTimeoutMs() {
  static unsigned ms = 10000;
  return ms;
}

ZEB_ServerScenceDlg::ZEB_ServerScenceDlg(QWidget* page, MessageTarget* pageTarget, MessageTarget* busyTarget)
    : MBaseDialog(IDD_SERVER_SCENES, page, 0, kClosePicture, false, 0, true),
      m_page(page),
      m_pageTarget(pageTarget),
      m_busyTarget(busyTarget) {
  setObjectName(QStringLiteral("serverScenes"));
  m_timers = std::make_unique<IdTimers>(this, [this](unsigned id) {
    if (id == IDT_SCENE_INQUIRY_TIMEOUT) OnInquireTimer();
  });
}

ZEB_ServerScenceDlg::~ZEB_ServerScenceDlg() { m_timers->KillAll(); }

bool ZEB_ServerScenceDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  ApplyChildFont();
  CreateTitleButtons();
  setMinimumSize(1530, 392);
  m_grid = std::make_unique<ZEB_SceneShowDlg>(this);
  m_grid->SetPage(m_pageTarget);
  // The grid calls this back with a button index, not an id. Button() yields null outside 0..5, so
  // an unknown index is ignored.
  m_grid->SetBrowser(this, this, [this](int button, bool checked) {
    if (CGdipButton* b = Button(button)) b->SetChecked(checked ? 1 : 0);
  });
  m_grid->Create();
  m_grid->show();
  for (int i = 0; i < 6; ++i) {
    auto* b = new CGdipButton(this);
    b->Create(QString(), Rect{10, 10, 10, 10}, this, kFirstButton + i);
    b->setObjectName(QStringLiteral("sceneButton%1").arg(i));
    b->LoadNormalImage(kButtons[i].standard);
    if (kButtons[i].checked) b->LoadCheckedImage(kButtons[i].checked);
    b->SetToggleMode(kButtons[i].toggle);
    // The loop index is captured by value, so each button reports its own id, 16384 to 16389.
    connect(b, &QAbstractButton::clicked, this, [this, i] { OnPlaybackButton(kFirstButton + i); });
    m_buttons[std::size_t(i)] = b;
  }
  m_buttons[2]->SetChecked(1);
  ApplyLanguage();
  // 392 already fits the row rule of resizeEvent: 392 - 40 = 352 = 32 + 5 * 64, so the first
  // layout needs no correction.
  resize(1530, 392);
  return true;
}

CGdipButton* ZEB_ServerScenceDlg::Button(int index) const {
  return index >= 0 && index < 6 ? m_buttons[std::size_t(index)] : nullptr;
}

// Chooses the text from the button's state at the moment of the call, so callers change the state
// first.
void ZEB_ServerScenceDlg::SetPlayTooltip() {
  if (m_buttons[0]) m_buttons[0]->SetTooltip(m_buttons[0]->IsChecked() ? SIDS_287 : SIDS_286, true);
}

void ZEB_ServerScenceDlg::ApplyLanguage() {
  // OnInitDialog fills the six buttons in one loop before it calls this, so testing the first one
  // is enough to tell whether the dialog has been built.
  if (!m_buttons[0]) return;
  SetPlayTooltip();
  m_buttons[1]->SetTooltip(SIDS_288, true);
  m_buttons[2]->SetTooltip(SIDS_289, true);
  m_buttons[3]->SetTooltip(SIDS_290, true);
  m_buttons[4]->SetTooltip(SIDS_291, true);
  m_buttons[5]->SetTooltip(SIDS_292, true);
  m_buttons[1]->LoadNormalImage(kButtons[1].standard);
  update();
}

QString ZEB_ServerScenceDlg::Title() const {
  return m_deviceName.isEmpty() ? SIDS_283 : m_deviceName + QStringLiteral(": ") + SIDS_283;
}

void ZEB_ServerScenceDlg::EnableAll(bool enable) {
  if (m_page) m_page->setEnabled(enable);
  setEnabled(enable);
  // Button 2 is left out because SetButtonsFrom decides its enabled state from loopValid of the
  // current scene.
  for (int i : {0, 1, 3, 4, 5})
    if (m_buttons[std::size_t(i)]) m_buttons[std::size_t(i)]->SetEnabled(enable);
}

// Turns a click into a change of the whole grid and one request text for the page. The checked
// state is taken as the one after the click: a checked play button means play, an unchecked one
// pause. Ids outside the six return before anything is sent.
void ZEB_ServerScenceDlg::OnPlaybackButton(int id) {
  if (!m_grid) return;
  int kind = -1;
  QString v1;
  const QString v2 = QStringLiteral("false");
  auto checked = [this](int i) { return m_buttons[std::size_t(i)]->IsChecked() != 0; };
  switch (id - kFirstButton) {
    case 0:
      SetPlayTooltip();
      m_grid->SetPlayAll(checked(0), checked(0) ? PLAY_PLAYING : PLAY_PAUSE, true);
      kind = checked(0) ? MSREQ_PLAY : MSREQ_PAUSE;
      break;
    case 1:
      m_buttons[0]->SetChecked(0);
      m_grid->SetPlayAll(false, PLAY_STOP, true);
      kind = MSREQ_STOP;
      break;
    case 2:
      // The grid is given 0 for checked and 1 for unchecked, while the request carries "true" for
      // checked.
      m_grid->SetLoopAll(checked(2) ? 0 : 1, true);
      kind = MSREQ_LOOP_PLAY;
      v1 = Switch(checked(2));
      break;
    case 3:
      m_grid->SetListPlayAll(checked(3), true);
      kind = MSREQ_LIST_PLAY;
      v1 = Switch(checked(3));
      break;
    case 4:
      m_grid->SetLockAll(checked(4), true);
      kind = MSREQ_LAYER_LOCK;
      v1 = Switch(checked(4));
      break;
    case 5: {
      m_buttons[5]->SetEnabled(false);
      // The time-out is armed before the request leaves. The wait ends either in SetServerInfo,
      // which kills the timer, or in OnInquireTimer, and both send the UM_BUSY 0 that pairs with
      // the 1 sent below.
      m_timers->Set(IDT_SCENE_INQUIRY_TIMEOUT, InquiryTimeoutMs());
      EnableAll(false);
      const QString busy = SIDS_284;
      if (m_busyTarget) SendMessage(m_busyTarget, UM_BUSY, 1, LPARAM(&busy));
      kind = MSREQ_GET_ALL_INFO;
      break;
    }
    default:
      return;
  }
  const QString text = BuildMediaServerRequest(kind, v1, v2);
  // Both parameters are addresses, and the text is a local of this method, so the receiver must
  // not keep that pointer after the call.
  if (m_pageTarget) SendMessage(m_pageTarget, UM_SEND_SERVER_REQUEST, WPARAM(&text), LPARAM(&m_ip));
}

// Ends a sync that got no answer. The timer is stopped and the controls are enabled before the
// message is shown, so the page is already usable again by then.
void ZEB_ServerScenceDlg::OnInquireTimer() {
  m_timers->Kill(IDT_SCENE_INQUIRY_TIMEOUT);
  if (m_busyTarget) SendMessage(m_busyTarget, UM_BUSY, 0);
  EnableAll(true);
  ShowMessage(SIDS_285, nullptr, 0);
}

void ZEB_ServerScenceDlg::SetButtonsFrom(const MediaServerInfo& r) {
  if (!m_buttons[0]) return;
  m_buttons[0]->SetChecked(r.playStatus == PLAY_PLAYING ? 1 : 0);
  SetPlayTooltip();
  m_buttons[2]->SetChecked(r.loopPlay ? 1 : 0);
  m_buttons[3]->SetChecked(r.listPlay ? 1 : 0);
  m_buttons[4]->SetChecked(r.locked ? 1 : 0);
  // The loop button follows the scene whose name matches currentScene. When none matches, its
  // enabled state stays as it was.
  for (const ServerScene& s : r.scenes)
    if (s.name == r.currentScene) m_buttons[2]->SetEnabled(s.loopValid);
}

// Takes a full answer from the server. The page and the dialog are still disabled when this
// returns; UM_ENABLE_SCENE_BUTTONS enables them again. Killing the timer early keeps the time-out
// message from following an answer that did arrive.
void ZEB_ServerScenceDlg::SetServerInfo(const MediaServerInfo& r) {
  zeb::AssertUiThread();
  EnsureCreated();
  EnableAll(false);
  m_timers->Kill(IDT_SCENE_INQUIRY_TIMEOUT);
  m_ip = r.ip;
  m_grid->SetServerInfo(r);
  const QByteArray ip = m_ip.toLatin1();
  for (const DeviceRecord& d : GetDeviceTable())
    if (d.active && ip == QByteArray(d.ip)) {
      m_deviceName = d.name;
      break;
    }
  update();
  SetButtonsFrom(r);
  if (m_busyTarget) SendMessage(m_busyTarget, UM_BUSY, 0);
}

void ZEB_ServerScenceDlg::UpdateCurrentInfo(const MediaServerInfo& r, const ServerScene& scene) {
  zeb::AssertUiThread();
  EnsureCreated();
  m_grid->MergeCurrentInfo(r, scene);
  SetButtonsFrom(r);
}

// The grid and the buttons exist only after OnInitDialog, and the callers use m_grid without a
// null test, so they call this first.
void ZEB_ServerScenceDlg::EnsureCreated() {
  if (!IsInitialised()) Create();
}

LRESULT ZEB_ServerScenceDlg::HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UM_SCENE_PLAY_STATE:
      if (m_buttons[0]) {
        m_buttons[0]->SetChecked(wParam ? 1 : 0);
        // The button only knows on or off, while the grid also gets the raw state from wParam. The
        // last argument is false here, where button clicks pass true.
        m_grid->SetPlayAll(m_buttons[0]->IsChecked() != 0, int(wParam), false);
      }
      return 0;
    case UM_ENABLE_SCENE_BUTTONS:
      EnableAll(true);
      return 0;
    default:
      return MBaseDialog::HandleMessage(msg, wParam, lParam);
  }
}

void ZEB_ServerScenceDlg::resizeEvent(QResizeEvent* e) {
  const Rect area{64, 36, width() - 4, height() - 4};
  const int h = area.Height();
  // Grid heights must be 32 plus a multiple of 64, and other heights are rounded up. A dialog
  // height of 500 gives h = 460, which becomes 32 + 64 * 7 = 480, so the dialog is resized to 520.
  // That resize brings a new event which does the layout, hence the return.
  if (h > 32 && (h - 32) % 64 != 0) {
    const int fitted = 32 + 64 * ((h - 32) / 64 + 1);
    resize(width(), fitted + 40);
    return;
  }
  if (m_grid) m_grid->setGeometry(area.ToQRect());
  // Buttons stand 52 pixels apart from y = 56, so the last one covers 316 to 348. The null test
  // covers a resize that comes before OnInitDialog has made them.
  for (int i = 0; i < 6; ++i)
    if (m_buttons[std::size_t(i)]) m_buttons[std::size_t(i)]->setGeometry(16, 56 + i * (32 + 20), 32, 32);
  MBaseDialog::resizeEvent(e);
}

void ZEB_ServerScenceDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, Title(), 0);
  FillBackground(&p, true);
  DrawBorder(&p);
}
