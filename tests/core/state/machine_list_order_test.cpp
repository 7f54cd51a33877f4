// The machine list keeps its order by placing handles: records stay where they
// were made, a renamed machine is placed again at the next addition, and the
// list stops at 1,024 machines with a log line for each answer beyond.
#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/core/machine_fixture.h"

namespace machine_list_order_test {

using MachineOrder = MachineFixture;

std::vector<std::uint8_t> Mac(int n) {
  return {2, 0, 0, static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

std::vector<std::string> Texts(const MachineList& list) {
  std::vector<std::string> out;
  for (const MachineRecord& m : list) out.emplace_back(m.ipText);
  return out;
}

TEST_F(MachineOrder, RecordsStayWhereTheyWereMadeAndTheListSortsByText) {
  // Octets in an order that makes every new machine land somewhere else.
  const int octets[] = {50, 7, 200, 10, 9, 100, 1, 99, 23, 230, 5, 77};
  std::map<std::string, const MachineRecord*> made;
  int n = 0;
  for (int octet : octets) {
    const std::string ip = "10.0.0." + std::to_string(octet);
    ctx->OnMachineFound(ip.c_str(), Mac(++n).data(), nullptr);
    for (const MachineRecord& m : ctx->machines)
      if (ip == m.ipText) made[ip] = &m;
  }
  for (const MachineRecord& m : ctx->machines) EXPECT_EQ(made[m.ipText], &m) << m.ipText << " moved";
  // Byte order of the texts (".10" before ".9"), written out by hand.
  EXPECT_EQ(Texts(ctx->machines),
            (std::vector<std::string>{"10.0.0.1", "10.0.0.10", "10.0.0.100", "10.0.0.200", "10.0.0.23", "10.0.0.230",
                                      "10.0.0.5", "10.0.0.50", "10.0.0.7", "10.0.0.77", "10.0.0.9", "10.0.0.99"}));
  EXPECT_EQ(ctx->machines[0].number, 6) << "numbers keep the order of discovery";
}

TEST_F(MachineOrder, ARenamedMachineIsPlacedAgainAtTheNextAddition) {
  ctx->OnMachineFound("10.0.0.3", Mac(1).data(), nullptr);
  ctx->OnMachineFound("10.0.0.5", Mac(2).data(), nullptr);
  ctx->OnMachineFound("10.0.0.8", Mac(3).data(), nullptr);
  ctx->OnMachineFound("10.0.0.6", Mac(1).data(), nullptr);  // machine 1 answers from a new address
  EXPECT_EQ(Texts(ctx->machines), (std::vector<std::string>{"10.0.0.6", "10.0.0.5", "10.0.0.8"})) << "not yet";
  ctx->OnMachineFound("10.0.0.4", Mac(4).data(), nullptr);
  EXPECT_EQ(Texts(ctx->machines), (std::vector<std::string>{"10.0.0.4", "10.0.0.5", "10.0.0.6", "10.0.0.8"}));
}

std::vector<QString> g_lines;
void Capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (QByteArray(context.category) == "zeb.state") g_lines.push_back(text);
}

TEST_F(MachineOrder, TheListStopsAt1024MachinesAndLogsEachAnswerBeyond) {
  QLoggingCategory::setFilterRules(QStringLiteral("zeb.state.info=true"));
  g_lines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(Capture);
  for (int i = 0; i < 1030; ++i) {
    const std::string ip = "10." + std::to_string(i / 250) + ".0." + std::to_string(i % 250 + 1);
    ctx->OnMachineFound(ip.c_str(), Mac(i + 1).data(), nullptr);
  }
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  EXPECT_EQ(ctx->machines.size(), 1024u);
  ASSERT_EQ(g_lines.size(), 6u);
  EXPECT_TRUE(g_lines[0].contains(QStringLiteral("10.4.0.25"))) << g_lines[0].toStdString();
  // A machine already listed still answers.
  ctx->machines[3].online = 0;
  const std::string known = ctx->machines[3].ipText;
  std::vector<std::uint8_t> mac(ctx->machines[3].mac, ctx->machines[3].mac + 6);
  ctx->OnMachineFound(known.c_str(), mac.data(), nullptr);
  EXPECT_EQ(ctx->machines[3].online, 1);
  EXPECT_TRUE(std::is_sorted(ctx->machines.begin(), ctx->machines.end(), CompareMachineIp));
}

}  // namespace machine_list_order_test
