#pragma once
// The page host: pages register with it, and the main window's device events,
// language reloads, shows and hides and its close reach the registered pages
// through it, each kind in its own order, without a switch that grows with
// every page. Pages talk to each other through the host's lookup by page index
// or through the main window's messages, never by reaching into another page.
#include <QString>
#include <vector>

#include "ui/mbase_dialog.h"

namespace zeb {

// What a page offers the host. A page is an MBaseDialog that also derives from
// PageClient; the defaults do nothing.
class PageClient {
 public:
  virtual ~PageClient() = default;
  // The window of the page (shown and hidden with MBaseDialog::ShowPanel).
  virtual MBaseDialog* PageWindow() = 0;
  // A device event the page may show (UM_DEVICE_EVENT: id, value).
  virtual void OnDeviceEvent(int /*id*/, int /*value*/) {}
  // The main window is closing: last chance to save what the page keeps.
  virtual void OnHostClosing() {}
};

class PageHost {
 public:
  // What a registration takes part in; ranks order the calls (lowest first,
  // equal ranks in registration order). A rank below 0 leaves the page out.
  struct Ranks {
    int language = -1;  // ApplyLanguage
    int deviceEvent = -1;
    int closing = -1;
  };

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

  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    PageClient* client;
    int page;
    Ranks ranks;
    int order;
  };
  template <typename RankOf, typename Call>
  void Walk(RankOf rankOf, Call call) const;

  std::vector<Entry> entries_;
  int next_ = 0;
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
