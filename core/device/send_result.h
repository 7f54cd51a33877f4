#pragma once
// What became of a command or section handed to the senders of the system
// context. Callers may ignore it; tests and the log see it (every refusal
// leaves one zeb.device line naming its reason).
#include <cstdint>

enum class SendResult : std::uint8_t {
  Sent,          // handed to the link, which took it
  NotConnected,  // the code needs a connected machine and none is
  NoMachine,     // the command needs the current machine and there is none
  BadIndex,      // an index in the caller's bytes is out of range
  LinkFailure,   // the link refused the frame or could not send it
};

// "sent", "not connected", "no machine", "bad index", "link failure".
const char* SendResultText(SendResult result);
