#pragma once
// The 24 tool buttons shared by both layer pages: caption (UI text entry, -1 for
// none) and picture (PNG resource), in tool order.
#include <QString>

#include "core/text/ui_texts.h"
#include "layerpages/layer_page_ids.h"

namespace zeb::layerpages {

struct ToolSpec {
  int text;
  unsigned png;
};
inline constexpr ToolSpec kTools[kToolCount] = {
    {32, 212}, {33, 212}, {35, 212}, {36, 212}, {-1, 235}, {-1, 236}, {-1, 238}, {-1, 240},
    {-1, 241}, {-1, 237}, {-1, 239}, {-1, 243}, {-1, 242}, {-1, 234}, {27, 212}, {37, 231},
    {37, 230}, {37, 232}, {37, 233}, {-1, 263}, {-1, 264}, {-1, 297}, {-1, 299}, {38, 170}};

inline QString ToolCaption(int n) {
  const int t = kTools[n].text;
  return t < 0 ? QString() : g_uiTexts[t];
}

}  // namespace zeb::layerpages
