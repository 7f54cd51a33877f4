/*
 * Walks the list of local adapters by timer: Start builds the list, empties the machine state and
 * searches the first adapter, and each timer tick moves on to the next. position_ and
 * currentAdapter_ hold the place in that walk, and searching_ keeps a second Start out. The walk
 * finishes either in End, when the list is used up, or in OnMachineAnswered, which keeps the
 * adapter in use at that moment; both stop the timer.
 */
#include "machines/machine_search.h"

#include <string>
#include <vector>

#include "core/device/command_codes.h"
#include "core/device/local_adapters.h"
#include "core/device/net_utils.h"
#include "core/device/section_sender.h"
#include "core/log.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/text_utils.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "machines/machine_ids.h"
#include "platform/messages.h"
#include "ui/messages_ids.h"

namespace zeb {

namespace {
MessageTarget* OwnerOf(QObject* search) { return dynamic_cast<MessageTarget*>(search->parent()); }
}  // namespace

MachineSearch::MachineSearch(QObject* parent) : QObject(parent) {
  timer_.setInterval(kAdapterPeriodMs);
  connect(&timer_, &QTimer::timeout, this, [this] { NextAdapter(); });
}

QStringList MachineSearch::LocalAdapterList() {
  QStringList addresses;
  if (const auto& seam = CurrentSeams().localAdapters) {
    addresses = seam();
  } else {
    std::vector<std::string> system;
    ListLocalAddresses(system);
    for (const std::string& a : system) addresses << QString::fromStdString(a);
  }
  QStringList list;
  // The empty test must come first, since a[0] needs at least one character.
  for (const QString& a : addresses)
    if (!a.isEmpty() && a[0] != QLatin1Char('0')) list << a;
  return list;
}

QStringList MachineSearch::FilterAdapters(const QStringList& adapters, const QString& machineIp) {
  if (machineIp.isEmpty() || adapters.isEmpty() || !IsIpv4Text(machineIp)) return adapters;
  QStringList m;
  SplitString(machineIp, QLatin1Char('.'), m);
  QStringList kept;
  for (const QString& a : adapters) {
    QStringList p;
    SplitString(a, QLatin1Char('.'), p);
    auto part = [](const QStringList& l, int i) { return i < l.size() ? l[i] : QString(); };
    const bool allDiffer = part(p, 0) != part(m, 0) && part(p, 1) != part(m, 1) && part(p, 2) != part(m, 2);
    if (allDiffer) {
      qCInfo(lcUi) << "adapter" << a << "left out of the search: no part in common with" << machineIp;
      continue;
    }
    kept << a;
  }
  return kept;
}

QStringList MachineSearch::BuildAdapterList() {
  return FilterAdapters(LocalAdapterList(), GetSystemContext().GetCurrentMachineIp());
}

bool MachineSearch::SearchOnAdapter(const QString& adapter) {
  std::uint8_t octets[4];
  if (!IsIpv4Text(adapter) || !ParseIpv4Octets(adapter, octets)) return false;
  const QByteArray narrow = adapter.toUtf8();
  // 15 characters is the longest dotted IPv4 text, as in 255.255.255.255.
  if (narrow.size() > 15) return false;
  LinkBindAdapter(narrow.constData(), false);
  if (!LinkBindAdapter(narrow.constData(), true)) {
    qCWarning(lcLink) << "search: the link could not bind to adapter" << adapter;
    return false;
  }
  std::uint8_t d[32];
  std::fill(std::begin(d), std::end(d), 0x55);
  d[0] = 0xFF;
  for (int i = 0; i < 4; ++i) d[1 + i] = octets[i];
  GetSystemContext().SendCommand(CMD_SEARCH, d);
  return true;
}

bool MachineSearch::Start() {
  CSystemContext& c = GetSystemContext();
  if (searching_ || c.inquiryRunning) return false;
  timer_.stop();
  emit SearchStarting();
  if (c.panelLocked) c.SetPanelLocked(false);
  // Taken before the machine list is cleared below, because the filter asks for the current
  // machine's address.
  adapters_ = BuildAdapterList();
  if (adapters_.isEmpty()) {
    qCInfo(lcUi) << "search: no local adapter with an IPv4 address";
    return false;
  }
  c.answered = 1;
  MessageTarget* owner = OwnerOf(this);
  zeb::SendMessage(owner, UM_BUSY, 1, reinterpret_cast<zeb::LPARAM>(&g_uiTexts[68]));
  c.PauseAllPreviews();
  zeb::SendMessage(owner, machines::UM_CLEAR_MACHINE_PAGES, 0, 0);
  c.FreeAllPresetSnapshots();
  c.machines.clear();
  emit CardsChanged();
  position_ = 0;
  currentAdapter_ = adapters_.front();
  if (!IsIpv4Text(currentAdapter_)) {
    // Nothing to search on: the busy window must not stay up.
    qCWarning(lcUi) << "search: first adapter" << currentAdapter_ << "is not an IPv4 text";
    HideBusy();
    return false;
  }
  // The result is not used: an adapter that cannot be bound still takes its period, and the timer
  // then moves on.
  SearchOnAdapter(currentAdapter_);
  searching_ = true;
  timer_.start();
  if (auto* o = parent()) zeb::PostMessage(o, machines::UM_MACHINE_OFFLINE, 0, 0);
  return true;
}

void MachineSearch::NextAdapter() {
  // With three adapters the ticks take position_ to 1, 2 and 3, and the third ends the search, so
  // the last adapter also gets its full period. The first test stops position_ from growing beyond
  // the list size.
  if (position_ >= adapters_.size() || ++position_ >= adapters_.size()) {
    End();
    return;
  }
  currentAdapter_ = adapters_[position_];
  SearchOnAdapter(currentAdapter_);
}

void MachineSearch::HideBusy() {
  if (auto* o = parent()) zeb::PostMessage(o, UM_BUSY, 0, 0);
}

void MachineSearch::End() {
  searching_ = false;
  HideBusy();
  timer_.stop();
  qCInfo(lcUi) << "search: no machine answered on" << adapters_.size() << "adapters";
  emit SearchEnded();
}

void MachineSearch::OnMachineAnswered() {
  searching_ = false;
  timer_.stop();
  // currentAdapter_ is not cleared when a search ends, so a later answer can still use it.
  if (!currentAdapter_.isEmpty()) GetSystemContext().hostAdapterIp = currentAdapter_;
  emit CardsChanged();
}

}  // namespace zeb
