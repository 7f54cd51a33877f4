// CXmlDoc: the element index, the node scanner, navigation, attributes and
// element data.
#include "devices/protocol/xml_doc.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "core/log.h"

namespace zeb {
namespace {

bool IsWs(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Characters that end a name token (tag names and the scanner's NextName).
bool IsNameStop(char16_t c) {
  switch (c) {
    case u' ': case u'\t': case u'\n': case u'\r': case u'<': case u'>': case u'=': case u'\\':
    case u'/': case u'?': case u'!': case u'"': case u'\'': case u';':
      return true;
    default:
      return false;
  }
}

// What may follow a name's last character in a name argument.
bool IsNameArgBreak(char16_t c) { return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']'; }

// A tag name matches a name argument when it equals the argument's leading
// characters and the argument ends there or goes on with a break character.
bool NameMatches(std::u16string_view tag, std::u16string_view arg) {
  if (tag.size() > arg.size()) return false;
  if (arg.compare(0, tag.size(), tag) != 0) return false;
  return tag.size() == arg.size() || IsNameArgBreak(arg[tag.size()]);
}

}  // namespace

// ---- segmented index ---------------------------------------------------------

void XmlElementIndex::Grow(std::uint32_t capacity, std::uint32_t used) {
  if (capacity <= capacity_) return;
  const std::uint32_t last = used ? (used - 1) >> 16 : 0;
  std::uint32_t target = (capacity - 1) >> 16;
  if (target > last + 1) {
    target = last + 1;
    capacity = (last + 2) * kSegment;
  }
  if (segments_.size() <= target) {
    segments_.resize(2 * std::size_t(target) + 4);
    sizes_.resize(segments_.size(), 0);
  }
  auto realloc = [&](std::uint32_t seg, std::uint32_t size) {
    auto fresh = std::make_unique<XmlElementEntry[]>(size);
    const std::uint32_t begin = seg * kSegment;
    if (segments_[seg] && used > begin) {
      const std::uint32_t keep = std::min({used - begin, sizes_[seg], size});
      std::copy(segments_[seg].get(), segments_[seg].get() + keep, fresh.get());
    }
    segments_[seg] = std::move(fresh);
    sizes_[seg] = size;
  };
  if (target > last && sizes_[last] < kSegment) realloc(last, kSegment);
  realloc(target, capacity - target * kSegment);
  capacity_ = capacity;
}

void XmlElementIndex::Release() {
  segments_.clear();
  sizes_.clear();
  capacity_ = 0;
}

// ---- token scanner -------------------------------------------------------------

bool XmlTokenScanner::SkipWhitespace() {
  while (next < length && IsWs(text[next])) ++next;
  tokenStart = next;
  tokenEnd = next - 1;
  return next < length;
}

bool XmlTokenScanner::NextName() {
  if (!SkipWhitespace()) return false;
  if (IsNameStop(text[next])) {
    ++next;
  } else {
    while (next < length && !IsNameStop(text[next])) ++next;
  }
  tokenEnd = next - 1;
  return true;
}

bool XmlTokenScanner::TokenMatches(std::u16string_view name) const { return NameMatches(Token(), name); }

// ---- node scanner ----------------------------------------------------------------

int CXmlDoc::ParseNode(XmlTokenScanner& sc, XmlNodeToken& node) {
  enum Phase { kBegin, kAfterLt, kAfterBang, kAfterBangDash, kAfterBangBracket, kInNode };
  constexpr int kNone = -100;
  const std::int32_t start = sc.next;
  std::int32_t p = start;
  Phase phase = kBegin;
  int kind = kNone;              // of the node, or of a tag nested in a declaration
  std::u16string_view marker;    // the closing marker awaited; empty: none
  bool naming = false;
  bool doctype = false;          // a document type declaration is open
  bool declQuotes = false;       // a markup declaration inside it (tracks both quotes)
  bool dq = false, aq = false;
  bool expectValue = false, prevEq = false;
  char16_t quote = 0;
  char16_t last1 = 0, last2 = 0;  // the last two characters after the name (0: none)
  int lastCount = 0;
  node = {};
  node.start = start;

  auto finish = [&](int type, std::int32_t nextPos) {
    sc.next = nextPos;
    node.type = type;
    node.length = nextPos - start;
    return type;
  };
  auto tracksAttrQuotes = [&] { return kind == XNODE_START_TAG || kind == XNODE_MALFORMED; };
  auto setMalformed = [&] {
    kind = XNODE_MALFORMED;
    marker = u">";
    phase = kInNode;
    expectValue = prevEq = false;
    quote = 0;
  };

  for (;; ++p) {
    const char16_t c = sc.At(p);
    // 1. End of the text.
    if (p >= sc.length || c == 0) {
      if (p == start) return finish(XNODE_END, p);
      if (!doctype && (kind == XNODE_TEXT || kind == XNODE_WHITESPACE)) return finish(kind, p);
      return finish(XNODE_MALFORMED, p);
    }
    // 2. A name being read ends at whitespace, '/' or '>'.
    if (naming) {
      if (!IsWs(c) && c != u'/' && c != u'>') continue;
      naming = false;
      sc.tokenEnd = p - 1;
      last1 = last2 = 0;
      lastCount = 0;
    }
    bool again = true;
    while (again) {
      again = false;
      if (!marker.empty()) {
        // 3. A closing marker is awaited.
        const bool inAttrQuote = tracksAttrQuotes() && quote != 0;
        const bool inDeclQuote = declQuotes && (dq || aq);
        if (c == u'>' && !inAttrQuote && !inDeclQuote) {
          bool satisfied;
          if (marker.size() == 1) {
            satisfied = true;
          } else {
            const std::int32_t m = std::int32_t(marker.size());
            satisfied = p >= m - 1;
            for (std::int32_t k = 0; satisfied && k < m - 1; ++k)
              satisfied = sc.At(p - (m - 1) + k) == marker[std::size_t(k)];
          }
          if (kind == XNODE_START_TAG && last1 == u'/' &&
              (lastCount < 2 || last2 == u'"' || last2 == u'\'' || IsWs(last2)))
            node.emptyElement = true;
          if (satisfied) {
            if (!doctype) return finish(kind, p + 1);
            // Back inside the document type declaration.
            marker = {};
            kind = kNone;
            declQuotes = dq = aq = false;
            quote = 0;
            expectValue = prevEq = false;
            phase = kInNode;
            node.emptyElement = false;
          }
          break;
        }
        if (c == u'<' && (kind == XNODE_TEXT || kind == XNODE_MALFORMED)) {
          if (!doctype) return finish(kind, p);
          // A malformed nested tag ends here; the declaration goes on.
          marker = {};
          kind = kNone;
          quote = 0;
          expectValue = prevEq = false;
          phase = kAfterLt;
          break;
        }
        if (tracksAttrQuotes()) {
          if (quote) {
            if (c == quote) quote = 0;
          } else if (c == u'=') {
            if (!prevEq) expectValue = true;
          } else if (expectValue && (c == u'"' || c == u'\'')) {
            quote = c;
            expectValue = false;
          } else if (expectValue && !IsWs(c)) {
            expectValue = false;
          }
          prevEq = c == u'=';
          last2 = last1;
          last1 = c;
          ++lastCount;
        } else if (declQuotes) {
          if (c == u'"' && !aq) dq = !dq;
          else if (c == u'\'' && !dq) aq = !aq;
        }
        break;
      }
      // 4. No marker awaited yet.
      switch (phase) {
        case kBegin:
          if (c == u'<') {
            phase = kAfterLt;
          } else if (IsWs(c)) {
            kind = XNODE_WHITESPACE;
            phase = kInNode;
          } else {
            kind = XNODE_TEXT;
            marker = u"<";
            phase = kInNode;
          }
          break;
        case kAfterLt:
          if ((c >= u'A' && c <= u'Z') || c > 0x60 || c == u'_' || c == u':') {
            kind = XNODE_START_TAG;
            marker = u">";
            naming = true;
            sc.tokenStart = p;
            phase = kInNode;
          } else if (c == u'/') {
            kind = XNODE_END_TAG;
            marker = u">";
            naming = true;
            sc.tokenStart = p + 1;
            phase = kInNode;
          } else if (c == u'!') {
            phase = kAfterBang;
          } else if (c == u'?') {
            kind = XNODE_PI;
            marker = u"?>";
            naming = true;
            sc.tokenStart = p + 1;
            phase = kInNode;
          } else {
            setMalformed();
            again = true;
          }
          break;
        case kAfterBang:
          if (c == u'-') {
            phase = kAfterBangDash;
          } else if (doctype) {
            if (c == u'E' || c == u'A' || c == u'N') {
              kind = XNODE_DOCTYPE;
              marker = u">";
              declQuotes = true;
              dq = aq = false;
              phase = kInNode;
            } else {
              setMalformed();
              again = true;
            }
          } else if (c == u'[') {
            phase = kAfterBangBracket;
          } else if (c == u'D') {
            doctype = true;
            kind = XNODE_DOCTYPE;
            phase = kInNode;
          } else {
            setMalformed();
            again = true;
          }
          break;
        case kAfterBangDash:
          if (c == u'-') {
            kind = XNODE_COMMENT;
            marker = u"-->";
            phase = kInNode;
          } else {
            setMalformed();
            again = true;
          }
          break;
        case kAfterBangBracket:
          if (c == u'C') {
            kind = XNODE_CDATA;
            marker = u"]]>";
            phase = kInNode;
          } else {
            setMalformed();
            again = true;
          }
          break;
        case kInNode:
          if (doctype) {
            if (c == u'<') {
              phase = kAfterLt;
            } else if (c == u'>') {
              return finish(XNODE_DOCTYPE, p + 1);
            }
          } else if (kind == XNODE_WHITESPACE) {
            if (c == u'<') return finish(XNODE_WHITESPACE, p);
            if (!IsWs(c)) {
              kind = XNODE_TEXT;
              marker = u"<";
            }
          }
          break;
      }
    }
  }
}

// ---- building the index ------------------------------------------------------------

std::uint32_t CXmlDoc::NewEntry() {
  const std::uint32_t i = std::uint32_t(nextFree_);
  if (i >= index_.Capacity()) index_.Grow(std::max(i + i / 2, i + 1), i);
  ++nextFree_;
  return i;
}

namespace {

// An end tag closes the innermost open element whose name it matches
// (NameMatches: the same name, or the start of the open name up to a break
// character). Each open element is filed under every name that matches it, as
// a hash of that name's leading characters and their count; the hashes of all
// leading parts come from one pass over the name. An end tag then finds its
// element by one lookup, and the name is compared in full before it is taken.
constexpr std::uint64_t kHashPrime = (std::uint64_t(1) << 61) - 1;

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
  std::uint64_t r = std::uint64_t(m & kHashPrime) + std::uint64_t(m >> 61);
  if (r >= kHashPrime) r -= kHashPrime;
  return r;
}

// The base is drawn once per process, so nobody can write names that collide.
std::uint64_t HashBase() {
  static const std::uint64_t base = [] {
    std::random_device rd;
    const std::uint64_t r = (std::uint64_t(rd()) << 32) ^ rd();
    return 1000003 + r % (kHashPrime - 2000006);
  }();
  return base;
}

std::uint64_t HashStep(std::uint64_t h, char16_t c) {
  std::uint64_t r = MulMod(h, HashBase()) + std::uint64_t(c) + 1;
  return r >= kHashPrime ? r - kHashPrime : r;
}

// The open elements' names, filed for the end tags. Every name an element can
// be closed by (each leading part up to a break character, and the whole name)
// is one record: its key and the record filed under the same key before it.
// The table maps a key to its newest record. Records are made and dropped in
// stack order, so a key whose first record is dropped is the last one
// inserted, and emptying its bucket keeps every other key's probe sequence
// whole. Everything lives in three flat arrays: no storage per name.
class OpenNameTable {
 public:
  static constexpr std::uint32_t kNone = ~0u;

  std::uint32_t Records() const { return std::uint32_t(keys_.size()); }
  std::uint32_t Older(std::uint32_t r) const { return older_[r]; }
  std::size_t PeakBytes() const { return peakBytes_; }

  // Room for `more` records: the arrays grow by half, or to fit one long name
  // exactly; the table stays at most three quarters full.
  void Reserve(std::size_t more) {
    const std::size_t need = keys_.size() + more;
    if (need > keys_.capacity()) {
      const std::size_t cap = std::max(need, keys_.capacity() + keys_.capacity() / 2);
      keys_.reserve(cap);
      older_.reserve(cap);
    }
    std::size_t size = buckets_.empty() ? 64 : buckets_.size();
    while (4 * (live_ + more) > 3 * size) size *= 2;
    if (size != buckets_.size()) Rehash(size);
  }
  // Call Reserve first.
  void Add(std::uint64_t key) {
    const std::uint32_t r = Records();
    keys_.push_back(key);
    older_.push_back(Place(key, r));
    peakBytes_ = std::max(peakBytes_, Bytes());
  }
  // Drops the newest record.
  void DropLast() {
    const std::uint32_t r = Records() - 1;
    const std::size_t b = Find(keys_[r]);
    if (older_[r] == kNone) {
      buckets_[b] = 0;
      --live_;
    } else {
      buckets_[b] = older_[r] + 1;
    }
    keys_.pop_back();
    older_.pop_back();
  }
  // The newest record under `key`, kNone when none.
  std::uint32_t Newest(std::uint64_t key) const {
    if (buckets_.empty()) return kNone;
    const std::uint32_t v = buckets_[Find(key)];
    return v ? v - 1 : kNone;
  }

 private:
  std::size_t Mask() const { return buckets_.size() - 1; }
  std::size_t Home(std::uint64_t key) const { return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & Mask(); }
  // The bucket holding `key`, or the empty one where it would go.
  std::size_t Find(std::uint64_t key) const {
    std::size_t b = Home(key);
    while (buckets_[b] && keys_[buckets_[b] - 1] != key) b = (b + 1) & Mask();
    return b;
  }
  // Files record r under key; returns the record it hides (kNone: a new key).
  std::uint32_t Place(std::uint64_t key, std::uint32_t r) {
    const std::size_t b = Find(key);
    const std::uint32_t hidden = buckets_[b] ? buckets_[b] - 1 : kNone;
    if (hidden == kNone) ++live_;
    buckets_[b] = r + 1;
    return hidden;
  }
  // Refills a larger table in record order, as if it had been built so.
  void Rehash(std::size_t size) {
    buckets_.assign(size, 0);
    live_ = 0;
    for (std::uint32_t r = 0; r < Records(); ++r) Place(keys_[r], r);
  }
  std::size_t Bytes() const {
    return keys_.capacity() * sizeof(std::uint64_t) + older_.capacity() * sizeof(std::uint32_t) +
           buckets_.capacity() * sizeof(std::uint32_t);
  }

  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> older_;
  std::vector<std::uint32_t> buckets_;  // record + 1; 0: empty
  std::size_t live_ = 0;
  std::size_t peakBytes_ = 0;
};

// A name's key: the hash of its characters and their count.
std::uint64_t NameKey(std::uint64_t hash, std::size_t length) {
  return hash ^ (std::uint64_t(length) * 0xC2B2AE3D27D4EB4Full);
}

}  // namespace

std::uint32_t CXmlDoc::BuildElementIndex(std::uint32_t container, XmlTokenScanner& sc) {
  struct Open {
    std::u16string_view name;
    std::uint32_t element;
    std::uint32_t recordsBegin;  // its names in the table
  };
  std::vector<Open> stack(1);  // slot 0 unused
  stack.reserve(8);
  OpenNameTable names;
  std::uint32_t current = container;
  std::uint32_t first = 0;
  bool tooDeep = false;
  work_ = 0;

  auto push = [&](std::uint32_t element, std::u16string_view name) {
    stack.push_back({name, element, names.Records()});
    names.Reserve(1 + std::size_t(std::count_if(name.begin(), name.end(), IsNameArgBreak)));
    std::uint64_t h = 0;
    for (std::size_t k = 0; k <= name.size(); ++k) {
      if (k == name.size() || IsNameArgBreak(name[k])) names.Add(NameKey(h, k));
      if (k < name.size()) h = HashStep(h, name[k]);
    }
    work_ += names.Records() - stack.back().recordsBegin;
  };
  auto pop = [&] {
    const Open& top = stack.back();
    work_ += names.Records() - top.recordsBegin;
    while (names.Records() > top.recordsBegin) names.DropLast();
    stack.pop_back();
  };
  // The stack slot of a record (records are filed in stack order).
  auto slotOf = [&](std::uint32_t record) {
    auto it = std::upper_bound(stack.begin() + 1, stack.end(), record,
                               [](std::uint32_t r, const Open& o) { return r < o.recordsBegin; });
    return std::uint32_t(it - stack.begin() - 1);
  };

  // Closes the innermost open element as one without content: its children
  // become its following siblings. Their parent links are mended once, after
  // the parse (below), so closing costs the same however many children move.
  auto closeUnended = [&] {
    XmlElementEntry& e = index_[current];
    e.endTagLength = 0;
    e.length = std::int32_t(e.startTagLength);
    const std::uint32_t parent = e.parent;
    if (const std::uint32_t c1 = e.firstChild) {
      const std::uint32_t cn = index_[c1].prevSibling;
      e.nextSibling = c1;
      index_[c1].prevSibling = current;
      index_[index_[parent].firstChild].prevSibling = cn;
      e.firstChild = 0;
    }
    ++work_;
    current = parent;
    pop();
  };

  XmlNodeToken node;
  for (;;) {
    const int type = ParseNode(sc, node);
    if (type == XNODE_END) {
      while (stack.size() > 1) closeUnended();
      break;
    }
    if (type == XNODE_START_TAG) {
      const std::uint32_t n = NewEntry();
      XmlElementEntry& e = index_[n];
      e = {};
      e.parent = current;
      e.start = node.start;
      e.startTagLength = std::uint32_t(node.length);
      e.length = node.length;
      XmlElementEntry& cur = index_[current];
      if (cur.firstChild) {
        const std::uint32_t lastChild = index_[cur.firstChild].prevSibling;
        index_[lastChild].nextSibling = n;
        e.prevSibling = lastChild;
        index_[cur.firstChild].prevSibling = n;
      } else {
        cur.firstChild = n;
        e.prevSibling = n;
      }
      if (!first) first = n;
      if (!node.emptyElement) {
        if (stack.size() > kMaxDepth) {
          // Deeper than any message: read as a start tag that is never closed.
          tooDeep = true;
        } else {
          current = n;
          push(n, sc.Token());
        }
      }
    } else if (type == XNODE_END_TAG) {
      const std::u16string_view name = sc.Token();
      std::uint64_t h = 0;
      for (char16_t c : name) h = HashStep(h, c);
      work_ += 1;
      const std::uint64_t key = NameKey(h, name.size());
      std::uint32_t slot = 0;
      for (std::uint32_t r = names.Newest(key); r != OpenNameTable::kNone; r = names.Older(r)) {
        ++work_;
        const std::uint32_t s = slotOf(r);
        if (NameMatches(name, stack[s].name)) {
          slot = s;
          break;
        }
      }
      if (!slot) continue;  // no open element of that name: ignored
      const std::uint32_t found = stack[slot].element;
      XmlElementEntry& f = index_[found];
      f.length = node.start + node.length - f.start;
      f.endTagLength = std::uint32_t(node.length);
      while (current != found) closeUnended();
      current = f.parent;
      pop();
    }
  }

  // An element closed without its end tag has lost its children to its own
  // parent; elements are made in document order, so one pass in that order
  // gives every element the parent it ends up with.
  for (std::uint32_t i = first ? first : std::uint32_t(nextFree_); i < std::uint32_t(nextFree_); ++i) {
    XmlElementEntry& e = index_[i];
    const std::uint32_t p = e.parent;
    if (p != container && index_[p].endTagLength == 0) e.parent = index_[p].parent;
  }
  work_ += std::uint32_t(nextFree_) - (first ? first : std::uint32_t(nextFree_));
  nameBytes_ = names.PeakBytes();
  if (tooDeep)
    qCWarning(lcDevice, "XML text nested deeper than %u levels: the deeper start tags are read as never closed",
              unsigned(kMaxDepth));
  return first;
}

void CXmlDoc::ParseDocument() {
  SetPos(0, 0, 0);
  nextFree_ = 1;
  index_.Grow(std::uint32_t(text_.size() / 64 + 8), 1);
  index_[0] = {};
  if (!text_.empty()) {
    XmlTokenScanner sc = ScannerAt(0);
    const std::uint32_t first = BuildElementIndex(0, sc);
    index_[0].length = std::int32_t(text_.size());
    index_[0].firstChild = first;
  }
  SetPos(0, 0, 0);
}

CXmlDoc::CXmlDoc() { SetDocText(nullptr); }
CXmlDoc::CXmlDoc(std::u16string_view text) { SetDocText(text); }
CXmlDoc::~CXmlDoc() = default;

void CXmlDoc::SetDocText(const char16_t* text) {
  if (!text) {
    index_.Release();
    text_.clear();
    ParseDocument();
    return;
  }
  SetDocText(std::u16string_view(text));
}

void CXmlDoc::SetDocText(std::u16string_view text) {
  const std::size_t nul = text.find(u'\0');
  if (nul != std::u16string_view::npos) text = text.substr(0, nul);
  // Offsets are 32-bit: a longer text is read up to that limit.
  if (text.size() > 0x7FFFFFF0u) text = text.substr(0, 0x7FFFFFF0u);
  text_.assign(text);
  ParseDocument();
}

XmlTokenScanner CXmlDoc::ScannerAt(std::int32_t pos) const {
  XmlTokenScanner sc;
  sc.text = text_.c_str();
  sc.length = std::int32_t(text_.size());
  sc.next = pos;
  sc.tokenStart = pos;
  sc.tokenEnd = pos - 1;
  return sc;
}

// ---- navigation ------------------------------------------------------------------------

std::u16string CXmlDoc::GetTagName(std::uint32_t i) const {
  if (i == 0 || i >= std::uint32_t(nextFree_)) return {};
  XmlTokenScanner sc = ScannerAt(index_[i].start + 1);
  if (!sc.NextName()) return {};
  return std::u16string(sc.Token());
}

bool CXmlDoc::IsValidPath(std::u16string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  auto nameRun = [&] {
    const std::size_t b = i;
    while (i < n && !IsNameArgBreak(s[i])) ++i;
    return i > b;
  };
  if (n == 0) return true;
  if (s[0] == u'/') return false;
  for (;;) {
    // A step: a name and at most one predicate.
    if (!nameRun()) return false;
    if (i < n && s[i] == u'[') {
      ++i;
      if (i < n && s[i] == u'@') {
        ++i;
        if (!nameRun()) return false;
        if (i < n && s[i] == u'=') {
          ++i;
          if (i < n && (s[i] == u'\'' || s[i] == u'"')) {
            const char16_t q = s[i++];
            while (i < n && s[i] != q) ++i;
            if (i >= n) return false;
            ++i;
          } else {
            while (i < n && s[i] != u']') ++i;
          }
        }
      } else if (!nameRun()) {
        return false;
      }
      if (i >= n || s[i] != u']') return false;
      ++i;
    }
    if (i == n) return true;
    if (s[i] != u'/') return false;
    ++i;
    if (i < n && s[i] == u'@') {
      ++i;
      return nameRun() && i == n;
    }
  }
}

std::uint32_t CXmlDoc::FindMatch(std::uint32_t parent, std::uint32_t after, std::u16string_view name) const {
  if (!name.empty() && !IsValidPath(name)) return 0;
  std::uint32_t x = after ? index_[after].nextSibling : index_[parent].firstChild;
  if (name.empty()) return x;
  for (; x; x = index_[x].nextSibling)
    if (NameMatches(GetTagName(x), name)) return x;
  return 0;
}

bool CXmlDoc::FindElement(std::u16string_view name) {
  const std::uint32_t x = FindMatch(parent_, main_, name);
  if (!x) return false;
  main_ = x;
  child_ = 0;
  return true;
}

bool CXmlDoc::FindChildElement(std::u16string_view name) {
  if (!main_) FindElement();
  const std::uint32_t x = FindMatch(main_, child_, name);
  if (!x) return false;
  child_ = x;
  main_ = index_[x].parent;
  parent_ = main_ ? index_[main_].parent : 0;
  return true;
}

bool CXmlDoc::EnterElement() {
  if (!main_) return false;
  parent_ = main_;
  main_ = child_;
  child_ = 0;
  return true;
}

bool CXmlDoc::LeaveElement() {
  if (!parent_) return false;
  child_ = main_;
  main_ = parent_;
  parent_ = index_[parent_].parent;
  return true;
}

// ---- attributes ---------------------------------------------------------------------------

std::u16string CXmlDoc::AttributeOf(std::uint32_t i, std::u16string_view name) const {
  if (i == 0 || name.empty()) return {};
  XmlTokenScanner sc = ScannerAt(index_[i].start + 1);
  const std::int32_t n = sc.length;
  const char16_t* t = sc.text;
  struct Tok {
    std::u16string_view text;
    bool quoted = false;
    bool valid = false;
  };
  // One token from sc.next; afterEq: a value's stop characters.
  auto next = [&](bool afterEq) {
    Tok tok;
    while (sc.next < n && IsWs(t[sc.next])) ++sc.next;
    if (sc.next >= n) return tok;
    tok.valid = true;
    const char16_t c = t[sc.next];
    if (c == u'"' || c == u'\'') {
      std::int32_t e = sc.next + 1;
      while (e < n && t[e] != c) ++e;
      tok.text = std::u16string_view(t + sc.next + 1, std::size_t(e - sc.next - 1));
      tok.quoted = true;
      sc.next = e < n ? e + 1 : n;
      return tok;
    }
    auto stop = [&](char16_t x) {
      if (IsWs(x) || x == u'>') return true;
      return !afterEq && (x == u'=' || x == u'/' || x == u'?');
    };
    std::int32_t e = sc.next;
    if (stop(c)) {
      e = sc.next + 1;
    } else {
      while (e < n && !stop(t[e])) ++e;
    }
    tok.text = std::u16string_view(t + sc.next, std::size_t(e - sc.next));
    sc.next = e;
    return tok;
  };
  bool first = true;
  bool valuePos = false;
  for (;;) {
    const Tok tok = next(valuePos);
    if (!tok.valid) return {};
    if (valuePos) {
      valuePos = false;
      continue;
    }
    if (tok.quoted) continue;
    if (first) {
      first = false;
      continue;
    }
    const char16_t c = tok.text[0];
    if (tok.text == u"=") {
      valuePos = true;
      continue;
    }
    if (c == u'>' || c == u'/' || c == u'?') return {};
    if (!NameMatches(tok.text, name)) continue;
    // The wanted attribute: its value, or its own name when no '=' follows.
    const std::int32_t after = sc.next;
    const Tok eq = next(false);
    if (eq.valid && !eq.quoted && eq.text == u"=") {
      const Tok value = next(true);
      return value.valid ? UnescapeText(value.text) : std::u16string();
    }
    sc.next = after;
    return UnescapeText(tok.text);
  }
}

std::u16string CXmlDoc::GetAttribute(std::u16string_view name) const { return AttributeOf(main_, name); }

std::u16string CXmlDoc::GetChildAttribute(std::u16string_view name) const {
  if (!main_) return {};
  return AttributeOf(child_, name);
}

// ---- element data -----------------------------------------------------------------------------

std::u16string CXmlDoc::ElementData(std::uint32_t i) const {
  if (i == 0) return {};
  const XmlElementEntry& e = index_[i];
  if (std::uint32_t(e.length) <= e.startTagLength || e.firstChild) return {};
  const std::int32_t begin = e.start + std::int32_t(e.startTagLength);
  const std::int32_t end = e.start + e.length - std::int32_t(e.endTagLength);
  if (end <= begin) return {};
  const std::u16string_view content(text_.data() + begin, std::size_t(end - begin));
  if (content.find(u'<') == std::u16string_view::npos) return UnescapeText(content);
  std::u16string out;
  XmlTokenScanner sc = ScannerAt(begin);
  XmlNodeToken node;
  while (sc.next < end) {
    const int type = ParseNode(sc, node);
    if (type == XNODE_END) break;
    if (type == XNODE_TEXT) {
      const std::int32_t len = std::min(node.length, end - node.start);
      out += UnescapeText(text_.data() + node.start, len);
    } else if (type == XNODE_CDATA && node.length >= 12) {
      out.append(text_, std::size_t(node.start + 9), std::size_t(node.length - 12));
    }
  }
  return out;
}

}  // namespace zeb
