// CXmlDoc: character references and the named entities (the 252 character
// entities of HTML 4.01 and "apos").
#include <array>

#include "devices/protocol/xml_doc.h"

namespace zeb {
namespace {

// The slot array, the filing of the entries and the lookup in EntityValue all use this one number,
// so they agree on the slot. Another non-zero value would change only how many entries share a
// slot.
constexpr std::uint32_t kBuckets = 130;

// In the standard's spelling: Latin-1, then symbols and Greek letters, then
// the special characters.
const CXmlDoc::EntityEntry kEntities[] = {
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171},
    {"not", 172}, {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177},
    {"sup2", 178}, {"sup3", 179}, {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183},
    {"cedil", 184}, {"sup1", 185}, {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195},
    {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201},
    {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207},
    {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213},
    {"Ouml", 214}, {"times", 215}, {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225},
    {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231},
    {"egrave", 232}, {"eacute", 233}, {"ecirc", 234}, {"euml", 235}, {"igrave", 236}, {"iacute", 237},
    {"icirc", 238}, {"iuml", 239}, {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243},
    {"ocirc", 244}, {"otilde", 245}, {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251}, {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},

    {"fnof", 402}, {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923},
    {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928}, {"Rho", 929},
    {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935}, {"Psi", 936},
    {"Omega", 937}, {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949},
    {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954}, {"lambda", 955},
    {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961},
    {"sigmaf", 962}, {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967},
    {"psi", 968}, {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982}, {"bull", 8226},
    {"hellip", 8230}, {"prime", 8242}, {"Prime", 8243}, {"oline", 8254}, {"frasl", 8260}, {"weierp", 8472},
    {"image", 8465}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593},
    {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657},
    {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707},
    {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719},
    {"sum", 8721}, {"minus", 8722}, {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734},
    {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747},
    {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801},
    {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838},
    {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968},
    {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674},
    {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},

    {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig", 339},
    {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194},
    {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207},
    {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220},
    {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240}, {"lsaquo", 8249},
    {"rsaquo", 8250}, {"euro", 8364},

    {"apos", 39},
};
// 252 names plus "apos": a row dropped or added by mistake stops the build.
static_assert(std::size(kEntities) == 253);

// Folds ASCII letters only; any other character passes unchanged, which is enough because the
// table's names are plain ASCII.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Compares a zero-terminated table name with a counted UTF-16 name.
bool Equal(const char* a, std::u16string_view b, bool foldCase) {
  std::size_t i = 0;
  for (; a[i] && i < b.size(); ++i) {
    char16_t x = char16_t(static_cast<unsigned char>(a[i]));
    char16_t y = b[i];
    if (foldCase) {
      x = Lower(x);
      y = Lower(y);
    }
    if (x != y) return false;
  }
  // Both must end together, or a prefix would match: "sup" against "sup1" leaves the loop at i = 3
  // with '1' still unread and is refused.
  return !a[i] && i == b.size();
}

// Digits count as lower case, so "frac14" passes.
bool AllLower(const char* a) {
  for (; *a; ++a)
    if (*a >= 'A' && *a <= 'Z') return false;
  return true;
}

// Entries spread over the buckets by the hash of their folded names.
struct Buckets {
  // The pointers lead into kEntities, which lives as long as the program. Each slot keeps table
  // order.
  std::array<std::vector<const CXmlDoc::EntityEntry*>, kBuckets> slots;
  Buckets() {
    for (const auto& e : kEntities) {
      std::u16string folded;
      for (const char* c = e.name; *c; ++c) folded += Lower(char16_t(*c));
      // Hashing the folded name puts spellings that differ only by case into the same slot, so
      // EntityValue needs to search just one.
      slots[CXmlDoc::HashName(folded, kBuckets)].push_back(&e);
    }
  }
};

// Built on the first call and then shared; the language makes the initialisation of a local static
// safe between threads.
const Buckets& Table() {
  static const Buckets b;
  return b;
}

// strtol-like: optional blanks and sign, then digits as far as they go.
std::uint32_t ReadNumber(std::u16string_view s, int base) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int d;
    const char16_t c = s[i];
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    v = v * std::uint64_t(base) + std::uint64_t(d);
    // Clamping after each digit keeps the next multiplication far inside 64 bits, however many
    // digits follow.
    if (v > 0x7FFFFFFFu) v = 0x7FFFFFFFu;  // the conversion saturates
  }
  const std::int64_t signedValue = negative ? -std::int64_t(v) : std::int64_t(v);
  return std::uint32_t(signedValue);
}

}  // namespace

// A plain sum of the characters, so their order does not matter but their case does: callers that
// want case ignored must fold first. "lt" gives 108 + 116 = 224, which is slot 94 of 130. Zero
// buckets gives 0 instead of a division by zero.
std::uint32_t CXmlDoc::HashName(std::u16string_view name, std::uint32_t buckets) {
  std::uint32_t sum = 0;
  for (char16_t c : name) sum += c;
  return buckets ? sum % buckets : 0;
}

// A copy of the table in the same order, made on the first call; the reference stays valid until
// the program ends.
const std::vector<CXmlDoc::EntityEntry>& CXmlDoc::EntityTable() {
  static const std::vector<EntityEntry> table(std::begin(kEntities), std::end(kEntities));
  return table;
}

// Names that differ only by case (Eacute and eacute, Dagger and dagger, ...)
// fold together. A name written exactly as the standard spells it gives that
// entity; any other spelling gives the all-lower-case entity when the name has
// one (&EACUTE; is é, &AMP; is &), else the one entity of that name.
std::uint32_t CXmlDoc::EntityValue(std::u16string_view name) {
  std::u16string folded;
  folded.reserve(name.size());
  for (char16_t c : name) folded += Lower(c);
  // Only the slot is chosen by the folded name; the comparisons below use the name as written.
  const auto& slot = Table().slots[HashName(folded, kBuckets)];
  // The exact pass must run first: otherwise "Eacute" (201) would be answered by the
  // all-lower-case "eacute" (233).
  for (const EntityEntry* e : slot)
    if (Equal(e->name, name, false)) return e->code;
  const EntityEntry* any = nullptr;
  for (const EntityEntry* e : slot) {
    if (!Equal(e->name, name, true)) continue;
    if (AllLower(e->name)) return e->code;
    // Remembered, not returned, because the all-lower-case entry may come later in the slot: for
    // "EACUTE" the scan passes "Eacute" and then returns 233 from "eacute".
    if (!any) any = e;
  }
  return any ? any->code : 0;
}

std::u16string CXmlDoc::UnescapeText(const char16_t* text, std::int32_t length) {
  if (!text) return {};
  // With a negative length the text must end with a zero character; with a given length, zero
  // characters inside it are copied like others.
  if (length < 0) {
    length = 0;
    while (text[length]) ++length;
  }
  std::u16string out;
  // Enough for the whole result, since a reference is always longer than the one or two characters
  // it becomes.
  out.reserve(std::size_t(length));
  for (std::int32_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (c != u'&') {
      out += c;
      continue;
    }
    // Up to 9 characters, then the ';'.
    std::int32_t j = i + 1;
    bool closed = false;
    // Offset 9 is visited only to find the ';': nine characters before it are accepted, while a
    // tenth ends the search with closed still false.
    while (j < length && j - (i + 1) <= 9) {
      const char16_t x = text[j];
      if (x == u';') {
        closed = true;
        break;
      }
      if (x >= 0x80 || j - (i + 1) == 9) break;
      ++j;
    }
    std::uint32_t value = 0;
    if (closed) {
      const std::u16string_view name(text + i + 1, std::size_t(j - (i + 1)));
      if (!name.empty() && name[0] == u'#') {
        if (name.size() > 1 && Lower(name[1]) == u'x')
          value = ReadNumber(name.substr(2), 16);
        else
          value = ReadNumber(name.substr(1), 10);
      } else if (!name.empty()) {
        value = EntityValue(name);
      }
    }
    // Zero stands for unclosed, unknown, empty and "&#0;" alike. Only the '&' is copied and the
    // scan resumes right behind it, so "&foo;" comes out unchanged and "&&lt;" becomes "&<".
    if (!value) {
      out += c;
      continue;
    }
    if (value > 0xFFFF) {
      // A surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D; the
      // low ten bits, 0x200, give 0xDE00. The subtraction does not alter those low bits, so the
      // second line can do without it.
      out += char16_t(0xD800 | (((value - 0x10000) >> 10) & 0x3FF));
      out += char16_t(0xDC00 | (value & 0x3FF));
    } else {
      out += char16_t(value);
    }
    // The replacement is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
    i = j;  // past the ';'
  }
  return out;
}

}  // namespace zeb
