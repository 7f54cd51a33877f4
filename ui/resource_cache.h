#pragma once
// Values made once from a compiled-in resource (decoded pictures, their
// shades), kept by type and id for the life of the program up to a byte
// bound; beyond it a value is made again each time. Any thread.
#include <QtGlobal>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace zeb {

template <class Value>
class ResourceCache {
 public:
  explicit ResourceCache(qsizetype limitBytes) : limit_(limitBytes) {}

  // The kept value, or make() kept when cost(value) still fits.
  template <class Make, class Cost>
  Value Get(std::string_view type, unsigned id, Make make, Cost cost) {
    std::pair<std::string, unsigned> key{std::string(type), id};
    {
      std::lock_guard lock(mutex_);
      if (auto it = values_.find(key); it != values_.end()) return it->second;
    }
    Value v = make();
    const qsizetype c = cost(v);
    std::lock_guard lock(mutex_);
    if (used_ + c <= limit_ && values_.emplace(std::move(key), v).second) used_ += c;
    return v;
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, unsigned>, Value> values_;
  qsizetype used_ = 0;
  const qsizetype limit_;
};

}  // namespace zeb
