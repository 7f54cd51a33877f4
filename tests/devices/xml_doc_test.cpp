// The XML reader: the element index built from well-formed and malformed
// text, navigation with its three positions and path arguments, attributes
// with their quirks, element data, and character references.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <string>

#include "devices/protocol/xml_doc.h"

namespace zeb {
namespace {

// Test texts are UTF-8 literals while the reader works on UTF-16. U converts on the way in, N on
// the way out, so that failures print readable names.
std::u16string U(const char* s) { return QString::fromUtf8(s).toStdU16String(); }
std::string N(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

// The index as text: name[start,length,startTag,endTag]{children}, siblings
// separated by commas. Also checks the links agree (parents, previous siblings).
std::string Tree(const CXmlDoc& doc, std::uint32_t first, std::uint32_t parent) {
  std::string out;
  std::uint32_t last = 0;
  // Index 0 ends the chain of siblings, as it belongs to the document and never to an element.
  for (std::uint32_t i = first; i; i = doc.Entry(i).nextSibling) {
    const XmlElementEntry& e = doc.Entry(i);
    EXPECT_EQ(e.parent, parent) << N(doc.GetTagName(i));
    // The first sibling is left out here because its back link doesn't hold 0 but closes the ring
    // to the last one, which is checked after the loop.
    if (last) {
      EXPECT_EQ(e.prevSibling, last) << N(doc.GetTagName(i));
    }
    last = i;
    if (!out.empty()) out += ",";
    out += N(doc.GetTagName(i)) + "[" + std::to_string(e.start) + "," + std::to_string(e.length) + "," +
           std::to_string(e.startTagLength) + "," + std::to_string(e.endTagLength) + "]";
    if (e.firstChild) out += "{" + Tree(doc, e.firstChild, i) + "}";
  }
  // With no elements there is no link to check. An only child must point at itself.
  if (first) {
    EXPECT_EQ(doc.Entry(first).prevSibling, last) << "the first child points at the last";
  }
  return out;
}

// Entry 0 is the document: its first child starts the top-level elements, whose parent is 0.
std::string Tree(const char* text) {
  CXmlDoc doc(U(text));
  return Tree(doc, doc.Entry(0).firstChild, 0);
}

// The numbers are offsets and lengths in characters. In the second case b starts at 3 and is 11
// long: 3 for its start tag, 4 for c and 4 for its end tag. An element left open keeps only its
// start tag as length, and what follows it becomes its sibling instead of its child.
TEST(XmlIndex, WellFormedAndMalformedTextIndexAsWritten) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"<a><b></a>", "a[0,10,3,4]{b[3,3,3,0]}"},                      // b never closed: no content
      {"<a><b><c/></b></a>", "a[0,18,3,4]{b[3,11,3,4]{c[6,4,4,0]}}"},
      {"<a><b><c/></a>", "a[0,14,3,4]{b[3,3,3,0],c[6,4,4,0]}"},    // c lifted beside b
      {"<a></b></a>", "a[0,11,3,4]"},                                // the stray end tag is ignored
      {"<a/><b/>", "a[0,4,4,0],b[4,4,4,0]"},
      {"hello", ""},
      {"", ""},
      {"<a x='1>2'/>", "a[0,12,12,0]"},                              // '>' inside quotes
      {"<a x=1/>", "a[0,8,8,0]"},                                    // '/' belongs to the value: open
      {"<a x=1/>t</a>", "a[0,13,8,4]"},                              // ... and its end tag closes it
      {"<a x=\"1\"/>t</a>", "a[0,10,10,0]"},                         // an empty element; the end tag is stray
      {"<a><!-- x > y --><![CDATA[</a>]]></a>", "a[0,37,3,4]"},
      {"<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", "r[31,4,4,0]"},
      {"<!DOCTYPE r [<!ATTLIST r a CDATA \"x>y\">]><r/>", "r[41,4,4,0]"},  // quotes in a declaration
      {"< a/><b/>", "b[5,4,4,0]"},
      {"<a", ""},
      {"<a><b><c><d/></a>", "a[0,17,3,4]{b[3,3,3,0],c[6,3,3,0],d[9,4,4,0]}"},
      {"<a:b x=\"1\" /><_c/>", "a:b[0,13,13,0],_c[13,5,5,0]"},
      {"<?xml version=\"1.0\"?>\n<r>t</r>", "r[22,8,3,4]"},
      {"<r></>x</r>", "r[0,11,3,4]"},                                // "</>" matches no open element
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.text), c.tree) << c.text;
}

TEST(XmlIndex, NodeScannerSplitsTextAtAGreaterThanSign) {
  const std::u16string text = U("x>y<!--c--> <p/>");
  XmlTokenScanner sc;
  // The scanner holds a bare pointer into text, so the string has to outlive the loop and stay
  // unchanged.
  sc.text = text.c_str();
  sc.length = std::int32_t(text.size());
  std::vector<std::pair<int, std::string>> nodes;
  XmlNodeToken node;
  // Each call continues where the last one stopped and fills the same node, so its start and
  // length must be used before the next call.
  while (CXmlDoc::ParseNode(sc, node) != XNODE_END)
    nodes.emplace_back(node.type, N(text.substr(std::size_t(node.start), std::size_t(node.length))));
  // The bare greater-than sign closes the first text node and belongs to it, which leaves y as a
  // node of its own.
  const std::vector<std::pair<int, std::string>> expected = {
      {XNODE_TEXT, "x>"}, {XNODE_TEXT, "y"}, {XNODE_COMMENT, "<!--c-->"}, {XNODE_WHITESPACE, " "}, {XNODE_START_TAG, "<p/>"}};
  EXPECT_EQ(nodes, expected);
  EXPECT_TRUE(node.type == XNODE_END && node.length == 0);
}

TEST(XmlIndex, ManyElementsGrowTheIndexPastOneSegment) {
  std::u16string text = u"<r>";
  for (int i = 0; i < 70000; ++i) text += u"<e/>";
  text += u"</r>";
  CXmlDoc doc(text);
  EXPECT_EQ(doc.ElementCount(), 70001u);
  // A search stays on one level, so r has to be found and entered before its children can be
  // counted.
  ASSERT_TRUE(doc.FindElement(u"r"));
  ASSERT_TRUE(doc.EnterElement());
  int n = 0;
  while (doc.FindElement(u"e")) ++n;
  EXPECT_EQ(n, 70000);
  // Entries are numbered in document order: r is 1, the first e is 2 and the last 70001. It starts
  // behind the 3 characters of the root's start tag and 69999 elements of 4 characters each.
  EXPECT_EQ(doc.Entry(70001).start, 3 + 4 * 69999);
}

TEST(XmlNavigation, PathArgumentsMatchByTheirFirstStepOnly) {
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"/a", false}, {"//a", false}, {"a/", false}, {"a[", false}, {"a[1][2]", false}, {"a b", false},
               {"a[2]", true}, {"a[x]", true}, {"a/b", true}, {"a[@k='v']", true}, {"a/@k", true}, {"A", false}};
  // What stands in brackets or after a slash isn't evaluated: a[2] finds the only a, and a/b finds
  // it although it has no child. A leading slash, an unfinished step, a second bracket or a blank
  // in the name finds nothing.
  for (const Case& c : cases) {
    // A new document for each case, because a search goes on from the current position. The z in
    // front shows that other names are passed over.
    CXmlDoc doc(u"<z/><a/>");
    EXPECT_EQ(doc.FindElement(U(c.name)), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(doc.GetNodeName(), u"a");
    }
  }
  CXmlDoc doc(u"<take/>");
  EXPECT_FALSE(doc.FindElement(u"Take")) << "names are compared case-sensitively";
}

TEST(XmlNavigation, PositionsMoveAsTheOperationsSay) {
  CXmlDoc doc(u"<a><b/><c><d/></c></a><e/>");
  EXPECT_FALSE(doc.LeaveElement()) << "at the document level";
  ASSERT_TRUE(doc.FindElement());
  EXPECT_EQ(doc.GetNodeName(), u"a");
  // Goes on to the next sibling, not down into the children; b, c and d are passed over.
  ASSERT_TRUE(doc.FindElement());
  EXPECT_EQ(doc.GetNodeName(), u"e") << "the next top-level element";
  doc.ResetPos();
  // After the reset there is no main element, so the call first settles on a and then looks for c
  // among its children.
  ASSERT_TRUE(doc.FindChildElement(u"c")) << "the main position is found first";
  EXPECT_EQ(doc.GetNodeName(), u"a");
  EXPECT_EQ(doc.GetChildTagName(), u"c");
  // The child position found above is promoted to main, so no further search is needed.
  ASSERT_TRUE(doc.EnterElement());  // a is the parent, c the main element
  EXPECT_EQ(doc.GetNodeName(), u"c");
  // This time no child position is set, so c becomes the parent and nothing is main until the next
  // search.
  ASSERT_TRUE(doc.EnterElement());  // no child position: main becomes 0
  EXPECT_EQ(doc.MainPos(), 0u);
  ASSERT_TRUE(doc.FindElement());
  EXPECT_EQ(doc.GetNodeName(), u"d") << "starts at the first child";
  // Leaving shifts the positions back up by one level: the parent c becomes main again, and d,
  // which was main, becomes the child position.
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetNodeName(), u"c");
  EXPECT_EQ(doc.GetChildTagName(), u"d");

  // Entering an element without children: the child search falls back to
  // the top-level elements.
  CXmlDoc flat(u"<a/><b/>");
  ASSERT_TRUE(flat.FindElement(u"a"));
  ASSERT_TRUE(flat.EnterElement());
  ASSERT_TRUE(flat.FindChildElement(u"b"));
  // Top-level a is entry 1 and b entry 2.
  EXPECT_EQ(flat.ChildPos(), 3u - 1u);
  EXPECT_EQ(flat.MainPos(), 0u);
  EXPECT_EQ(flat.ParentPos(), 0u);

  // In a document without elements each move reports false and each read gives an empty string;
  // none of them needs a valid position first.
  CXmlDoc empty(u"");
  EXPECT_FALSE(empty.FindElement());
  EXPECT_FALSE(empty.FindChildElement());
  EXPECT_FALSE(empty.EnterElement());
  EXPECT_TRUE(empty.GetNodeName().empty());
  EXPECT_TRUE(empty.GetData().empty());
  EXPECT_TRUE(empty.GetAttribute(u"x").empty());
}

TEST(XmlAttributes, ValuesAsTheScannerReadsThem) {
  struct Case {
    const char* text;
    const char* name;
    const char* value;
  } cases[] = {
      {"<a x=1/>", "x", "1/"},
      {"<a x = 'v'>", "x", "v"},
      {"<a x>", "x", "x"},
      {"<a x='1' x='2'>", "x", "1"},
      {"<a xy='1' x='2'/>", "x", "2"},
      {"<a y=\"&lt;q&gt;\" />", "y", "<q>"},
      {"<a y=\"1\"/>", "z", ""},
      {"<a 'q' x='2'/>", "x", "2"},
      {"<a b='1'/><c x='9'/>", "x", ""},  // the scan ends with the tag
  };
  // An unquoted value runs up to the closing sign and takes the slash with it, hence 1/. A name
  // without a value reads as its own name, the first of two equal names wins, a stray quoted piece
  // is passed over, and a name that isn't there reads as empty.
  for (const Case& c : cases) {
    CXmlDoc doc(U(c.text));
    ASSERT_TRUE(doc.FindElement()) << c.text;
    EXPECT_EQ(N(doc.GetAttribute(U(c.name))), c.value) << c.text;
  }
  CXmlDoc doc(u"<a><b k='v'/></a>");
  // No search has run yet, so there is neither a main nor a child position to read from.
  EXPECT_TRUE(doc.GetChildAttribute(u"k").empty()) << "no main element";
  // Sets both positions at once: a as main and b as its child.
  ASSERT_TRUE(doc.FindChildElement(u"b"));
  EXPECT_EQ(doc.GetChildAttribute(u"k"), u"v");
}

TEST(XmlData, TextAndCdataOfElementsWithoutChildren) {
  struct Case {
    const char* text;
    const char* data;
  } cases[] = {
      {"<a>1 &amp; 2</a>", "1 & 2"},
      {"<a><![CDATA[<b>]]> x</a>", "<b> x"},
      {"<a> <!--c--> </a>", ""},
      {"<a><b/>t</a>", ""},
      {"<a/>", ""},
      {"<a>x<?pi?>y&#33;</a>", "xy!"},
      {"<a><![CDATA[&amp;]]></a>", "&amp;"},  // CDATA is not unescaped
  };
  // The pieces of text and CDATA are joined, while comments and processing instructions between
  // them drop out. Pieces of blanks alone add nothing, but the blank before x stays since it
  // belongs to a text node. An element with a child gives no data, even if text follows that
  // child.
  for (const Case& c : cases) {
    CXmlDoc doc(U(c.text));
    ASSERT_TRUE(doc.FindElement()) << c.text;
    EXPECT_EQ(N(doc.GetData()), c.data) << c.text;
  }
}

TEST(XmlReferences, CharacterAndEntityReferences) {
  struct Case {
    const char16_t* in;
    std::u16string out;
  } cases[] = {
      {u"&lt;&#65;&#x42;&AMP;", u"<AB&"},
      {u"&nosuch;", u"&nosuch;"},
      {u"&#0;", u"&#0;"},
      {u"&abcdefghij;", u"&abcdefghij;"},  // ten characters: too long
      {u"&thetasym;", u"\u03D1"},
      {u"a & b", u"a & b"},
      {u"&amp", u"&amp"},
      {u"&#x1F600;", u"\xD83D\xDE00"},
      {u"&nbsp;&euro;&apos;", u"\u00A0\u20AC'"},
      {u"&#X41;&#  66;&#+67;", u"ABC"},
      {u"&\u00E9;", u"&\u00E9;"},  // collection stops at a character above 0x7F
      // Names that fold together: the spelling of the standard picks its entity,
      // any other spelling the all-lower-case one.
      {u"&Eacute;&eacute;&EACUTE;", u"\u00C9\u00E9\u00E9"},
      {u"&Dagger;&dagger;&DAGGER;", u"\u2021\u2020\u2020"},
      {u"&Prime;&prime;&rArr;&rarr;", u"\u2033\u2032\u21D2\u2192"},
      {u"&THORN;&thorn;&Yuml;&yuml;", u"\u00DE\u00FE\u0178\u00FF"},
  };
  // A length of -1 takes the whole text. What can't be resolved comes out as written, and a code
  // point above 0xFFFF becomes two units: 0x1F600 gives D83D and DE00.
  for (const Case& c : cases)
    EXPECT_EQ(CXmlDoc::UnescapeText(c.in, -1), c.out) << N(c.in);
  // Three characters end just before the semicolon, so the reference is incomplete and is copied
  // as it stands.
  EXPECT_EQ(CXmlDoc::UnescapeText(u"&lt;&lt;", 3), u"&lt") << "the length ends the collection";
  // The sum of the character codes modulo the table size: 195 % 130 is 65.
  EXPECT_EQ(CXmlDoc::HashName(u"ab", 130), (97u + 98u) % 130u);
}

// Every entity of the published HTML 4.01 entity sets resolves to its code point.
TEST(XmlReferences, TableMatchesTheHtml401EntitySets) {
  const QString dir = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-html401-19991224/");
  // Captures the entity's name and its decimal code point from each declaration.
  const QRegularExpression re(QStringLiteral("<!ENTITY\\s+(\\w+)\\s+CDATA\\s+\"&#(\\d+);\""));
  int checked = 0;
  for (const char* file : {"HTMLlat1.ent", "HTMLsymbol.ent", "HTMLspecial.ent"}) {
    QFile f(dir + QLatin1String(file));
    // One missing file skips the whole test, even if the files before it were already compared.
    if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the HTML 4.01 entity files (w3c-sgml-lib) are not installed";
    auto it = re.globalMatch(QString::fromLatin1(f.readAll()));
    while (it.hasNext()) {
      const auto m = it.next();
      const std::u16string name = m.captured(1).toStdU16String();
      EXPECT_EQ(CXmlDoc::EntityValue(name), m.captured(2).toUInt()) << m.captured(1).toStdString();
      // Checks the path through the text scanner as well as the direct lookup above. One QChar is
      // enough, as the code points in these sets fit in 16 bits.
      EXPECT_EQ(CXmlDoc::UnescapeText(u"&" + name + u";"), QString(QChar(m.captured(2).toUInt())).toStdU16String());
      ++checked;
    }
  }
  // Without this count, a pattern that matched nothing would let the test pass with no entity
  // compared.
  EXPECT_EQ(checked, 252);
  // One more than the HTML sets hold: apos is predefined in XML but isn't part of HTML 4.01, so it
  // is checked separately.
  EXPECT_EQ(CXmlDoc::EntityTable().size(), 253u);
  EXPECT_EQ(CXmlDoc::EntityValue(u"apos"), 39u);
}

}  // namespace
}  // namespace zeb
