#pragma once
// The device setup dialog: type, protocol, name, address and port of a new
// external device, checked against the active devices before it is handed to
// the media-server page (UM_ADD_DEVICE).
#include <QString>

#include "devices/protocol/device_table.h"
#include "ui/mbase_dialog.h"

class QComboBox;
class QLineEdit;
class QLabel;
class CGdipButton;

namespace zeb {

// What OK finds wrong with an address and a name: 0 when the device may be
// added, else the UI text to show (271 not an address, 293 the IP of an active
// device, 294 the name of one). Slots are checked in order, IP before name.
int CheckNewDevice(const DeviceTable& table, const QString& ip, const QString& name);

// Enter in the IP edit: a dot appended unless the text is a full address.
QString IpTextAfterEnter(const QString& text);

}  // namespace zeb

class ZEB_DeviceSetDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 334;
  static constexpr int kDefaultPort = 18813;
  explicit ZEB_DeviceSetDlg(QWidget* owner);

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void OnOk();
  void OnTypeChosen(int type);
  void OnProtocolChosen(int protocol);
  bool eventFilter(QObject* watched, QEvent* e) override;

  QComboBox* TypeList() const { return m_type; }
  QComboBox* ProtocolList() const { return m_protocol; }
  QLineEdit* IpEdit() const { return m_ip; }
  QLineEdit* NameEdit() const { return m_name; }
  QLineEdit* PortEdit() const { return m_port; }
  CGdipButton* OkButton() const { return m_ok; }
  QLabel* Label(int i) const { return i >= 0 && i < 7 ? m_labels[i] : nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ShowLocalFields(bool show);
  QWidget* m_owner;
  QComboBox* m_type = nullptr;
  QComboBox* m_protocol = nullptr;
  QComboBox* m_localIp = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_ip = nullptr;
  QLineEdit* m_port = nullptr;
  QLineEdit* m_localPort = nullptr;
  QLabel* m_labels[7] = {};
  CGdipButton* m_ok = nullptr;
  CGdipButton* m_cancel = nullptr;
};
