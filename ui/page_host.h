#pragma once
// The page host: pages register with it, and the main window's device events,
// language reloads, shows and hides and its close reach the registered pages
// through it, each kind in its own order, without a switch that grows with
// every page.
//
// Pages talk to each other through roles: a role is a small interface (see
// the ui/role_*.h headers) that a page derives from next to PageClient. A page
// that needs another asks the host for the visible page that plays the role
// (Host()->Visible<Role>()) or for every page that plays it (ForEach<Role>),
// and calls it; it never includes another page's header, and the main window
// relays nothing between pages. What a page asks of the main window itself
// (busy window, lock, page bars, projects, the inquiry) goes to Owner().
#include <QString>
#include <functional>
#include <vector>

#include "platform/messages.h"
#include "ui/mbase_dialog.h"

namespace zeb {

class PageHost;

// What a page offers the host. A page is an MBaseDialog that also derives from
// PageClient; the defaults do nothing.
class PageClient {
 public:
  virtual ~PageClient();
  // The window of the page (shown and hidden with MBaseDialog::ShowPanel).
  virtual MBaseDialog* PageWindow() = 0;
  // A device event the page may show (UM_DEVICE_EVENT: id, value).
  virtual void OnDeviceEvent(int /*id*/, int /*value*/) {}
  // The main window is closing: last chance to save what the page keeps.
  virtual void OnHostClosing() {}
  // A new, empty project became the current one: the page drops what it showed
  // of the old project and shows what the new one holds.
  virtual void OnProjectReset() {}
  // A project was read from disk into the machine's state and became the
  // current one: the page shows that state and what the project's folder holds,
  // nothing of the project before. Called before the layer pages rebuild their
  // boxes from the state (they may select a layer of their own then).
  virtual void OnProjectOpened() {}

  // Set by the host at registration (null before it and after Unregister):
  // the host, for the pages that play a role, and the window that owns the
  // page, for what the page asks of the main window.
  PageHost* Host() const { return host_; }
  MessageTarget* Owner() const { return owner_; }

 private:
  friend class PageHost;
  PageHost* host_ = nullptr;
  MessageTarget* owner_ = nullptr;
};

class PageHost {
 public:
  // What a registration takes part in; ranks order the calls (lowest first,
  // equal ranks in registration order). A rank below 0 leaves the page out.
  struct Ranks {
    int language = -1;  // ApplyLanguage
    int deviceEvent = -1;
    int closing = -1;
    int projectReset = -1;  // OnProjectReset and OnProjectOpened
    // Among the pages that play the same role, the one asked first.
    int role = 0;
  };

  // owner: the window the registered pages answer to (their Owner()).
  explicit PageHost(MessageTarget* owner = nullptr) : owner_(owner) {}
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;
  ~PageHost();
  MessageTarget* Owner() const { return owner_; }

  // Registers a page once; page is the PAGE_ index it is shown by (or -1 for a
  // panel or popup that has no page-bar button).
  void Register(PageClient* client, int page, Ranks ranks);
  void Unregister(PageClient* client);

  // The page window shown by a PAGE_ index; null for an index without a page.
  MBaseDialog* PageWindow(int page) const;
  PageClient* Client(int page) const;

  // MBaseDialog::ShowPanel of the page with that index; false when there is none.
  bool ShowPage(int page, bool show) const;
  bool IsPageVisible(int page) const;

  // Each hook in its rank order.
  void ApplyLanguage() const;
  void DeliverDeviceEvent(int id, int value) const;
  void NotifyClosing() const;
  void ResetForNewProject() const;
  void ShowOpenedProject() const;

  int Count() const { return static_cast<int>(entries_.size()); }

  // Pages the owner makes on their first use register when made. MakePage
  // makes the page with that PAGE_ index if it waits for its first use, so
  // that a sender that would have made it finds it; the owner sets how.
  void SetPageMaker(std::function<void(int page)> make) { make_ = std::move(make); }
  void MakePage(int page) const {
    if (make_) make_(page);
  }

  // The first page in role order that plays Role and shows; null when none does.
  template <typename Role>
  Role* Visible() const {
    for (PageClient* c : roleOrder_)
      if (auto* r = dynamic_cast<Role*>(c); r && IsShown(c)) return r;
    return nullptr;
  }
  // Every registered page that plays Role, shown or not, in role order.
  template <typename Role, typename F>
  void ForEach(F&& f) const {
    // The pages as they stand now: a call may register or unregister pages.
    const std::vector<PageClient*> order = roleOrder_;
    for (PageClient* c : order)
      if (auto* r = dynamic_cast<Role*>(c)) f(*r);
  }
  // The first registered page in role order that plays Role, shown or not.
  template <typename Role>
  Role* Find() const {
    for (PageClient* c : roleOrder_)
      if (auto* r = dynamic_cast<Role*>(c)) return r;
    return nullptr;
  }

 private:
  struct Entry {
    PageClient* client;
    int page;
    Ranks ranks;
  };
  // The hooks, each with its rank in Ranks.
  enum Hook { kLanguage, kDeviceEvent, kClosing, kProjectReset, kHookCount };
  static constexpr int Ranks::*kHookRank[kHookCount] = {&Ranks::language, &Ranks::deviceEvent, &Ranks::closing,
                                                        &Ranks::projectReset};
  // Sorts the pages into each hook's order and the role order once, when a
  // page comes or goes (entries_ is in registration order).
  void Reorder();
  template <typename Call>
  void Walk(Hook hook, Call call) const;
  static bool IsShown(PageClient* client);

  MessageTarget* owner_ = nullptr;
  std::function<void(int page)> make_;
  std::vector<Entry> entries_;
  std::vector<PageClient*> roleOrder_;
  std::vector<PageClient*> hookOrder_[kHookCount];
};

}  // namespace zeb

// A page or panel the main window hosts: the dark dialog base with its title
// bar, registered with the page host.
class CHostedPage : public MBaseDialog, public zeb::PageClient {
 public:
  // title: the English text of the title bar until the language sets it.
  // closeImageId (0: none) and the maximize pictures give the page its title buttons.
  CHostedPage(unsigned idd, QWidget* parent, const QString& title, unsigned closeImageId = 0,
              unsigned maximizeImageId = 0, unsigned restoreImageId = 0);
  MBaseDialog* PageWindow() override { return this; }
  void ApplyLanguage() override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};
