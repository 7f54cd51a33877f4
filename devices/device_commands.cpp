// Storing and sending a device command's data.
#include "devices/device_commands.h"

#include "devices/protocol/media_frames.h"

namespace zeb {

// Brings editor text into its stored form, and on sending gives a TEXT command its line end and
// picks the framed or the raw path by device type.
QString StoredCommandData(const QString& editorText) {
  qsizetype n = editorText.size();
  while (n > 0 && (editorText[n - 1] == QLatin1Char('\r') || editorText[n - 1] == QLatin1Char('\n'))) --n;
  return editorText.left(n);
}

QString CommandTextToSend(const DeviceCommand& c) {
  // Stripped again before the line end is added, so "PLAY" stored with a CR LF still goes out with
  // one.
  const QString data = StoredCommandData(c.data);
  return c.dataType == DATA_TEXT ? data + QStringLiteral("\r\n") : data;
}

bool SendDeviceCommand(const DeviceRecord& device, const DeviceCommand& c) {
  if (!device.active) return false;
  const QString text = CommandTextToSend(c);
  if (device.type == DEVICE_MEDIA_SERVER) return SendFramedMessage(text, device.ip, c.dataType);
  return SendRawDeviceData(text, device.ip, c.dataType);
}

}  // namespace zeb
