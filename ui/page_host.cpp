/*
 * Keeps the registered pages in registration order and derives from that list one sorted list of
 * clients for each hook and one for the roles, rebuilt when a registration comes or goes. Hook
 * calls walk their own sorted list, while lookups by page index search the entries directly. Host
 * and client hold plain pointers to each other and neither owns the other, so whichever is
 * destroyed first clears the link on the other side.
 */
#include "ui/page_host.h"

#include <algorithm>

#include "ui/mbase_dialog.h"

namespace zeb {

// The derived page is already gone here, so the unregistering may only compare the pointer and
// sort ranks; it must call no virtual method of the client.
PageClient::~PageClient() {
  if (host_) host_->Unregister(this);
}

// Pages may outlive the host: with host_ null their destructors do not call back into it.
PageHost::~PageHost() {
  for (const Entry& e : entries_) {
    e.client->host_ = nullptr;
    e.client->owner_ = nullptr;
  }
}

void PageHost::Register(PageClient* client, int page, Ranks ranks) {
  if (!client) return;
  // A page belongs to one host: registering it here takes it from another.
  if (client->host_ && client->host_ != this) client->host_->Unregister(client);
  // Dropping an earlier entry makes a repeated registration replace page and ranks, and puts the
  // client last among equal ranks. It also clears host_ and owner_, so both are set afterwards.
  Unregister(client);
  entries_.push_back({client, page, ranks});
  Reorder();
  client->host_ = this;
  client->owner_ = owner_;
}

void PageHost::Unregister(PageClient* client) {
  const auto gone = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.client == client; });
  // A client without an entry here keeps its links, which may belong to another host.
  if (gone == entries_.end()) return;
  entries_.erase(gone, entries_.end());
  // The sorted lists hold raw pointers too, so they are rebuilt before the client can go away.
  Reorder();
  client->host_ = nullptr;
  client->owner_ = nullptr;
}

void PageHost::Reorder() {
  // Stable sorts of the registration order: equal ranks keep it.
  const auto sorted = [this](auto rankOf, bool takesPart(int rank)) {
    // These pointers into entries_ hold only while the vector is unchanged, so the result is
    // copied out as client pointers.
    std::vector<const Entry*> order;
    for (const Entry& e : entries_)
      if (takesPart(rankOf(e.ranks))) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(),
                     [&](const Entry* a, const Entry* b) { return rankOf(a->ranks) < rankOf(b->ranks); });
    std::vector<PageClient*> clients;
    clients.reserve(order.size());
    for (const Entry* e : order) clients.push_back(e->client);
    return clients;
  };
  // Every page takes part in the role order; a hook leaves out a rank below 0.
  roleOrder_ = sorted([](const Ranks& r) { return r.role; }, [](int) { return true; });
  // Pages A, B and C registered in that order with ranks 2, -1 and 0 for a hook give the order C,
  // A.
  for (int h = 0; h < kHookCount; ++h)
    hookOrder_[h] = sorted([h](const Ranks& r) { return r.*kHookRank[h]; }, [](int rank) { return rank >= 0; });
}

bool PageHost::IsShown(PageClient* client) {
  if (MBaseDialog* w = client->PageWindow()) return w->isVisible();
  // A page that is a plain widget, not a dialog, shows as that widget.
  const auto* widget = dynamic_cast<const QWidget*>(client);
  return widget && widget->isVisible();
}

PageClient* PageHost::Client(int page) const {
  // Several panels may be registered with -1; without this check a lookup of -1 would return the
  // first of them.
  if (page < 0) return nullptr;
  for (const Entry& e : entries_)
    if (e.page == page) return e.client;
  return nullptr;
}

MBaseDialog* PageHost::PageWindow(int page) const {
  PageClient* c = Client(page);
  return c ? c->PageWindow() : nullptr;
}

bool PageHost::ShowPage(int page, bool show) const {
  MBaseDialog* w = PageWindow(page);
  if (!w) return false;
  w->ShowPanel(show);
  // True means that the page exists, whether it was shown or hidden.
  return true;
}

bool PageHost::IsPageVisible(int page) const {
  MBaseDialog* w = PageWindow(page);
  return w && w->isVisible();
}

template <typename Call>
void PageHost::Walk(Hook hook, Call call) const {
  // The pages as they stand now: a hook may register or unregister pages.
  const std::vector<PageClient*> order = hookOrder_[hook];
  // A page unregistered during the walk still gets its call from the copy, so it must stay alive
  // until the walk ends.
  for (PageClient* c : order) call(c);
}

void PageHost::ApplyLanguage() const {
  Walk(kLanguage,
       [](PageClient* c) {
         if (MBaseDialog* w = c->PageWindow()) w->ApplyLanguage();
       });
}

void PageHost::DeliverDeviceEvent(int id, int value) const {
  Walk(kDeviceEvent, [&](PageClient* c) { c->OnDeviceEvent(id, value); });
}

void PageHost::NotifyClosing() const {
  Walk(kClosing, [](PageClient* c) { c->OnHostClosing(); });
}

void PageHost::ResetForNewProject() const {
  Walk(kProjectReset, [](PageClient* c) { c->OnProjectReset(); });
}

void PageHost::ShowOpenedProject() const {
  Walk(kProjectReset, [](PageClient* c) { c->OnProjectOpened(); });
}

}  // namespace zeb

#include <QPainter>

#include "core/text/language.h"

CHostedPage::CHostedPage(unsigned idd, QWidget* parent, const QString& title, unsigned closeImageId,
                         unsigned maximizeImageId, unsigned restoreImageId)
    : MBaseDialog(idd, parent, 0, closeImageId, false, 0, true, maximizeImageId != 0, maximizeImageId,
                  restoreImageId) {
  setWindowTitle(title);
}

void CHostedPage::ApplyLanguage() { ApplyDialogLanguage(this, GetDialogId()); }

// The title is read at each paint, so a changed window title appears with the next repaint.
void CHostedPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, windowTitle(), 0);
  FillBackground(&p, true);
}
