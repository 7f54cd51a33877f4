/*
 * Shows the known machines as cards, lets the user connect to one, and edits the machine groups.
 * Machines and stored groups live in the shared system context, while the page holds the
 * unconfirmed ticks in pending_ and the texts it last showed. Device events and search signals
 * lead to RefreshMachines, which repaints when those texts differ. A confirmed click on a card
 * passes through a timer to the owner window as a selection message. Video link results are posted
 * back to the page and on to the walk, whose steps return through the event queue to
 * ApplyWalkStep.
 */
#include "machines/destination_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/device/device_events.h"
#include "core/files/machine_files.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "machines/machine_ids.h"
#include "machines/machine_search.h"
#include "machines/rear_panel.h"
#include "machines/video_link_walk.h"
#include "ui/gdip_button.h"
#include "ui/message_dlg.h"
#include "ui/messages_ids.h"
#include "ui/gdi_paint.h"

using namespace zeb::machines;

namespace {

// The main window the page answers to, as the receiver of posted messages.
QObject* OwnerObject(const zeb::PageClient& page) { return dynamic_cast<QObject*>(page.Owner()); }

constexpr zeb::ColorRef kCurrentFill = 0x4080C0;
constexpr zeb::ColorRef kOnline = 0x00FF00;
constexpr zeb::ColorRef kOffline = 0x0000FF;

// The read stops at the end of the array, so a text that fills its field without a terminator
// stays in bounds.
QString Narrow(const char* text, std::size_t size) {
  return QString::fromUtf8(text, static_cast<int>(strnlen(text, size)));
}

QString IpOf(const MachineRecord& m) { return Narrow(m.ipText, sizeof m.ipText); }

}  // namespace

ZEB_DestinationDlg::ZEB_DestinationDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Destination")),
      timers_(std::make_unique<zeb::IdTimers>(this, [this](unsigned id) { OnTimerId(id); })) {
  // The walk's steps come back to this page on the UI thread; the page stops
  // the walk before it goes, so no step is left to arrive at a dead page.
  walk_ = std::make_unique<zeb::VideoLinkWalk>([this](const zeb::VideoLinkWalk::Step& step) {
    // The step is passed by reference and the lambda runs later, so its fields are copied out
    // first.
    const int action = static_cast<int>(step.action);
    const QString adapter = step.adapter;
    QMetaObject::invokeMethod(this, [this, action, adapter] { ApplyWalkStep(action, adapter); }, Qt::QueuedConnection);
  });
  // The rear panel must exist before the buttons: CreatePageButtons ends in PlaceButtons, which
  // also positions and shows the panel.
  rear_ = std::make_unique<ZEB_MachineBackDlg>(this);
  rear_->Create();
  CreatePageButtons();
}

// Stops the walk while the members that its callback uses still exist, even if OnAppClose was not
// called earlier.
ZEB_DestinationDlg::~ZEB_DestinationDlg() { OnAppClose(); }

const ImageHolder& ZEB_DestinationDlg::GroupMark(bool ticked) {
  // Decoded when a card first shows its group mark.
  ImageHolder& mark = ticked ? ticked_ : empty_;
  // While image is null each call tries to load it again, so the caller tests image before
  // drawing.
  if (!mark.image) LoadImageFromResource(ticked ? 262 : 261, "PNG", &mark);
  return mark;
}

void ZEB_DestinationDlg::OnAppClose() {
  if (walk_) walk_->Stop();
}

// --- Geometry -------------------------------------------------------------

zeb::Rect ZEB_DestinationDlg::PageArea(int w, int h) { return zeb::Rect{4, 36, w - 4, h - 4}; }

// Gives the place of the card at list position k, in one row. With W = 1260 the step is 1200 / 6 =
// 200 and a card is 190 wide, which leaves gaps of 10. Painting, hit testing and single-card
// repaints share this function, so they must count the cards in the same list order.
zeb::Rect ZEB_DestinationDlg::CardRect(const zeb::Rect& a, int k) {
  const int W = a.Width();
  zeb::Rect r{a.left + 5, a.top + 50, a.left + (W - 60) / 6 - 5, a.top + 180};
  const int step = (W - 60) / 6;
  r.Offset(step * k, 0);
  return r;
}

// Works downwards from the page area. With a.top = 0 and H = 800, search is at 260..308, confirm
// 68 higher at 192..240, and the row of All and the group buttons at 250..298. The dividers are
// then at 320 and 248, and the rear panel starts at 320 + 32 = 352.
ZEB_DestinationDlg::Layout ZEB_DestinationDlg::LayoutFor(const zeb::Rect& a) {
  Layout l;
  const int W = a.Width(), H = a.Height();
  const int twoFifths = (2 * H) / 5;
  l.rear = zeb::Rect{a.left + W / 40, a.top + twoFifths + twoFifths / 10, a.right - W / 40, a.bottom - twoFifths / 10};
  const int w = (a.right - a.left - 20) / 10;
  zeb::Rect r{a.left + 20, a.top + H / 4 + 60, a.left + 20 + w, a.top + H / 4 + 60 + 48};
  l.search = r;
  r.Offset(0, -68);
  l.confirm = r;
  // The right-hand side is built in full from the confirm button's rectangle before r is
  // overwritten.
  r = zeb::Rect{r.right + 20, r.bottom + 10, r.right + 20 + w, r.bottom + 10 + 48};
  l.all = r;
  for (int g = 0; g < kGroupButtons; ++g) {
    r.Offset(w + 20, 0);
    l.groups[static_cast<std::size_t>(g)] = r;
  }
  l.dividerTop = a.top + twoFifths;
  l.dividerBottom = l.all.top - 2;
  return l;
}

QStringList ZEB_DestinationDlg::CardTexts(const MachineRecord& m) {
  // Must hold four texts: paintEvent indexes entries 0 to 3 without a check.
  return {QStringLiteral("Name:%1").arg(m.displayName), QStringLiteral("IP:%1").arg(IpOf(m)),
          QStringLiteral("Video IP:%1").arg(Narrow(m.videoBoardIpText, sizeof m.videoBoardIpText)),
          QString::asprintf("MAC:%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", m.mac[0], m.mac[1], m.mac[2], m.mac[3], m.mac[4],
                            m.mac[5])};
}

zeb::Rect ZEB_DestinationDlg::Area() const { return PageArea(width(), height()); }

// --- Buttons --------------------------------------------------------------

CGdipButton* ZEB_DestinationDlg::GroupButton(int g) const {
  return g >= 0 && g < kGroupButtons ? groups_[static_cast<std::size_t>(g)].get() : nullptr;
}

void ZEB_DestinationDlg::CreatePageButtons() {
  auto make = [this](const QString& caption, int id, unsigned normal, unsigned checked) {
    auto b = std::make_unique<CGdipButton>();
    // The rectangle is provisional; PlaceButtons sets the real geometry at the end of
    // CreatePageButtons.
    b->Create(caption, zeb::Rect{10, 10, 25, 25}, this, id);
    b->LoadNormalImage(normal);
    if (checked) b->LoadCheckedImage(checked);
    b->SetTextColor(zeb::theme::kLightText);
    return b;
  };
  search_ = make(QStringLiteral("Search Machines"), IDC_SEARCH_MACHINES, 170, 0);
  confirm_ = make(QStringLiteral("Comfirm"), IDC_GROUP_CONFIRM, 170, 0);
  confirm_->hide();
  QObject::connect(search_.get(), &QAbstractButton::clicked, this, [this] { OnSearchCommand(IDC_SEARCH_MACHINES); });
  QObject::connect(confirm_.get(), &QAbstractButton::clicked, this, [this] { OnSearchCommand(IDC_GROUP_CONFIRM); });
  for (int g = 0; g < kGroupButtons; ++g) {
    auto b = make(SIDS_69 + QString::number(g + 1), IDC_GROUP_FIRST + g, 267, 266);
    b->SetRadioMode(true);
    b->SetChecked(0);
    // Stays disabled until EnableGroupButtons finds at least two machines.
    b->SetEnabled(false);
    QObject::connect(b.get(), &QAbstractButton::clicked, this, [this, g] { OnGroupCommand(IDC_GROUP_FIRST + g); });
    groups_[static_cast<std::size_t>(g)] = std::move(b);
  }
  all_ = make(SIDS_70, IDC_ALL_DESTINATIONS, 267, 266);
  all_->SetRadioMode(true);
  all_->SetChecked(1);
  all_->SetTextColor(zeb::theme::kOrange);
  QObject::connect(all_.get(), &QAbstractButton::clicked, this, [this] { OnGroupCommand(IDC_ALL_DESTINATIONS); });
  PlaceButtons();
}

void ZEB_DestinationDlg::PlaceButtons() {
  const Layout l = LayoutFor(Area());
  if (search_) search_->setGeometry(l.search.ToQRect());
  if (confirm_) confirm_->setGeometry(l.confirm.ToQRect());
  if (all_) all_->setGeometry(l.all.ToQRect());
  // Captions count groups from 1, but g and the index into groups_ count from 0.
  for (int g = 0; g < kGroupButtons; ++g)
    if (auto* b = GroupButton(g)) b->setGeometry(l.groups[static_cast<std::size_t>(g)].ToQRect());
  if (rear_) {
    rear_->setGeometry(l.rear.ToQRect());
    rear_->show();
  }
}

void ZEB_DestinationDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  PlaceButtons();
}

bool ZEB_DestinationDlg::OnInitDialog() {
  const bool ok = CHostedPage::OnInitDialog();
  // The result is not needed here; the call caches the search and connects its signals, so that
  // changes reach the page before the user presses anything.
  Search();  // finds the main window's search
  ApplyChildFont();
  return ok;
}

void ZEB_DestinationDlg::ApplyLanguage() {
  CHostedPage::ApplyLanguage();
  if (rear_) rear_->ApplyLanguage();
  // The search and confirm captions are fixed texts, so only the group and All buttons are
  // renewed.
  for (int g = 0; g < kGroupButtons; ++g)
    if (auto* b = GroupButton(g)) b->SetCaption(SIDS_69 + QString::number(g + 1));
  if (all_) all_->SetCaption(SIDS_70);
}

// --- Search ---------------------------------------------------------------

void ZEB_DestinationDlg::AttachSearch(zeb::MachineSearch* search) {
  // Attaching the same object twice would connect its signals twice and run each handler double.
  if (searchObj_ == search) return;
  searchObj_ = search;
  if (!search) return;
  QObject::connect(search, &zeb::MachineSearch::SearchStarting, this, [this] {
    for (int g = 0; g < kGroupButtons; ++g)
      if (auto* b = GroupButton(g)) b->SetEnabled(false);
  });
  // The strip is repainted even when RefreshMachines finds the texts unchanged, since that call
  // alone would then skip it.
  QObject::connect(search, &zeb::MachineSearch::CardsChanged, this, [this] { RefreshMachines(); InvalidateCardStrip(); });
}

zeb::MachineSearch* ZEB_DestinationDlg::Search() {
  // Looks only among the direct children of the page's parent. The lookup is repeated on each call
  // until it succeeds, so callers must accept null.
  if (!searchObj_ && parent())
    AttachSearch(parent()->findChild<zeb::MachineSearch*>(QString(), Qt::FindDirectChildrenOnly));
  return searchObj_;
}

void ZEB_DestinationDlg::OnMachineAnswered() {
  if (auto* s = Search()) s->OnMachineAnswered();
  InvalidateCardStrip();
}

void ZEB_DestinationDlg::InvalidateCardStrip() {
  const zeb::Rect a = Area();
  update(zeb::Rect{a.left, a.top, a.right, a.top + a.Height() / 4}.ToQRect());
}

void ZEB_DestinationDlg::OnSearchCommand(int id) {
  if (id == IDC_SEARCH_MACHINES) {
    if (auto* s = Search()) s->Start();
    else qCWarning(lcUi) << "Destination: no machine search to start";
    return;
  }
  if (id != IDC_GROUP_CONFIRM) return;
  CSystemContext& c = GetSystemContext();
  const int group = c.currentGroup;
  if (group < 0 || group >= CSystemContext::kGroups) return;
  // The group is emptied first and refilled from pending_, so machines the user has unticked drop
  // out. The size is that of this one group's places.
  std::memset(c.groupMembers[group], 0, sizeof c.groupMembers[group]);
  int stored = 0;
  for (const QString& ip : pending_) {
    if (stored >= CSystemContext::kGroupPlaces) {
      qCInfo(lcState) << "group" << group << "is full: machine" << ip << "left out";
      continue;
    }
    // Only a successful store uses up a place, so a refused address does not push a later one out.
    if (AddMachineToGroup(c, ip, group)) ++stored;
    else qCInfo(lcState) << "machine" << ip << "not stored in group" << group;
  }
  // Confirming with no machine ticked leaves the group empty and switches group mode and its key
  // lights off.
  c.groupMode = pending_.isEmpty() ? 0 : 1;
  c.SetGroupKeyLeds(!pending_.isEmpty());
  c.selectionChanged = 1;
  c.SendCommand(CMD_SELECTION_CHANGED, nullptr, c.GetCurrentRecord() ? c.GetCurrentRecord()->ipText : nullptr);
  update();
}

// --- Groups ---------------------------------------------------------------

void ZEB_DestinationDlg::OnGroupCommand(int id) {
  CSystemContext& c = GetSystemContext();
  if (id == IDC_ALL_DESTINATIONS) {
    for (auto& b : groups_) {
      b->SetChecked(0);
      b->SetTextColor(zeb::theme::kLightText);
    }
    all_->SetChecked(1);
    all_->SetTextColor(zeb::theme::kOrange);
    confirm_->hide();
    // currentGroup keeps its value here; groupMode alone says whether a group is in force.
    c.groupMode = 0;
    c.SetGroupKeyLeds(false);
  } else if (id >= IDC_GROUP_FIRST && id < IDC_GROUP_FIRST + kGroupButtons) {
    const int g = id - IDC_GROUP_FIRST;
    all_->SetChecked(0);
    all_->SetTextColor(zeb::theme::kLightText);
    for (int k = 0; k < kGroupButtons; ++k) {
      GroupButton(k)->SetChecked(k == g ? 1 : 0);
      GroupButton(k)->SetTextColor(k == g ? zeb::theme::kOrange : zeb::theme::kLightText);
    }
    c.currentGroup = g;
    confirm_->show();
    // The ticks start again from the stored members, so changes that were not confirmed are lost
    // when a group button is pressed, even the same one.
    pending_.clear();
    for (const MachineRecord& m : c.machines)
      if (c.IsMachineInGroup(IpOf(m), g)) pending_ << IpOf(m);
    c.groupMode = 1;
    c.SetGroupKeyLeds(true);
  } else {
    return;
  }
  const zeb::Rect a = Area();
  // Covers the cards and their group marks, down to the second divider; the buttons repaint
  // themselves.
  update(zeb::Rect{a.left, a.top, a.right, LayoutFor(a).all.top - 2}.ToQRect());
}

void ZEB_DestinationDlg::OnGroupKey(int key) {
  int id = 0;
  // Keys 125, 126 and 127 choose the groups captioned 1, 3 and 5, and keys 134, 135 and 136 those
  // captioned 2, 4 and 6. An id of 0 means that the key has no command here.
  switch (key) {
    case 125: id = IDC_GROUP_FIRST + 0; break;
    case 134: id = IDC_GROUP_FIRST + 1; break;
    case 126: id = IDC_GROUP_FIRST + 2; break;
    case 135: id = IDC_GROUP_FIRST + 3; break;
    case 127: id = IDC_GROUP_FIRST + 4; break;
    case 136: id = IDC_GROUP_FIRST + 5; break;
    // Applies the present mode again. With groupMode 1 and currentGroup 2 it acts like the third
    // group button, which also reloads pending_.
    case 32: {
      const CSystemContext& c = GetSystemContext();
      if (c.groupMode == 0) id = IDC_ALL_DESTINATIONS;
      else if (c.groupMode == 1) id = IDC_GROUP_FIRST + c.currentGroup;
      break;
    }
    default: break;
  }
  if (id) OnGroupCommand(id);
}

void ZEB_DestinationDlg::EnableGroupButtons() {
  // With fewer than two machines the buttons are left as they are, not disabled; that is done when
  // a search starts.
  if (GetSystemContext().machines.size() < 2) return;
  for (auto& b : groups_) b->SetEnabled(true);
}

// --- Cards ----------------------------------------------------------------

void ZEB_DestinationDlg::OnDeviceEvent(int id, int value) {
  // The rear panel is updated directly for each event, while the card texts wait for the shared
  // refresh below.
  if (rear_) {
    switch (id) {
      case EVT_DEVICE_INFO: rear_->ApplyModel(); break;
      case EVT_BOARD_SLOT: rear_->LayoutOutputs(); break;
      case EVT_INPUT: rear_->LayoutInputs(); break;
      case EVT_INPUT_CHANGED: rear_->RefreshInput(value); break;
      case EVT_BOARD_VERSIONS: rear_->RefreshOutputStates(); break;
      default: break;
    }
  }
  if (id == EVT_VIDEO_BOARD_IP) update();
  // The video board's answer drives the link walk.
  if (id == EVT_VIDEO_LINK_RESULT) zeb::PostMessage(this, zeb::machines::UM_LINK_ADAPTER, static_cast<zeb::WPARAM>(value), 2);
  EnableGroupButtons();
  ScheduleRefresh();
}

void ZEB_DestinationDlg::ScheduleRefresh() {
  // A burst of answers (a search that finds many machines) costs one pass
  // over the machine list, not one per answer.
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the refresh, so a request made from then on queues a new pass instead of
        // being lost.
        refreshPending_ = false;
        RefreshMachines();
      },
      Qt::QueuedConnection);
}

void ZEB_DestinationDlg::RefreshMachines() {
  ++refreshes_;
  QStringList rows = Rows();
  // Rows brings in the current and online states, and CardTexts the video address and MAC, so a
  // change in any of these counts as a difference. Group ticks are not part of the comparison; the
  // click and group handlers repaint those themselves.
  for (const MachineRecord& m : GetSystemContext().machines) rows << CardTexts(m).join('|');
  if (rows == shown_) return;
  shown_ = rows;
  ++rowRepaints_;
  InvalidateCardStrip();
}

void ZEB_DestinationDlg::RepaintMachineCard(int number) {
  const zeb::Rect a = Area();
  // k is the position in the list, which sets the card's place; number is the machine's own and
  // need not match it.
  int k = 0;
  for (const MachineRecord& m : GetSystemContext().machines) {
    if (m.number == number) {
      zeb::Rect r = CardRect(a, k);
      // The margin takes in the antialiased border, which is up to 3 pixels wide.
      r.Inflate(4, 4);
      update(r.ToQRect());
      return;
    }
    ++k;
  }
}

QString ZEB_DestinationDlg::RowText(int position) {
  const CSystemContext& c = GetSystemContext();
  if (position < 0 || position >= static_cast<int>(c.machines.size())) return {};
  const MachineRecord& m = c.machines[static_cast<std::size_t>(position)];
  const QString name = m.displayName.isEmpty() ? QStringLiteral("(querying)") : m.displayName;
  // Passing the four texts in one call fills the places in a single pass, so a machine name
  // containing %3 is not expanded again.
  return QStringLiteral("%1%2   %3   %4")
      .arg(m.current ? QStringLiteral("> ") : QStringLiteral("  "), name, IpOf(m),
           m.online ? QStringLiteral("online") : QStringLiteral("offline"));
}

QStringList ZEB_DestinationDlg::Rows() {
  const CSystemContext& c = GetSystemContext();
  QStringList rows;
  for (int i = 0; i < static_cast<int>(c.machines.size()); ++i) rows << RowText(i);
  // An empty machine list still gives one row, so the result is never empty.
  if (rows.isEmpty()) rows << QStringLiteral("No machine found");
  return rows;
}

QFont ZEB_DestinationDlg::CardFont() { return zeb::gdi::MakeFont(QStringLiteral("Arial"), 16, 700); }

void ZEB_DestinationDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_253.isEmpty() ? QStringLiteral("Destination") : SIDS_253, 0);
  FillBackground(&p, true);
  const zeb::Rect a = Area();
  const Layout l = LayoutFor(a);
  p.setPen(QPen(zeb::ToQColor(zeb::theme::kMidGrey), 1));
  p.drawLine(a.left, l.dividerTop, a.right, l.dividerTop);
  p.drawLine(a.left, l.dividerBottom, a.right, l.dividerBottom);

  const CSystemContext& c = GetSystemContext();
  const QFont font = CardFont();
  p.setFont(font);
  p.setRenderHint(QPainter::Antialiasing, true);
  int k = 0;
  for (const MachineRecord& m : c.machines) {
    const zeb::Rect r = CardRect(a, k++);
    // The half-pixel inset puts the outline on pixel centres, which keeps antialiased straight
    // edges sharp.
    const QRectF card(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(zeb::ToQColor(m.current ? kCurrentFill : zeb::theme::kClient));
    p.drawRoundedRect(card, 5, 5);
    p.setPen(zeb::ToQColor(m.current ? zeb::theme::kDarkText : zeb::theme::kOrange));
    const QStringList t = CardTexts(m);
    const int l0 = r.left;
    const zeb::Rect lines[4] = {{l0 + 5, r.top + 5, l0 + 150, r.top + 30},
                                {l0 + 5, r.top + 35, l0 + 155, r.top + 60},
                                {l0 + 5, r.top + 62, l0 + 155, r.top + 87},
                                {l0 + 5, r.top + 92, l0 + 155, r.top + 117}};
    for (int i = 0; i < 4; ++i) {
      // Each line is clipped to its own rectangle so that a long name cannot run into the next
      // card. Restoring removes the clip before the next line is drawn.
      p.save();
      p.setClipRect(lines[i].ToQRect());
      p.drawText(lines[i].ToQRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t[i]);
      p.restore();
    }
    if (c.groupMode != 0) {
      const zeb::Rect mark{r.right - 28, r.top + 4, r.right - 4, r.top + 28};
      // The mark shows the unconfirmed ticks in pending_, not the stored group.
      const ImageHolder& img = GroupMark(IsPendingMember(IpOf(m)));
      if (img.image) DrawImageStretched(img.image, &p, &mark);
    }
    // The border comes last so that neither the fill nor the mark covers it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(zeb::ToQColor(m.online ? kOnline : kOffline), m.online ? 2 : 3));
    p.drawRoundedRect(card, 5, 5);
  }
}

// --- Clicks ---------------------------------------------------------------

void ZEB_DestinationDlg::mousePressEvent(QMouseEvent* e) {
  // Presses in the title bar, and other buttons, stay with the base class.
  if (e->button() == Qt::LeftButton && e->position().y() >= kTitleHeight) {
    OnLButtonDown(zeb::Point{static_cast<int>(e->position().x()), static_cast<int>(e->position().y())});
    return;
  }
  CHostedPage::mousePressEvent(e);
}

void ZEB_DestinationDlg::OnLButtonDown(zeb::Point pt) {
  selected_ = 0;
  CSystemContext& c = GetSystemContext();
  const zeb::Rect a = Area();
  // While All is checked, a click anywhere on a card offers to connect. In a group view the mark
  // and the rest of the card act differently.
  const bool normalView = all_ && all_->IsChecked();
  // Copy what the walk needs: the confirmation runs a nested loop in which the list may change.
  struct Card {
    zeb::Rect rect;
    QString ip;
    int number;
  };
  std::vector<Card> cards;
  int k = 0;
  for (const MachineRecord& m : c.machines) cards.push_back({CardRect(a, k++), IpOf(m), m.number});
  for (const Card& card : cards) {
    const zeb::Rect& r = card.rect;
    if (normalView) {
      if (!r.Contains(pt)) continue;
      if (ShowMessage(SIDS_65, nullptr, MB_OKCANCEL_FLAG) == 1) ConnectTo(card.number);
      return;
    }
    const zeb::Rect mark{r.right - 24, r.top + 2, r.right, r.top + 26};
    // The mark lies on the card, so it is tested first; a click on it changes the tick and does
    // not offer to connect. Nothing is stored until the confirm button is pressed.
    if (mark.Contains(pt)) {
      if (pending_.contains(card.ip)) pending_.removeOne(card.ip);
      else pending_ << card.ip;
      update(mark.ToQRect());
      continue;
    }
    // Membership is read from the stored group, so a machine that has just been ticked cannot be
    // connected from here before the group is confirmed.
    if (r.Contains(pt) && c.IsMachineInGroup(card.ip, c.currentGroup)) {
      if (ShowMessage(SIDS_65, nullptr, MB_OKCANCEL_FLAG) == 1) ConnectTo(card.number);
      return;
    }
  }
}

void ZEB_DestinationDlg::ConnectTo(int number) {
  // The message carries the address of a global text, which stays valid after this function
  // returns.
  zeb::SendMessage(Owner(), UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[66]));
  selected_ = number;
  // The GiveUp step tests this flag to decide whether the busy state has to be ended.
  GetSystemContext().answered = 1;
  timers_->Set(IDT_CONNECT_SELECTED, 200);
}

void ZEB_DestinationDlg::OnTimerId(unsigned id) {
  if (id != IDT_CONNECT_SELECTED) return;
  // Killing the timer first makes it fire once per connection. The selection is posted, so this
  // handler returns before the owner deals with it.
  timers_->Kill(id);
  zeb::PostMessage(OwnerObject(*this), UM_SELECT_MACHINE, static_cast<zeb::WPARAM>(selected_), 0);
}

// --- Video-board link walk -----------------------------------------------

zeb::LRESULT ZEB_DestinationDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_LINK_ADAPTER) {
    OnLinkAdapter(wParam, lParam);
    return 0;
  }
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}

void ZEB_DestinationDlg::OnLinkAdapter(zeb::WPARAM wParam, zeb::LPARAM lParam) {
  // Kinds 0 and 1 start the walk afresh; kind 2 reports the video board's answer, with wParam
  // nonzero for success. OnDeviceEvent posts kind 2.
  if (lParam < 0 || lParam > 2) {
    qCInfo(lcUi) << "UM_LINK_ADAPTER with an unknown kind" << lParam << "ignored";
    return;
  }
  zeb::VideoLinkWalk::Request r;
  r.linkResult = wParam != 0;
  r.restart = lParam != 2;
  zeb::MachineSearch* s = Search();
  r.searching = s && s->IsSearching();
  // The adapter list is built anew for each restart, so it reflects the adapters present at that
  // moment; a plain result carries none.
  if (r.restart) r.adapters = zeb::MachineSearch::BuildAdapterList();
  walk_->Post(std::move(r));
}

void ZEB_DestinationDlg::ApplyWalkStep(int action, const QString& adapter) {
  // Runs from the event queue on the UI thread, which is why it may change the context and post to
  // the owner without a lock.
  CSystemContext& c = GetSystemContext();
  switch (static_cast<zeb::VideoLinkWalk::Action>(action)) {
    case zeb::VideoLinkWalk::Action::Connect: c.ConnectVideoBoard(adapter); break;
    case zeb::VideoLinkWalk::Action::Linked: c.videoLinkRequested = 0; break;
    case zeb::VideoLinkWalk::Action::GiveUp:
      qCInfo(lcUi) << "video board link failed on every adapter";
      zeb::PostMessage(OwnerObject(*this), UM_STOP_INQUIRY_TIMEOUT, 0, 0);
      // The busy state is ended only if a connection had set the flag. Clearing it afterwards
      // keeps a second GiveUp from repeating the queries and the preview event.
      if (c.answered) {
        zeb::PostMessage(OwnerObject(*this), UM_BUSY, 0, 0);
        c.QueryOtherMachines();
        PostPreviewStateEvent(false);
        c.answered = 0;
      }
      // Cleared on failure just as on success, so no request is left marked as open.
      c.videoLinkRequested = 0;
      break;
    case zeb::VideoLinkWalk::Action::None: break;
  }
}
