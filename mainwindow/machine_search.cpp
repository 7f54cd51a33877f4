/*
 * Looks for machines through one local network adapter after another. Start() empties the machine
 * list and sends the search on the first adapter; each timer tick then moves on to the next, until
 * the adapters run out and End() stops the timer. OnMachineAnswered() ends the walk early and
 * records the adapter in use at that moment as the host's address.
 */
#include "mainwindow/machine_search.h"

#include <string>
#include <vector>

#include "core/device/command_codes.h"
#include "core/device/local_adapters.h"
#include "core/device/section_sender.h"
#include "core/system_context.h"
#include "link/link.h"

namespace zeb {

MachineSearch::MachineSearch(QObject* parent) : QObject(parent) {
  timer_.setInterval(kAdapterPeriodMs);
  connect(&timer_, &QTimer::timeout, this, [this] { NextAdapter(); });
}

QStringList MachineSearch::LocalAdapterList() {
  std::vector<std::string> addresses;
  ListLocalAddresses(addresses);
  QStringList list;
  for (const std::string& a : addresses)
    if (!a.empty() && a[0] != '0') list << QString::fromStdString(a);
  return list;
}

bool MachineSearch::SearchOnAdapter(const QString& adapter) {
  std::uint8_t octets[4];
  if (!ParseIpv4Octets(adapter, octets)) return false;
  const QByteArray narrow = adapter.toUtf8();
  if (narrow.size() > 15) return false;
  LinkBindAdapter(narrow.constData(), false);
  if (!LinkBindAdapter(narrow.constData(), true)) return false;
  std::uint8_t d[32] = {0xFF, octets[0], octets[1], octets[2], octets[3]};
  GetSystemContext().SendCommand(CMD_SEARCH, d);
  return true;
}

bool MachineSearch::Start() {
  CSystemContext& c = GetSystemContext();
  if (searching_ || c.inquiryRunning) return false;
  timer_.stop();
  if (c.panelLocked) c.SetPanelLocked(false);
  adapters_ = LocalAdapterList();
  // Without a usable adapter the search stops before the snapshots and the machine list are
  // dropped, so the old list stays.
  if (adapters_.isEmpty()) return false;
  c.FreeAllPresetSnapshots();
  c.machines.clear();
  position_ = 0;
  currentAdapter_ = adapters_.front();
  // The result is not looked at: an adapter that cannot be bound still takes up one timer period
  // before the next is tried.
  SearchOnAdapter(currentAdapter_);
  searching_ = true;
  timer_.start();
  return true;
}

void MachineSearch::NextAdapter() {
  if (++position_ >= adapters_.size()) {
    End();
    return;
  }
  currentAdapter_ = adapters_[position_];
  SearchOnAdapter(currentAdapter_);
}

void MachineSearch::End() {
  searching_ = false;
  timer_.stop();
}

void MachineSearch::OnMachineAnswered() {
  searching_ = false;
  timer_.stop();
  GetSystemContext().hostAdapterIp = currentAdapter_;
}

}  // namespace zeb
