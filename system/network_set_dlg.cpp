/*
 * Shows the address, mask and gateway of the first two usable network adapters and applies edits
 * through NetworkManager connections. ReloadAdapters fills the fields from the system, then a
 * query supplies the connection names that OnApply needs for its commands. OnApply checks the
 * shown adapters before a single command starts, then runs the commands as one sequence guarded by
 * a timer. The sequence's result and the time-out both end in OnApplied, where killing the timer
 * decides which of them counts. The file also holds the reboot hook and the strict IPv4 check.
 */
#include "system/network_set_dlg.h"

#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QResizeEvent>

#include "core/device/local_adapters.h"
#include "core/log.h"
#include "core/text/ui_texts.h"
#include "platform/network_config.h"
#include "ui/kitctl_messages.h"
#include "ui/light_label.h"
#include "ui/message_dlg.h"
#include "ui/messages_ids.h"

namespace zeb {
namespace {
// The hook is a local static, so it is constructed on first use and can be set from other start-up
// code in whatever order that runs.
std::function<bool()>& RebootHook() {
  static std::function<bool()> hook;
  return hook;
}
}  // namespace

void SetSystemRebootHook(std::function<bool()> hook) { RebootHook() = std::move(hook); }

bool RebootProgramPc() {
  if (!RebootHook()) {
    qCWarning(lcUi) << "reboot asked for, but no system-actions layer is installed";
    return false;
  }
  return RebootHook()();
}

bool IsStrictIpv4(const QString& text) {
  const QStringList parts = text.split(u'.');
  if (parts.size() != 4) return false;
  for (const QString& p : parts) {
    if (p.isEmpty() || p.size() > 3) return false;
    for (QChar c : p)
      if (c < u'0' || c > u'9') return false;
    if (p.toInt() > 255) return false;
  }
  return true;
}

}  // namespace zeb

ZEB_NetworkSetDLg::ZEB_NetworkSetDLg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 158, false, 0, true),
      m_timers(this, [this](unsigned id) { OnTimer(id); }) {}

ZEB_NetworkSetDLg::~ZEB_NetworkSetDLg() {
  // A connection query still running reports nothing to a page being destroyed.
  for (QProcess* p : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
    // Deleting a running QProcess kills it and can emit its signals, so they are disconnected
    // first.
    p->disconnect();
    delete p;
  }
}

bool ZEB_NetworkSetDLg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  // Makes the dialog a plain child widget inside its parent instead of a pop-up window.
  setWindowFlags(Qt::Widget);
  CreateTitleButtons();
  m_apply.Create(g_uiTexts[145], zeb::Rect{10, 10, 25, 25}, this, IDC_NET_APPLY);
  m_apply.LoadNormalImage(171);
  m_apply.SetTextColor(zeb::theme::kOrange);
  connect(&m_apply, &QAbstractButton::clicked, this, [this] { OnApply(); });
  static const char* const kCaptions[2] = {"IpAddr1 Setting", "IpAddr2 Setting"};
  static const char* const kRows[3] = {"IpAddr:", "Mask:", "Gateway:"};
  for (int g = 0; g < 2; ++g) {
    m_groups[g].setParent(this);
    m_groups[g].SetCaption(QString::fromLatin1(kCaptions[g]), false);
    zeb::SetKitCtrlId(&m_groups[g], IDC_NET_GROUP1 + g);
    StyleGroupBox(&m_groups[g], 2);
    m_groups[g].show();
  }
  for (int i = 0; i < 6; ++i) {
    m_labels[i] = new QLabel(QString::fromLatin1(kRows[i % 3]), this);
    zeb::MakeLightLabel(m_labels[i]);
    m_edits[i].setParent(this);
    m_edits[i].setMaxLength(15);
    zeb::SetKitCtrlId(&m_edits[i], IDC_NET_ADDR1 + i);
    m_edits[i].show();
  }
  ReloadAdapters();
  ApplyChildFont();
  Layout();
  return true;
}

// Each showing reads the adapters again, which replaces edits that were typed but not applied.
void ZEB_NetworkSetDLg::ShowPanel(bool show) {
  MBaseDialog::ShowPanel(show);
  if (show) ReloadAdapters();
}

void ZEB_NetworkSetDLg::ApplyLanguage() { m_apply.SetCaption(g_uiTexts[145]); }

void ZEB_NetworkSetDLg::ReloadAdapters() {
  std::vector<LocalAdapter> adapters;
  ListLocalAdapters(adapters);
  std::vector<NetInterfaceEntry> entries;
  for (const LocalAdapter& a : adapters) {
    if (a.name == "lo" || a.address.rfind("127.", 0) == 0 || a.address.rfind('0', 0) == 0) continue;
    NetInterfaceEntry e;
    e.device = QString::fromStdString(a.name);
    e.friendlyName = e.device;
    e.address = QString::fromStdString(a.address);
    e.mask = QString::fromStdString(a.mask);
    e.gateway = QString::fromStdString(a.gateway);
    entries.push_back(e);
  }
  SetEntries(entries);
  // The names may arrive later, so entries are matched by device name and not by position. Until
  // then connection is empty, and OnApply refuses a changed adapter.
  zeb::QueryDeviceConnections(this, [this](std::map<QString, QString> names) {
    for (auto& e : m_entries) {
      auto it = names.find(e.device);
      if (it == names.end()) continue;
      e.connection = it->second;
      e.friendlyName = it->second;
    }
    for (std::size_t i = 0; i < m_entries.size() && i < 2; ++i) m_groups[i].SetCaption(m_entries[i].friendlyName, true);
  });
}

void ZEB_NetworkSetDLg::SetEntries(std::vector<NetInterfaceEntry> entries) {
  m_entries = std::move(entries);
  for (std::size_t i = 0; i < m_entries.size() && i < 2; ++i) {
    m_groups[i].SetCaption(m_entries[i].friendlyName, false);
    m_edits[i * 3 + 0].setText(m_entries[i].address);
    m_edits[i * 3 + 1].setText(m_entries[i].mask);
    m_edits[i * 3 + 2].setText(m_entries[i].gateway);
  }
  update();
}

bool ZEB_NetworkSetDLg::Applying() const { return m_sequence && m_sequence->Running(); }

void ZEB_NetworkSetDLg::Busy(const QString* text) {
  if (m_page) zeb::SendMessage(m_page->Owner(), UM_BUSY, text ? 1 : 0, reinterpret_cast<zeb::LPARAM>(text));
}

void ZEB_NetworkSetDLg::OnApply() {
  if (Applying()) return;
  const std::size_t shown = std::min<std::size_t>(m_entries.size(), 2);
  std::vector<QStringList> commands;
  for (std::size_t i = 0; i < shown; ++i) {
    const QString address = m_edits[i * 3].text(), mask = m_edits[i * 3 + 1].text(),
                  gateway = m_edits[i * 3 + 2].text();
    for (const QString& field : {address, mask, gateway}) {
      if (!field.isEmpty() && !zeb::IsStrictIpv4(field)) {
        qCInfo(lcUi) << "network settings: a field is not an IPv4 address; nothing applied";
        ShowMessage(g_uiTexts[10], nullptr, 0);
        return;
      }
    }
    const int prefix = zeb::MaskPrefix(mask);
    if (!address.isEmpty() && prefix < 0) {
      qCInfo(lcUi) << "network settings: the mask is missing or not contiguous; nothing applied";
      ShowMessage(g_uiTexts[10], nullptr, 0);
      return;
    }
    const NetInterfaceEntry& e = m_entries[i];
    if (address == e.address && mask == e.mask && gateway == e.gateway) continue;  // unchanged: left alone
    if (e.connection.isEmpty()) {
      qCWarning(lcUi) << "network settings: interface" << e.device << "has no NetworkManager connection";
      ShowMessage(g_uiTexts[300], nullptr, 0);
      return;
    }
    zeb::NetworkChange change{e.connection, address, prefix < 0 ? 0 : prefix, gateway};
    for (auto& cmd : zeb::NetworkChangeCommands(change)) commands.push_back(cmd);
  }
  if (commands.empty()) {
    qCInfo(lcUi) << "network settings: nothing changed";
    return;
  }
  Busy(&g_uiTexts[200]);
  // The timer is set before the sequence starts because OnApplied takes a result only while this
  // timer exists.
  m_timers.Set(IDT_NETWORK_APPLIED, kApplyTimeoutMs);
  m_sequence = std::make_unique<zeb::CommandSequence>(std::move(commands), [this](bool ok) {
    // The result is queued because OnApplied destroys m_sequence, which must not happen inside the
    // sequence's own callback.
    QMetaObject::invokeMethod(this, [this, ok] { OnApplied(ok); }, Qt::QueuedConnection);
  });
  m_sequence->Start();
}

void ZEB_NetworkSetDLg::OnTimer(unsigned id) {
  if (id != IDT_NETWORK_APPLIED) return;
  qCWarning(lcUi) << "network settings: the change did not finish in time";
  m_sequence.reset();  // stops the running command
  OnApplied(false);
}

void ZEB_NetworkSetDLg::OnApplied(bool ok) {
  if (!m_timers.Kill(IDT_NETWORK_APPLIED)) return;  // already ended (time-out, then a late result)
  m_sequence.reset();
  // The busy window goes before a message box opens. After success, closing the box with OK asks
  // for the reboot; in either case the fields are then read again, so they show what the system
  // really has.
  Busy(nullptr);
  if (ok) {
    if (ShowMessage(g_uiTexts[201], nullptr, 0) == 1) {
      if (!zeb::RebootProgramPc()) qCWarning(lcUi) << "network settings: no reboot";
    }
  } else {
    ShowMessage(g_uiTexts[300], nullptr, 0);
  }
  ReloadAdapters();
}

// Enter (13) ends a number while typing: "192" becomes "192.", ready for the next part. A text
// that already has four parts gets no further dot.
void ZEB_NetworkSetDLg::OnEditFinish(int key, int id) {
  if (key != 13 || id < IDC_NET_ADDR1 || id > IDC_NET_ADDR1 + 5) return;
  CMyEdit& e = m_edits[id - IDC_NET_ADDR1];
  if (e.text().split(u'.').size() < 4) e.setText(e.text() + u'.');
  e.setCursorPosition(int(e.text().size()));
}

zeb::LRESULT ZEB_NetworkSetDLg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_EDIT_FINISH) {
    OnEditFinish(int(wParam), int(lParam));
    return 0;
  }
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

void ZEB_NetworkSetDLg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  Layout();
}

// Resize events can come before OnInitDialog has made the labels, hence the first test. For 800 by
// 600, h is 560: the groups span y 40 to 240 and 280 to 480, rows are 40 high and 60 apart
// starting at 75, and the apply button starts at y 500 under the edit column.
void ZEB_NetworkSetDLg::Layout() {
  if (!m_labels[0]) return;
  const int left = 4, top = 36, right = width() - 4, bottom = height() - 4;
  const int h = bottom - top;
  zeb::Rect g{left + 4, top + 4, right - 4, top + h * 2 / 5 - 20};
  zeb::Rect last{};
  for (int grp = 0; grp < 2; ++grp) {
    if (grp == 1) {
      const int gh = g.bottom - g.top;
      g.top = top + h * 2 / 5 + 20;
      g.bottom = g.top + gh;
    }
    m_groups[grp].setGeometry(g.left, g.top, g.right - g.left, g.bottom - g.top);
    const int lw = (g.right - g.left) / 4, lh = std::max(20, (g.bottom - g.top) / 5);
    int y = g.top + (g.bottom - g.top) / 4 + 5 - lh / 2;
    for (int row = 0; row < 3; ++row) {
      const int i = grp * 3 + row;
      m_labels[i]->setGeometry(g.left + 5, y, lw, lh);
      m_edits[i].setGeometry(g.left + 5 + lw + 10, y, lw * 2, lh);
      // Labels and edits are siblings of the group boxes, not their children, so they are raised
      // to keep the boxes from covering them.
      m_labels[i]->raise();
      m_edits[i].raise();
      last = zeb::Rect{g.left + 5 + lw + 10, y, g.left + 5 + lw + 10 + lw * 2, y + lh};
      y += lh + 20;
    }
  }
  const int lh = last.bottom - last.top;
  m_apply.setGeometry(last.left, g.bottom + 20, last.right - last.left, lh * 2);
}

void ZEB_NetworkSetDLg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[199], 1);
  FillBackground(&p, true);
}
