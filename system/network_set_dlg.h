#pragma once
// The PC network settings page (dialog 325), a child of the factory menu: the
// IPv4 address, mask and gateway of the PC's first two interfaces, captioned
// with their NetworkManager connection names. Apply changes only the
// interfaces shown (platform/network_config.h), waits for the result and
// reboots the PC only when the change succeeded.
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/mbase_dialog.h"
#include "ui/page_host.h"

class QLabel;
namespace zeb {
class CommandSequence;

// Reboot of the PC through the system-actions layer; the program installs it.
// Unset: no reboot (and a log line).
void SetSystemRebootHook(std::function<bool()> hook);
// Calls it; false when none is installed or the reboot was refused.
bool RebootProgramPc();

// Four decimal numbers 0..255 of one to three digits, separated by single dots, nothing else.
bool IsStrictIpv4(const QString& text);
}  // namespace zeb

inline constexpr unsigned IDT_NETWORK_APPLIED = 4656;
inline constexpr int IDC_NET_GROUP1 = 1370, IDC_NET_GROUP2 = 1371;
inline constexpr int IDC_NET_ADDR1 = 1256;  // .. 1261: address, mask, gateway of 1, then of 2
inline constexpr int IDC_NET_APPLY = 2304;

struct NetInterfaceEntry {
  QString device;        // interface name
  QString friendlyName;  // connection name, else the interface name
  QString connection;    // NetworkManager connection; empty when none
  QString address, mask, gateway;
};

class ZEB_NetworkSetDLg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 325;
  // How long an apply may take (the password prompt of pkexec included).
  static constexpr unsigned kApplyTimeoutMs = 180000;

  explicit ZEB_NetworkSetDLg(QWidget* parent);
  ~ZEB_NetworkSetDLg() override;
  // The registered page the panel belongs to; its owner shows the busy window.
  void SetPage(const zeb::PageClient* page) { m_page = page; }

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Reads the interfaces again (the connection names arrive a moment later).
  void ReloadAdapters();
  // Fills the page from a list (also the seam tests use).
  void SetEntries(std::vector<NetInterfaceEntry> entries);
  const std::vector<NetInterfaceEntry>& Entries() const { return m_entries; }
  void OnApply();
  void OnEditFinish(int key, int id);
  void OnTimer(unsigned id);
  bool Applying() const;

  CMyEdit& Edit(int i) { return m_edits[i]; }  // 0..5
  CSxGroupBox& Group(int i) { return m_groups[i]; }
  CGdipButton& ApplyButton() { return m_apply; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Layout();
  void Busy(const QString* text);
  void OnApplied(bool ok);

  std::array<CSxGroupBox, 2> m_groups;
  std::array<CMyEdit, 6> m_edits;
  std::array<QLabel*, 6> m_labels{};
  CGdipButton m_apply;
  std::vector<NetInterfaceEntry> m_entries;
  std::unique_ptr<zeb::CommandSequence> m_sequence;
  zeb::IdTimers m_timers;
  const zeb::PageClient* m_page = nullptr;
};
