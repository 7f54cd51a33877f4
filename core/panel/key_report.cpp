// The key report being handled and the panel-ready flag as it found it.
#include "core/panel/key_report.h"

#include "core/system_context.h"

namespace zeb {
namespace {
KeyReportScope* g_current = nullptr;  // UI thread only
}

KeyReportScope::KeyReportScope(bool ready) : readyAtArrival(ready), outer_(g_current) { g_current = this; }
KeyReportScope::~KeyReportScope() { g_current = outer_; }
KeyReportScope* KeyReportScope::Current() { return g_current; }

bool PanelReadyForTake(bool take) {
  KeyReportScope* r = KeyReportScope::Current();
  if (!r) return GetSystemContext().panelReady != 0;
  const bool ready = r->readyAtArrival && !r->took;
  if (take && ready) r->took = true;
  return ready;
}

}  // namespace zeb
