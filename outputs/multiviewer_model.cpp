/*
 * Holds the data side of the multiviewer: layouts of fourteen windows, the cells of the input
 * pages, label text and sizes, and their transfer to and from a MachineState and ini files.
 * Layouts live in one shared table that Layouts() hands out by reference, and the conversion
 * functions map its 1920 x 1080 raster to canvas pixels and back. InputPages keeps forty cells;
 * PageEntries yields the selected page's keys and sub-indexes in the form SetInputWindowSources
 * takes. A source is named throughout by a key, slot in the low byte and port in the high byte,
 * plus a sub-index for a part of the input.
 */
#include "outputs/multiviewer_model.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_paths.h"
#include "core/records/machine_state.h"

namespace zeb::outputs {

namespace {

Window W(int hs, int vs, int hact, int vact, bool on = true) { return Window{hs, vs, hact, vact, on}; }

// The four bus windows go to slots 0 to 3 and input(k) fills slot 4 + k, so the callback sees k
// from 0 to 9.
Layout MakeLayout(const Window (&bus)[4], Window (*input)(int k)) {
  Layout l{};
  for (int i = 0; i < kBusWindows; ++i) l[static_cast<std::size_t>(i)] = bus[i];
  for (int k = 0; k < kInputWindows; ++k) l[static_cast<std::size_t>(4 + k)] = input(k);
  return l;
}

// Width and height of a window as unsigned values, as the checks compare them.
zeb::Rect RasterRect(const Window& w) {
  // Going through uint32 turns a negative value into a huge one, and the 64-bit sums below cannot
  // wrap. With hs = -1 and hact = 100, left and right both clamp to 2147483647, which leaves a
  // rectangle of zero width.
  const auto x = static_cast<std::int64_t>(static_cast<std::uint32_t>(w.hs));
  const auto y = static_cast<std::int64_t>(static_cast<std::uint32_t>(w.vs));
  const auto r = x + static_cast<std::uint32_t>(w.hact), b = y + static_cast<std::uint32_t>(w.vact);
  constexpr std::int64_t kMax = 0x7FFFFFFF;
  return zeb::Rect{static_cast<int>(std::min(x, kMax)), static_cast<int>(std::min(y, kMax)),
                   static_cast<int>(std::min(r, kMax)), static_cast<int>(std::min(b, kMax))};
}

bool Overlap(const Window& a, const Window& b) { return !RasterRect(a).Intersect(RasterRect(b)).IsEmpty(); }

// Slot 2 with port 1 gives 2 | 256 = 258. SetInputWindowSources takes the key apart by the same
// byte order.
std::uint16_t KeyOf(const InputRecord& in) {
  return static_cast<std::uint16_t>(in.IPBOARDSLOT | (in.IPBOARDINDEX << 8));
}

}  // namespace

LayoutTable BuiltInLayouts() {
  LayoutTable t{};
  // Bus windows fill the top 960 lines, and ten inputs of 192 x 120 fill the strip below: 10 * 192
  // = 1920 and 960 + 120 = 1080.
  const Window l0[4] = {W(0, 0, 960, 480), W(0, 480, 960, 480), W(960, 0, 960, 480), W(960, 480, 960, 480)};
  t[0] = MakeLayout(l0, [](int k) { return W(192 * k, 960, 192, 120); });
  // Windows 2 and 3 share the rectangles of 0 and 1 but are off, so WindowsOverlap ignores them.
  // Layout 4 uses the same arrangement with windows 0 and 2 off.
  const Window l1[4] = {W(0, 0, 1720, 540), W(0, 540, 1720, 540), W(0, 0, 1720, 540, false), W(0, 540, 1720, 540, false)};
  t[1] = MakeLayout(l1, [](int k) { return W(1720, 108 * k, 200, 108); });
  const Window l2[4] = {W(0, 0, 960, 540), W(960, 0, 960, 540), W(0, 540, 960, 270), W(960, 540, 960, 270)};
  // Only four inputs fit at 480 wide (4 * 480 = 1920), so the other six are zero-sized and off.
  t[2] = MakeLayout(l2, [](int k) { return k < 4 ? W(480 * k, 810, 480, 270) : W(0, 0, 0, 0, false); });
  const Window l3[4] = {W(0, 0, 1920, 350), W(0, 350, 1920, 350), W(0, 700, 960, 270), W(960, 700, 960, 270)};
  t[3] = MakeLayout(l3, [](int k) { return W(192 * k, 970, 192, 110); });
  const Window l4[4] = {W(0, 0, 1920, 480, false), W(0, 0, 1920, 480), W(0, 480, 1920, 480, false), W(0, 480, 1920, 480)};
  t[4] = MakeLayout(l4, [](int k) { return W(192 * k, 960, 192, 120); });
  // Has to follow the filling of t[0], since it copies the finished layout into the edited slot.
  t[5] = t[0];
  return t;
}

// The table is built on the first call and lives until the program ends. Callers get the table
// itself, so a change through the reference is seen by later callers.
LayoutTable& Layouts() {
  static LayoutTable table = BuiltInLayouts();
  return table;
}

// Each shown bus window is tested against all the other shown windows, which covers bus against
// bus and bus against input. The second loop then needs only input pairs, and starting at i + 1
// visits each pair once.
bool WindowsOverlap(const Layout& l) {
  for (int i = 0; i < kBusWindows; ++i) {
    if (!l[static_cast<std::size_t>(i)].on) continue;
    for (int j = 0; j < kWindows; ++j)
      if (j != i && l[static_cast<std::size_t>(j)].on && Overlap(l[static_cast<std::size_t>(i)], l[static_cast<std::size_t>(j)]))
        return true;
  }
  for (int i = kBusWindows; i < kWindows; ++i) {
    if (!l[static_cast<std::size_t>(i)].on) continue;
    for (int j = i + 1; j < kWindows; ++j)
      if (l[static_cast<std::size_t>(j)].on && Overlap(l[static_cast<std::size_t>(i)], l[static_cast<std::size_t>(j)]))
        return true;
  }
  return false;
}

zeb::Rect RasterToScreen(const zeb::Rect& in, std::int32_t hs, std::int32_t vs, std::int32_t hact, std::int32_t vact) {
  const float wc = static_cast<float>(in.Width()), hc = static_cast<float>(in.Height());
  // Adding 0.5 before the cast rounds to the nearest pixel for values that are not negative. On a
  // canvas 960 wide with left 4, hs = 192 gives 4 + 96 = 100.
  const int left = static_cast<int>(static_cast<float>(in.left) + wc * (static_cast<float>(hs) / 1920.0f) + 0.5f);
  const int top = static_cast<int>(static_cast<float>(in.top) + hc * (static_cast<float>(vs) / 1080.0f) + 0.5f);
  // The right edge starts from the rounded left, not from hs + hact, so windows of equal hact get
  // the same pixel width wherever they stand. Bottom follows top in the same way.
  const int right = static_cast<int>(static_cast<float>(left) + static_cast<float>(hact) * wc / 1920.0f + 0.5f);
  const int bottom = static_cast<int>(static_cast<float>(top) + hc * (static_cast<float>(vact) / 1080.0f) + 0.5f);
  return zeb::Rect{left, top, right, bottom};
}

zeb::Rect ScreenToRaster(const zeb::Rect& in, const zeb::Rect& s) {
  // An empty canvas would make the divisions below divide by zero.
  if (in.Width() <= 0 || in.Height() <= 0) return zeb::Rect{};
  const float wc = static_cast<float>(in.Width()), hc = static_cast<float>(in.Height());
  // A rectangle pushed left of or above the canvas maps to 0, never to a negative raster value.
  const int hs = std::max(0, static_cast<int>(static_cast<float>(s.left - in.left) * 1920.0f / wc));
  const int vs = std::max(0, static_cast<int>(static_cast<float>(s.top - in.top) * 1080.0f / hc));
  // Size is converted apart from position, so a rectangle whose left was raised to 0 keeps its
  // full width. These casts truncate where RasterToScreen rounds, so a round trip can differ by a
  // unit or so.
  const int w = std::max(0, static_cast<int>(static_cast<float>(s.Width()) * 1920.0f / wc));
  const int h = std::max(0, static_cast<int>(static_cast<float>(s.Height()) * 1080.0f / hc));
  return zeb::Rect{hs, vs, hs + w, vs + h};
}

// The 64-bit products keep large window values from overflowing before the division. An inner
// width of 160 and hact = 960 give 160 * 960 / 1920 = 80 pixels.
zeb::Rect ThumbnailRect(const zeb::Rect& in, const Window& w) {
  const std::int64_t tw = in.Width(), th = in.Height();
  const int left = in.left + static_cast<int>(tw * w.hs / 1920);
  const int top = in.top + static_cast<int>(th * w.vs / 1080);
  return zeb::Rect{left, top, left + static_cast<int>(tw * w.hact / 1920), top + static_cast<int>(th * w.vact / 1080)};
}

QString WindowCaptionText(int v) {
  // Bit 7 marks a whole 4K input and is tested first, so it wins over the link range. 0x83 gives
  // "4-4K", 36 gives "LINK1" and 5 gives "6".
  if (v & 0x80) return QStringLiteral("%1-4K").arg((v & 0x7F) + 1);
  if (v >= 36 && v <= 39) return QStringLiteral("LINK%1").arg(v - 35);
  return QString::number(v + 1);
}

QString CellCaptionText(std::uint32_t id) {
  // Same numbering as WindowCaptionText with a shorter link prefix: 0x84 gives "5-4K" and 39 gives
  // "LK4".
  if (id & 0x80) return QStringLiteral("%1-4K").arg((id & 0x7F) + 1);
  if (id >= 36 && id <= 39) return QStringLiteral("LK%1").arg(id - 35);
  return QString::number(id + 1);
}

// ---------------------------------------------------------------------------
// Input pages

int PageCount(std::uint32_t n) { return n == 0 ? 0 : static_cast<int>((40 + n - 1) / n); }

PageGeometry LayoutPages(const zeb::Rect& client, std::uint32_t n) {
  PageGeometry g;
  const int count = PageCount(n);
  // With n = 0 there are no pages, and every rectangle of the result stays empty.
  if (count == 0) return g;
  const zeb::Rect in{client.left + 4, client.top + 36, client.right - 4, client.bottom - 4};
  // Pages stand in two columns with a gap of 20 between them, even page indexes left and odd ones
  // right.
  const int P = (in.Width() - 20) / 2;
  // Forty pages need 20 rows: 40 above them plus 19 gaps of 10 make 230. Other counts reserve 12
  // rows, 40 plus 11 gaps making 150; n = 2 already needs only 10 rows.
  const int Q = count == 40 ? (in.Height() - 230) / 20 : (in.Height() - 150) / 12;
  // Room for ten cells: 48 before the first, nine gaps of 5 and a margin of 4 add up to 97. The
  // width does not depend on n, so pages with fewer cells leave space at the right.
  const int C = (P - 97) / 10;
  for (int k = 0; k < count; ++k) {
    const int left = in.left + (k % 2) * (P + 20), top = in.top + 40 + (k / 2) * (Q + 10);
    const zeb::Rect page{left, top, left + P, top + Q};
    g.pages[static_cast<std::size_t>(k)] = page;
    g.numberBoxes[static_cast<std::size_t>(k)] = zeb::Rect{left + 4, top + 4, left + 44, page.bottom - 4};
    for (int j = 0; j < static_cast<int>(n); ++j) {
      const int c = k * static_cast<int>(n) + j;
      // The last page can be partial. With n = 3 there are 14 pages, and page 13 gets cell 39
      // only, as 40 and 41 do not exist.
      if (c >= kCells) break;
      const int cl = left + 48 + j * (C + 5);
      g.cells[static_cast<std::size_t>(c)] = zeb::Rect{cl, top + 4, cl + C, page.bottom - 4};
    }
  }
  // Each column's headers are placed from its first page, page 0 or page 1. The test against count
  // leaves the right pair empty when there is a single page.
  for (int side = 0; side < 2 && side < count; ++side) {
    const zeb::Rect& nb = g.numberBoxes[static_cast<std::size_t>(side)];
    const zeb::Rect& pg = g.pages[static_cast<std::size_t>(side)];
    g.headers[static_cast<std::size_t>(side * 2)] = zeb::Rect{nb.left, in.top, nb.right + 15, nb.top - 10};
    g.headers[static_cast<std::size_t>(side * 2 + 1)] = zeb::Rect{nb.right + 15 + 4, in.top, pg.right, nb.top - 10};
  }
  return g;
}

InputPages::InputPages() { ClearCells(); }

void InputPages::SetPerPage(std::uint32_t n) {
  // With n = 0 PageCount gives 0, and the clamp below would get an upper bound of -1, under its
  // lower bound.
  if (n == 0) return;
  n_ = n;
  // A page past the new count would send cells that belong to no page.
  page_ = std::clamp(page_, 0, Pages() - 1);
}

bool InputPages::SelectPage(int page) {
  // Until SetPerPage has set a count there are no pages, so every request is refused here.
  if (page < 0 || page >= Pages() || page == page_) return false;
  page_ = page;
  return true;
}

bool InputPages::StepPage(bool forward) {
  const int next = page_ + (forward ? 1 : -1);
  if (next < 0) {
    page_ = 0;
    return false;
  }
  if (next >= Pages()) {
    // The max matters before a count is set: Pages() is then 0, and the page would otherwise
    // become -1.
    page_ = std::max(0, Pages() - 1);
    return false;
  }
  page_ = next;
  return true;
}

// A page has ten entries whatever n is, so with a small n they reach into the pages that follow.
// With n = 4 on page 9, entry 6 is cell (36 + 6) % 40 = 2.
int InputPages::PageCellIndex(int i) const { return (page_ * static_cast<int>(n_) + i) % kCells; }

void InputPages::SetPageCells(const std::array<Cell, kInputWindows>& items) {
  // All ten items are written, so with n below 10 this also replaces cells shown on later pages.
  for (int i = 0; i < kInputWindows; ++i) cells_[static_cast<std::size_t>(PageCellIndex(i))] = items[static_cast<std::size_t>(i)];
}

void InputPages::PageEntries(std::array<std::uint32_t, kInputWindows>& keys, std::array<std::int32_t, kInputWindows>& subs) const {
  for (int i = 0; i < kInputWindows; ++i) {
    const Cell& c = cells_[static_cast<std::size_t>(PageCellIndex(i))];
    keys[static_cast<std::size_t>(i)] = c.key;
    subs[static_cast<std::size_t>(i)] = c.sub;
  }
}

void InputPages::ClearCells() {
  for (int i = 0; i < kCells; ++i) cells_[static_cast<std::size_t>(i)] = Cell{static_cast<std::uint32_t>(i), 0, 0};
}

void InputPages::DefaultFill(const MachineState& s, int r) {
  // Only captions are reset for all forty cells. Cells the records do not reach keep their earlier
  // key and sub-index unless the repeat at the end replaces them.
  for (int i = 0; i < kCells; ++i) cells_[static_cast<std::size_t>(i)].caption = static_cast<std::uint32_t>(i);
  int i = 0;
  for (int rec = 0; rec < MachineState::kInputs && i < kCells; ++rec) {
    const InputRecord& in = s.inputs[rec];
    const std::uint16_t key = KeyOf(in);
    // The bound is checked per cell because an input can start near the end: a 4K input at cell 38
    // fills 38 and 39 and loses its last two quarters.
    auto put = [&](int at, std::int32_t sub) {
      if (at >= kCells) return;
      cells_[static_cast<std::size_t>(at)].key = key;
      cells_[static_cast<std::size_t>(at)].sub = sub;
    };
    switch (in.IPBOARDTYPE) {
      case kInputTypeDisplayPort: put(i, 0); put(i + 1, 1); i += 2; break;
      case kInputType4K: for (int q = 0; q < 4; ++q) put(i + q, q + 1); i += 4; break;
      // Links show their own input number instead of the cell index. Writing the cell directly is
      // within bounds, as the loop runs only while i is below kCells.
      case kInputTypeLink:
        put(i, 0);
        cells_[static_cast<std::size_t>(i)].caption = in.inputNumber;
        i += 1;
        break;
      default: put(i, 0); i += 1; break;
    }
  }
  if (r <= 0 || r >= kCells) return;
  // Repeats the cells from the start behind the first r. With r = 20 and no link captions, cell 20
  // takes cell 0 and cell 39 takes cell 19, captions included. When cell j has another caption,
  // such as a link's number, j waits while k runs on until the two match.
  int j = r;
  for (int k = r; k < kCells && j < kCells; ++k) {
    if (cells_[static_cast<std::size_t>(j)].caption == static_cast<std::uint32_t>(k)) {
      cells_[static_cast<std::size_t>(j)] = cells_[static_cast<std::size_t>(k - r)];
      ++j;
    }
  }
}

std::optional<Cell> CellForInput(const MachineState& s, int input, int quarter, int part) {
  if (input < 0 || input >= MachineState::kInputs) return std::nullopt;
  const InputRecord& in = s.inputs[input];
  Cell c;
  c.key = KeyOf(in);
  // A valid quarter takes precedence over part. Quarters 0 to 3 become sub-indexes 1 to 4 because
  // 0 stands for the whole input.
  if (quarter >= 0 && quarter < 4) {
    c.caption = in.preCrop[quarter].partNumber;
    c.sub = quarter + 1;
  } else if (part >= 0 && part < 2) {
    // The inputs panel sends its DP tile as part p, which the layers show as
    // area p + 1: the cell takes that part's number and sub-index p + 1, so the
    // "RIGHT" tile (part 0) gives the second half, as the default fill's
    // second cell of a DP input does.
    c.caption = in.dpParts[part + 1].dpPartNumber;
    c.sub = part + 1;
  } else {
    // Bit 7 makes CellCaptionText add "-4K": input number 4 of a 4K input is stored as 0x84 and
    // shown as "5-4K".
    c.caption = in.inputNumber | (in.IPBOARDTYPE == kInputType4K ? 0x80u : 0u);
    c.sub = 0;
  }
  return c;
}

// ---------------------------------------------------------------------------
// Labels

bool IsLabelChar(char16_t c) { return (c >= 32 && c <= 90) || (c >= 97 && c <= 122); }

QString NormalizeLabelText(const QString& text) {
  QString out;
  for (QChar ch : text) {
    // The limit counts kept characters, so dropped ones use up no room. "a_b" becomes "AB", since
    // the underscore (95) lies outside the alphabet.
    if (out.size() >= kLabelMaxChars) break;
    const char16_t c = ch.unicode();
    if (!IsLabelChar(c)) continue;
    out.append(c >= 'a' && c <= 'z' ? QChar(static_cast<char16_t>(c - 32)) : ch);
  }
  return out;
}

QString RemoveChar(const QString& text, QChar c) {
  QString out = text;
  out.remove(c);
  return out;
}

void LabelSize(int cx, int cy, int canvasWidth, std::uint32_t& w, std::uint32_t& h, LabelWidth width) {
  // A canvas without width is treated as one pixel wide to avoid dividing by zero.
  const float wc = canvasWidth > 0 ? static_cast<float>(canvasWidth) : 1.0f;
  // Eight pixels of padding are added before scaling: cx = 92 on a canvas 960 wide gives 100 *
  // 1920 / 960 = 200. The height below is taken over unscaled.
  const float fw = static_cast<float>(cx + 8) * 1920.0f / wc;
  // Converting a negative float to an unsigned integer is undefined, so such values become 0
  // first.
  w = fw > 0 ? static_cast<std::uint32_t>(fw) : 0;
  h = cy > 0 ? static_cast<std::uint32_t>(cy) : 0;
  if (width == LabelWidth::AtLeast64) w = std::max<std::uint32_t>(w, 64);
  h = std::max<std::uint32_t>(h, 64);
}

// ---------------------------------------------------------------------------
// Machine exchange

std::optional<int> CaptionFor(const MachineState& s, std::uint8_t slot, std::uint8_t port, int sub) {
  for (const InputRecord& in : s.inputs) {
    if (in.IPBOARDSLOT != slot || in.IPBOARDINDEX != port) continue;
    switch (in.IPBOARDTYPE) {
      case kInputTypeDisplayPort: return in.inputNumber + sub;
      // A whole 4K input carries bit 7, while quarters count on from the input number: number 8
      // gives 8 for sub 1 and 11 for sub 4.
      case kInputType4K: return sub == 0 ? (in.inputNumber | 0x80) : in.inputNumber - 1 + sub;
      default: return in.inputNumber;
    }
  }
  return std::nullopt;
}

void WriteLayoutToState(const Layout& l, MachineState& s) {
  // The fifth bus record takes layout slot 4, the first input window, with kind 1 and shown
  // regardless of its on flag. The same window is written again as input record 0, where the flag
  // does count.
  for (int i = 0; i < 5; ++i) {
    const Window& w = l[static_cast<std::size_t>(i)];
    MvBusWindow& r = s.mvBusWindows[i];
    r.mvShown = i < 4 ? (w.on ? 1 : 0) : 1;
    r.mvKind = i < 4 ? 0 : 1;
    r.mvX = w.hs;
    r.mvY = w.vs;
    r.mvWidth = w.hact;
    r.mvHeight = w.vact;
  }
  for (int k = 0; k < kInputWindows; ++k) {
    const Window& w = l[static_cast<std::size_t>(4 + k)];
    MvInputWindow& r = s.mvInputWindows[k];
    r.mvShown = w.on ? 1 : 0;
    r.mvX = static_cast<std::uint16_t>(w.hs);
    r.mvY = static_cast<std::uint16_t>(w.vs);
    r.mvWidth = static_cast<std::uint16_t>(w.hact);
    r.mvHeight = static_cast<std::uint16_t>(w.vact);
  }
}

int ReadLayoutFromState(const MachineState& s, Layout& l) {
  // Bus record 4 is not read back; slot 4 comes from input record 0 below.
  for (int i = 0; i < kBusWindows; ++i) {
    const MvBusWindow& r = s.mvBusWindows[i];
    l[static_cast<std::size_t>(i)] = Window{r.mvX, r.mvY, r.mvWidth, r.mvHeight, r.mvShown != 0};
  }
  int shown = 0;
  for (int k = 0; k < kInputWindows; ++k) {
    const MvInputWindow& r = s.mvInputWindows[k];
    l[static_cast<std::size_t>(4 + k)] = Window{r.mvX, r.mvY, r.mvWidth, r.mvHeight, r.mvShown != 0};
    if (r.mvShown) ++shown;
  }
  return shown;
}

void SetInputWindowSources(MachineState& s, const std::array<std::uint32_t, kInputWindows>& keys,
                           const std::array<std::int32_t, kInputWindows>& subs, std::array<int, kInputWindows>& captions) {
  for (int k = 0; k < kInputWindows; ++k) {
    const std::uint32_t key = keys[static_cast<std::size_t>(k)];
    const int sub = subs[static_cast<std::size_t>(k)];
    MvInputWindow& r = s.mvInputWindows[k];
    r.mvInput = static_cast<std::uint8_t>(key & 0xFF);
    // The sub-index goes into the high four bits and the port into the low ones: sub 2 and port 3
    // give 0x23. This leaves room for ports 0 to 15.
    r.mvPage = static_cast<std::uint8_t>(((sub & 0x0F) << 4) | ((key >> 8) & 0xFF));
    // When no input has this slot and port, the caption keeps the value the caller passed in.
    if (auto c = CaptionFor(s, static_cast<std::uint8_t>(key & 0xFF), static_cast<std::uint8_t>((key >> 8) & 0xFF), sub))
      captions[static_cast<std::size_t>(k)] = *c;
  }
}

void RebuildInputWindowSources(MachineState& s, std::array<int, kInputWindows>& captions) {
  int k = 0;
  // k is the next free window, shared by all calls; parts beyond the tenth window are dropped.
  // With fewer than ten parts, the remaining records and captions stay as they were.
  auto fill = [&](const InputRecord& in, int sub, int caption) {
    if (k >= kInputWindows) return;
    MvInputWindow& r = s.mvInputWindows[k];
    r.mvInput = in.IPBOARDSLOT;
    r.mvPage = static_cast<std::uint8_t>(((sub & 0x0F) << 4) | (in.IPBOARDINDEX & 0x0F));
    captions[static_cast<std::size_t>(k)] = caption;
    ++k;
  };
  for (int i = 0; i < MachineState::kInputs && k < kInputWindows; ++i) {
    const InputRecord& in = s.inputs[i];
    // Absent inputs use no window, so the sources are packed without gaps: a 4K input followed by
    // a DisplayPort one takes windows 0 to 3 and then 4 and 5.
    if (!in.IsPresent()) continue;
    if (in.IPBOARDTYPE == kInputType4K) {
      for (int q = 0; q < 4; ++q) fill(in, q + 1, in.inputNumber + q);
    } else if (in.IPBOARDTYPE == kInputTypeDisplayPort) {
      fill(in, 0, in.inputNumber);
      fill(in, 1, in.inputNumber + 1);
    } else {
      fill(in, 0, in.inputNumber);
    }
  }
}

// ---------------------------------------------------------------------------
// User layouts

QString UserLayoutPath(int n) {
  if (n < 0 || n > 2) return {};
  // File names are joined without a separator, so the folder functions have to return paths that
  // end in one.
  if (n < 2) return GetModuleFolder() + QStringLiteral("PVWUSER%1.ini").arg(n + 1);
  // User layout 3 belongs to the current project: without one it has no file.
  QString folder = GetPathFolder(GetProjectFilePath());
  if (folder.isEmpty()) return {};
  if (QDir::isRelativePath(folder)) folder = GetModuleFolder() + folder;
  return folder + QStringLiteral("PVWUSER3.ini");
}

void SaveUserLayoutFile(const QString& path, const Layout& l) {
  // UserLayoutPath returns an empty path when user layout 3 has no project; saving then does
  // nothing.
  if (path.isEmpty()) return;
  for (int i = 0; i < kWindows; ++i) {
    const Window& w = l[static_cast<std::size_t>(i)];
    // One section per window, with the same section and key names that LoadUserLayoutFile reads.
    // Renaming one here without the other breaks the round trip.
    const QString section = FormatIndexedKey(QStringLiteral("PREVIEWNODESTR"), i);
    IniWrite(path, section, QStringLiteral("PREVIEWHS"), FormatInt(w.hs));
    IniWrite(path, section, QStringLiteral("PREVIEWVS"), FormatInt(w.vs));
    IniWrite(path, section, QStringLiteral("PREVIEWHACT"), FormatInt(w.hact));
    IniWrite(path, section, QStringLiteral("PREVIEWVACT"), FormatInt(w.vact));
    IniWrite(path, section, QStringLiteral("PREVIEWONOFF"), FormatInt(w.on ? 1 : 0));
  }
}

namespace {
// Leading blanks, an optional sign and decimal digits; anything else ends the number.
std::int32_t ToInt(const QString& text) {
  int i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t v = 0;
  // Limiting after each digit keeps the 64-bit product from overflowing however long the text is:
  // "99999999999" gives 2147483647. Text without digits gives 0.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = std::min<std::int64_t>(v * 10 + (text[i].unicode() - u'0'), 0x7FFFFFFF);
  return static_cast<std::int32_t>(negative ? -v : v);
}
}  // namespace

bool LoadUserLayoutFile(const QString& path, Layout& l) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  // Once the file exists all fourteen windows are overwritten, and a value that does not start
  // with a number reads as 0, which for the on flag means off.
  for (int i = 0; i < kWindows; ++i) {
    const QString section = FormatIndexedKey(QStringLiteral("PREVIEWNODESTR"), i);
    Window& w = l[static_cast<std::size_t>(i)];
    w.hs = ToInt(IniRead(path, section, QStringLiteral("PREVIEWHS")));
    w.vs = ToInt(IniRead(path, section, QStringLiteral("PREVIEWVS")));
    w.hact = ToInt(IniRead(path, section, QStringLiteral("PREVIEWHACT")));
    w.vact = ToInt(IniRead(path, section, QStringLiteral("PREVIEWVACT")));
    w.on = ToInt(IniRead(path, section, QStringLiteral("PREVIEWONOFF"))) != 0;
  }
  return true;
}

}  // namespace zeb::outputs
