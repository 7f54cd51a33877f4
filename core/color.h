#pragma once
// Colours are kept as numbers 0x00BBGGRR (red in the low byte) and turned into
// QColor only here.
#include <QColor>
#include <cstdint>

namespace zeb {

using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int r, int g, int b) {
  return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
inline QColor ToQColor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline ColorRef FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }
// The colour as a style sheet writes it ("#rrggbb").
inline QString StyleSheetColor(ColorRef c) { return ToQColor(c).name(); }

// The dark theme's fixed colours.
namespace theme {
constexpr ColorRef kClient = 0x404040;
constexpr ColorRef kInnerPanel = 0x101010;
constexpr ColorRef kEditBack = 0x303030;
constexpr ColorRef kTitleBar = 0x484848;
constexpr ColorRef kTitleUnderline = 0x808080;
// Greyed and fixed texts, thin rules and dividers.
constexpr ColorRef kMidGrey = 0x808080;
// Dark text, as on an orange box or a grey card.
constexpr ColorRef kDarkText = 0x101010;
// Outlines of cards and boxes, and the rules above and below a tile.
constexpr ColorRef kOutline = 0xACACAC;
constexpr ColorRef kLightText = 0xEBEBEB;
constexpr ColorRef kOrange = 0x009CEF;
constexpr ColorRef kGreen = 0x009C64;
}  // namespace theme

}  // namespace zeb
