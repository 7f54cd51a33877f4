#pragma once
// A command's data as stored and as sent. The data is stored without a
// trailing line end; sending adds exactly one CR LF to a TEXT command and
// nothing to HEX or DEC (whose line ends only separate bytes).
#include <QString>

#include "devices/protocol/device_table.h"

namespace zeb {

// The data to store for what the editor holds: every trailing CR and LF removed.
QString StoredCommandData(const QString& editorText);

// The text handed to the encoder when the command is sent.
QString CommandTextToSend(const DeviceCommand& c);

// Sends the command to the device: a frame to a media server, raw bytes to a
// custom device. False when nothing was sent (an inactive device, a data type
// the device cannot take).
bool SendDeviceCommand(const DeviceRecord& device, const DeviceCommand& c);

}  // namespace zeb
