#pragma once
// CXmlDoc: a read-only XML document (UTF-16 text plus an index of its
// elements) walked with three positions: parent, main and child. Every
// message received or edited gets one object of its own. No input stops the
// parse: malformed markup is skipped, end tags without an open element are
// ignored and unclosed start tags are closed with their content lifted to
// their own level. Offsets and lengths count 16-bit characters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// One element. An element without an end tag (<a/>, or a start tag never
// closed) has length == startTagLength and endTagLength 0. The two tag
// lengths are kept in full words: a tag of any length is indexed.
struct XmlElementEntry {
  std::int32_t start = 0;           // offset of the opening '<'
  std::int32_t length = 0;          // through the end tag's '>'
  std::uint32_t startTagLength = 0;
  std::uint32_t endTagLength = 0;
  std::uint32_t parent = 0;         // 0: top level
  std::uint32_t firstChild = 0;
  std::uint32_t nextSibling = 0;
  std::uint32_t prevSibling = 0;    // the first child's points at the last child
};

// Entries in segments of 65,536; growing copies only the last segment.
class XmlElementIndex {
 public:
  static constexpr std::uint32_t kSegment = 65536;
  XmlElementEntry& operator[](std::uint32_t i) { return segments_[i >> 16][i & 0xFFFF]; }
  const XmlElementEntry& operator[](std::uint32_t i) const { return segments_[i >> 16][i & 0xFFFF]; }
  std::uint32_t Capacity() const { return capacity_; }
  // Grows to at least `capacity` entries (at most one segment more per call);
  // `used` entries are kept.
  void Grow(std::uint32_t capacity, std::uint32_t used);
  void Release();

 private:
  std::vector<std::unique_ptr<XmlElementEntry[]>> segments_;
  std::vector<std::uint32_t> sizes_;
  std::uint32_t capacity_ = 0;
};

// Node types of the scanner.
enum XmlNodeType : int {
  XNODE_END = -2,
  XNODE_MALFORMED = -1,
  XNODE_END_TAG = 0,
  XNODE_START_TAG = 1,
  XNODE_TEXT = 2,
  XNODE_WHITESPACE = 4,
  XNODE_CDATA = 8,
  XNODE_PI = 16,
  XNODE_COMMENT = 32,
  XNODE_DOCTYPE = 64,
};

struct XmlTokenScanner {
  const char16_t* text = nullptr;  // ends with a zero character
  std::int32_t length = 0;         // characters before that zero
  std::int32_t tokenStart = 0;
  std::int32_t tokenEnd = -1;      // inclusive
  std::int32_t next = 0;
  bool quoted = false;

  char16_t At(std::int32_t i) const { return i >= 0 && i < length ? text[i] : u'\0'; }
  bool SkipWhitespace();
  bool NextName();
  bool TokenMatches(std::u16string_view name) const;
  std::u16string_view Token() const {
    return tokenEnd >= tokenStart ? std::u16string_view(text + tokenStart, std::size_t(tokenEnd - tokenStart + 1))
                                  : std::u16string_view();
  }
};

struct XmlNodeToken {
  int type = XNODE_END;
  std::int32_t start = 0;
  std::int32_t length = 0;
  bool emptyElement = false;
};

class CXmlDoc {
 public:
  // Open elements nested deeper than this are read as start tags never closed.
  static constexpr std::uint32_t kMaxDepth = 4096;

  CXmlDoc();
  explicit CXmlDoc(std::u16string_view text);
  ~CXmlDoc();
  CXmlDoc(const CXmlDoc&) = delete;
  CXmlDoc& operator=(const CXmlDoc&) = delete;

  // Replaces the text (up to its first zero character), builds the index and
  // clears the positions. A null text empties the document.
  void SetDocText(const char16_t* text);
  void SetDocText(std::u16string_view text);

  // Name arguments: empty means any element; otherwise a path whose first
  // step's name is compared (see the .cpp); an invalid path matches nothing.
  bool FindElement(std::u16string_view name = {});
  bool FindChildElement(std::u16string_view name = {});
  bool EnterElement();
  bool LeaveElement();
  void ResetPos() { SetPos(0, 0, 0); }

  std::u16string GetNodeName() const { return GetTagName(main_); }
  std::u16string GetChildTagName() const { return GetTagName(child_); }
  std::u16string GetAttribute(std::u16string_view name) const;
  std::u16string GetChildAttribute(std::u16string_view name) const;
  std::u16string GetData() const { return ElementData(main_); }
  std::u16string GetChildData() const { return ElementData(child_); }

  void SetPos(std::uint32_t parent, std::uint32_t main, std::uint32_t child) {
    parent_ = parent;
    main_ = main;
    child_ = child;
  }
  std::uint32_t ParentPos() const { return parent_; }
  std::uint32_t MainPos() const { return main_; }
  std::uint32_t ChildPos() const { return child_; }
  // Element count of the last parse (entry 0, the document, not counted).
  std::uint32_t ElementCount() const { return std::uint32_t(nextFree_ - 1); }
  const XmlElementEntry& Entry(std::uint32_t i) const { return index_[i]; }
  // The steps the last parse took to match end tags and close elements
  // (names filed and looked at, elements closed and mended).
  std::uint64_t IndexWork() const { return work_; }
  // The most bytes the last parse held to match end tags to open elements.
  std::size_t IndexNameBytes() const { return nameBytes_; }

  std::u16string GetTagName(std::uint32_t i) const;
  std::uint32_t FindMatch(std::uint32_t parent, std::uint32_t after, std::u16string_view name) const;

  // The scanner of one node (shared with the element data reader).
  static int ParseNode(XmlTokenScanner& scanner, XmlNodeToken& node);
  // Resolves character and entity references; length -1: up to the first zero.
  static std::u16string UnescapeText(const char16_t* text, std::int32_t length);
  static std::u16string UnescapeText(std::u16string_view text) {
    return UnescapeText(text.data(), std::int32_t(text.size()));
  }
  static std::uint32_t HashName(std::u16string_view name, std::uint32_t buckets);
  // The code point of an entity name (as written; see the .cpp for names that
  // differ only by case), 0 when none.
  static std::uint32_t EntityValue(std::u16string_view name);
  // Every entity name of the table with its code point, in the standard's spelling.
  struct EntityEntry {
    const char* name;
    std::uint32_t code;
  };
  static const std::vector<EntityEntry>& EntityTable();
  // Whether a name argument is a valid path.
  static bool IsValidPath(std::u16string_view path);

 private:
  void ParseDocument();
  std::uint32_t BuildElementIndex(std::uint32_t container, XmlTokenScanner& scanner);
  std::uint32_t NewEntry();
  std::u16string AttributeOf(std::uint32_t i, std::u16string_view name) const;
  std::u16string ElementData(std::uint32_t i) const;
  XmlTokenScanner ScannerAt(std::int32_t pos) const;

  std::u16string text_;
  std::uint32_t parent_ = 0;
  std::uint32_t main_ = 0;
  std::uint32_t child_ = 0;
  std::int32_t nextFree_ = 1;
  std::uint64_t work_ = 0;
  std::size_t nameBytes_ = 0;
  XmlElementIndex index_;
};

}  // namespace zeb
