// Reads arbitrary text as an XML document and walks every element: the index
// must stay inside the text and its links consistent, and every getter must
// return without reading outside the text. The first byte picks how the rest
// is taken: UTF-16 code units (odd) or UTF-8 (even).
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <QString>

#include "devices/protocol/xml_doc.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::u16string text;
  if (data[0] & 1) {
    for (std::size_t i = 1; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
  } else {
    text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).toStdU16String();
  }
  zeb::CXmlDoc doc(text);
  const std::size_t nul = text.find(u'\0');
  const std::int64_t length = std::int64_t(nul == std::u16string::npos ? text.size() : nul);
  const std::uint32_t count = doc.ElementCount();
  for (std::uint32_t i = 1; i <= count; ++i) {
    const zeb::XmlElementEntry& e = doc.Entry(i);
    Check(e.start >= 0 && std::int64_t(e.start) + e.length <= length);
    Check(std::uint32_t(e.length) >= e.startTagLength + e.endTagLength);
    Check(e.parent < i && e.firstChild <= count && e.nextSibling <= count && e.prevSibling <= count);
    if (e.firstChild) Check(doc.Entry(e.firstChild).parent == i);
  }
  // Walk everything with the getters (bounded by the element count).
  std::uint32_t steps = 0;
  std::function<void(int)> walk = [&](int depth) {
    while (doc.FindElement() && ++steps <= count) {
      (void)doc.GetNodeName();
      (void)doc.GetAttribute(u"a");
      (void)doc.GetAttribute(u"x[1]");
      (void)doc.GetData();
      (void)doc.FindChildElement();
      (void)doc.GetChildAttribute(u"b");
      (void)doc.GetChildData();
      if (depth < 64 && doc.Entry(doc.MainPos()).firstChild) {
        Check(doc.EnterElement());
        walk(depth + 1);
        Check(doc.LeaveElement());
      }
    }
  };
  walk(0);
  Check(steps <= count);
  (void)zeb::CXmlDoc::UnescapeText(text.c_str(), std::int32_t(std::min<std::size_t>(text.size(), 1u << 20)));
  return 0;
}
