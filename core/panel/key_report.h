#pragma once
// One key report of a hardware keyboard while it is being handled. A report
// is handled whole, key by key in bit order; a TAKE or CUT in it acts on the
// panel-ready flag as the report found it, whatever the keys before it in the
// same report did to the flag (a preset load clears it while its sections go
// out), and a report takes at most once.
namespace zeb {

class KeyReportScope {
 public:
  explicit KeyReportScope(bool readyAtArrival);
  ~KeyReportScope();
  KeyReportScope(const KeyReportScope&) = delete;
  KeyReportScope& operator=(const KeyReportScope&) = delete;

  // The report being handled, or null.
  static KeyReportScope* Current();

  bool readyAtArrival;
  bool took = false;

 private:
  KeyReportScope* outer_;
};

// Whether a TAKE or CUT may go out now: during a report, the flag as the
// report found it (and no TAKE yet in the report); otherwise panelReady.
bool PanelReadyForTake(bool take);

}  // namespace zeb
