/*
 * Sets ZEB_PROGRAM_DIR before it constructs the context, so code that runs in the constructor
 * already finds the temporary folder. A derived fixture that overrides SetUp must call this one
 * before it touches ctx, and its TearDown must finish with ctx before calling the one here. The
 * variable belongs to the whole process, so tests sharing a process cannot run in parallel.
 */
#pragma once
// A fresh system context per test with the program folder in a temporary
// directory, and small builders for machines and inputs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/state/machine_list.h"
#include "core/system_context.h"

class MachineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    setenv("ZEB_PROGRAM_DIR", dir_.path().toLocal8Bit().constData(), 1);
    ctx = std::make_unique<CSystemContext>();
  }
  void TearDown() override {
    // The context goes while the variable is still set; the folder itself lasts until the fixture
    // is destroyed.
    ctx.reset();
    unsetenv("ZEB_PROGRAM_DIR");
  }

  QString Folder() const { return dir_.path() + u'/'; }

  void WriteFile(const QString& name, const QByteArray& text) {
    QFile file(Folder() + name);
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  // Adds a machine built from the default state and sorts the list.
  MachineRecord& AddMachine(const char* ip, int number = 0, bool current = false, bool online = false) {
    MachineRecord record;
    record.state = ctx->defaultState;
    std::strncpy(record.ipText, ip, sizeof record.ipText - 1);
    // The number's low byte ends the address: 0x21 gives 001a2b3c4d21.
    const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, uint8_t(number)};
    std::memcpy(record.mac, mac, 6);
    record.number = number;
    record.current = current ? 1 : 0;
    record.online = online ? 1 : 0;
    record.watchdogTimerId = 3005u + uint32_t(number);
    record.displayName = QStringLiteral("K5-%1").arg(number + 1);
    ctx->machines.push_back(record);
    SortMachineList(ctx->machines);
    // Sorting may have moved the new record, so it is looked up by number. Numbers should be
    // unique, as the first match is returned, and a reference should not be kept across another
    // AddMachine.
    for (MachineRecord& r : ctx->machines)
      if (r.number == number) return r;
    return ctx->machines.front();
  }

  std::unique_ptr<CSystemContext> ctx;

 public:
  static void SetInput(MachineState& s, int pos, uint8_t slot, uint8_t index, uint8_t type, uint16_t width = 0,
                       uint16_t height = 0, uint8_t connector = 0) {
    // pos is not checked against the size of inputs.
    InputRecord& in = s.inputs[pos];
    in.IPBOARDSLOT = slot;
    in.IPBOARDINDEX = index;
    in.IPBOARDTYPE = type;
    in.IPBOARD4KPort = connector;
    in.IPBOARDCAPHACTSTD = width;
    in.IPBOARDCAPVACTSTD = height;
  }

 private:
  QTemporaryDir dir_;
};
