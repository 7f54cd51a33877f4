#include "sim/simulator.h"

namespace zeb::sim {
struct Simulator::Impl {};
bool ParseMachineArg(const std::string&, MachineConfig*, std::string* error) {
  if (error) *error = "not yet";
  return false;
}
Simulator::Simulator(Config) : impl_(std::make_unique<Impl>()) {}
Simulator::~Simulator() = default;
bool Simulator::Start(std::string* error) { return false; }
void Simulator::Stop() {}
std::string Simulator::Control(const std::string&) { return "error: not yet"; }
}  // namespace zeb::sim
