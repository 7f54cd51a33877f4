#pragma once
// A page or panel of the main window that is made when it is first used, so
// the window can show before the pages it does not show at once exist. Every
// use through *, -> or get() makes it first; IfBuilt() looks without making.
#include <QWidget>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

namespace zeb {

template <class Page>
class LatePage {
 public:
  // built runs once, right after the page is made (the owner places it).
  LatePage(QWidget* parent, std::function<void(Page&)> built) : parent_(parent), built_(std::move(built)) {}
  LatePage(const LatePage&) = delete;
  LatePage& operator=(const LatePage&) = delete;

  Page& operator*() const { return Get(); }
  Page* operator->() const { return &Get(); }
  Page* get() const { return &Get(); }
  Page* IfBuilt() const { return page_ ? &*page_ : nullptr; }
  bool Built() const { return page_.has_value(); }

 private:
  Page& Get() const {
    if (!page_) {
      // A page that reached itself while it was being made would be made twice.
      if (building_) qFatal("a page was used while it was being made");
      building_ = true;
      page_.emplace(parent_);
      building_ = false;
      if (built_) built_(*page_);
    }
    return *page_;
  }

  QWidget* parent_;
  std::function<void(Page&)> built_;
  mutable std::optional<Page> page_;
  mutable bool building_ = false;
};

}  // namespace zeb
