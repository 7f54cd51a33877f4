#pragma once
// The machine list, its order and the last-octet rule of its lookups.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "core/records/machine_record.h"

// True when a's IP text sorts before b's (unsigned bytes up to the first NUL;
// text order, so ".10" sorts before ".9").
bool CompareMachineIp(const MachineRecord& a, const MachineRecord& b);

// The machines found, in IP text order. Each record (about 20 KB) stays where
// it was made for its whole life: the list orders handles, so adding a
// machine moves pointers, not records, and a reference to a record stays
// valid until that record is removed. Reads and writes on the UI thread.
class MachineList {
  using Handles = std::vector<std::unique_ptr<MachineRecord>>;

  template <typename Record, typename Base>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = MachineRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = Record*;
    using reference = Record&;
    Iter() = default;
    explicit Iter(Base at) : at_(at) {}
    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type n) const { return *at_[n]; }
    Iter& operator++() { return ++at_, *this; }
    Iter operator++(int) { return Iter(at_++); }
    Iter& operator--() { return --at_, *this; }
    Iter operator--(int) { return Iter(at_--); }
    Iter& operator+=(difference_type n) { return at_ += n, *this; }
    Iter& operator-=(difference_type n) { return at_ -= n, *this; }
    friend Iter operator+(Iter i, difference_type n) { return i += n; }
    friend Iter operator+(difference_type n, Iter i) { return i += n; }
    friend Iter operator-(Iter i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) { return a.at_ - b.at_; }
    friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.at_ <=> b.at_; }

   private:
    Base at_{};
  };

 public:
  // Far above any real installation (about 20 MB of records).
  static constexpr std::size_t kMaxMachines = 1024;

  using iterator = Iter<MachineRecord, Handles::iterator>;
  using const_iterator = Iter<const MachineRecord, Handles::const_iterator>;

  MachineList() = default;
  MachineList(const MachineList& other) { *this = other; }
  MachineList& operator=(const MachineList& other);
  MachineList(MachineList&&) noexcept = default;
  MachineList& operator=(MachineList&&) noexcept = default;

  iterator begin() { return iterator(handles_.begin()); }
  iterator end() { return iterator(handles_.end()); }
  const_iterator begin() const { return const_iterator(handles_.begin()); }
  const_iterator end() const { return const_iterator(handles_.end()); }
  std::size_t size() const { return handles_.size(); }
  bool empty() const { return handles_.empty(); }
  MachineRecord& operator[](std::size_t i) { return *handles_[i]; }
  const MachineRecord& operator[](std::size_t i) const { return *handles_[i]; }
  MachineRecord& front() { return *handles_.front(); }
  MachineRecord& back() { return *handles_.back(); }

  void clear();
  // Appends default records or removes records from the end.
  void resize(std::size_t n);
  // Appends a record at the end (the caller sorts), returning it.
  MachineRecord& push_back(MachineRecord record);
  // Adds a record at its place in IP text order, after the records that
  // compare equal: O(log n) compares. Returns it.
  MachineRecord& Insert(MachineRecord record);
  // A record's IP text changed in place: the next Insert sorts the whole
  // list first, as a re-sort after every addition would.
  void MarkUnsorted() { sorted_ = false; }
  // Stable sort by CompareMachineIp.
  void Sort();

 private:
  Handles handles_;
  bool sorted_ = true;
};

// Sorts the list by CompareMachineIp (stable).
void SortMachineList(MachineList& machines);

namespace zeb {
// The last octet of a valid IPv4 text (four dot-separated parts of one to
// three characters; digits are not tested): the leading number of the fourth
// part (blanks and a sign allowed, as "+7" or " 7"), 0 when it has none. False
// for a text that is not a valid IPv4 text.
bool LastOctetOfIpText(const char* ipText, int& octet);
// The same for a record's 16-byte IP text, which need not end in a zero.
bool LastOctetOfRecordIp(const char (&ipText)[16], int& octet);
}  // namespace zeb
