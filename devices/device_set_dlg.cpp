// The device setup dialog.
#include "devices/device_set_dlg.h"

#include <QComboBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <string>
#include <vector>

#include "core/color.h"
#include "core/device/local_adapters.h"
#include "core/device/net_utils.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "devices/device_ids.h"
#include "devices/protocol/device_file.h"
#include "devices/device_style.h"
#include "platform/messages.h"
#include "ui/message_dlg.h"
#include "ui/gdip_button.h"

namespace zeb {

// Gathers the settings of a new external device and hands them to the owner as one DeviceRecord.
// OnInitDialog has to run first, since it makes the controls that the other handlers use without a
// null check. Choosing a type or protocol adjusts the dependent fields, and OnOk reads them all,
// has CheckNewDevice compare address and name with the device table, then either reports the
// problem and stays open or sends UM_ADD_DEVICE and hides the panel.
int CheckNewDevice(const DeviceTable& table, const QString& ip, const QString& name) {
  if (!IsIpv4Text(ip)) return 271;
  const QByteArray narrow = ip.toLatin1();
  // The first slot that clashes decides: if slot 0 has the same name and slot 1 the same IP, the
  // result is 294, not 293.
  for (const DeviceRecord& r : table) {
    // An inactive slot does not block its old address or name from being used again.
    if (!r.active) continue;
    if (narrow == QByteArray(r.ip)) return 293;
    if (name == r.name) return 294;
  }
  return 0;
}

QString IpTextAfterEnter(const QString& text) { return IsIpv4Text(text) ? text : text + QLatin1Char('.'); }

}  // namespace zeb

// The owner is also kept in m_owner, as the receiver of the record that OnOk sends.
ZEB_DeviceSetDlg::ZEB_DeviceSetDlg(QWidget* owner)
    : MBaseDialog(IDD, owner, 0, 158, false, 0, true, false), m_owner(owner) {}

bool ZEB_DeviceSetDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  setStyleSheet(zeb::DeviceDialogStyle());
  const char* labels[] = {"Device:", "Protocol:", "Device Name:", "Device Ip Addr:", "Device Port:", "Local IpAddr:",
                          "Local Port:"};
  // Runs parallel to labels. The order is also that of the rows in resizeEvent, and
  // ShowLocalFields addresses entries 5 and 6 by index, so change them together.
  const int labelIds[] = {1407, 1379, 1385, 1380, 1381, 1274, 1382};
  for (int i = 0; i < 7; ++i) {
    m_labels[i] = new QLabel(QString::fromLatin1(labels[i]), this);
    m_labels[i]->setProperty(zeb::kControlIdProperty, labelIds[i]);
  }
  m_type = new QComboBox(this);
  // The item data, not the row, is what OnOk stores in the record; OnTypeChosen relies on Custom
  // being row 1.
  m_type->addItem(QStringLiteral("ZEB_SERVER"), 0);
  m_type->addItem(QStringLiteral("Custom"), 1);
  m_protocol = new QComboBox(this);
  m_protocol->addItem(QStringLiteral("TCP"), 0);
  m_protocol->addItem(QStringLiteral("UDP"), 1);
  // The list starts on ZEB_SERVER, for which OnTypeChosen also locks the protocol to TCP.
  m_protocol->setEnabled(false);
  m_localIp = new QComboBox(this);
  std::vector<std::string> local;
  ::ListLocalAddresses(local);
  for (const std::string& a : local)
    if (!a.empty() && a[0] != '0') m_localIp->addItem(QString::fromStdString(a));
  m_name = new QLineEdit(QStringLiteral("ZEB_SERVER"), this);
  m_name->setMaxLength(zeb::kDeviceNameLimit);
  m_ip = new QLineEdit(QStringLiteral("0.0.0.0"), this);
  // Longest dotted address: four groups of three digits and three dots.
  m_ip->setMaxLength(15);
  // Lets eventFilter see Enter before the edit handles it.
  m_ip->installEventFilter(this);
  m_port = new QLineEdit(QString::number(kDefaultPort), this);
  m_port->setValidator(new QIntValidator(0, 99999, m_port));
  m_localPort = new QLineEdit(QStringLiteral("0"), this);
  m_localPort->setValidator(new QIntValidator(0, 99999, m_localPort));
  m_ok = new CGdipButton(this);
  // The rectangle is only a start value; resizeEvent places both buttons.
  m_ok->Create(QStringLiteral("OK"), zeb::Rect{0, 0, 10, 10}, this, 1345);
  m_cancel = new CGdipButton(this);
  m_cancel->Create(QStringLiteral("Cancel"), zeb::Rect{0, 0, 10, 10}, this, 1346);
  for (CGdipButton* b : {m_ok, m_cancel}) {
    b->LoadNormalImage(169);
    b->SetTextColor(zeb::theme::kOrange);
  }
  connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
  connect(m_cancel, &QAbstractButton::clicked, this, [this] { ShowPanel(false); });
  // activated is emitted for a user's choice only, so the setCurrentIndex calls inside the
  // handlers do not call them again.
  connect(m_type, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnTypeChosen(m_type->itemData(i).toInt()); });
  connect(m_protocol, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { OnProtocolChosen(m_protocol->itemData(i).toInt()); });
  ShowLocalFields(false);
  // Every control exists now: all of them take the dialog's child font.
  ApplyChildFont();
  // Comes after the controls are made, because resizeEvent lays out nothing while m_type is null.
  resize(650, 500);
  return true;
}

void ZEB_DeviceSetDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  update();
}

void ZEB_DeviceSetDlg::ShowLocalFields(bool show) {
  m_labels[5]->setVisible(show);
  m_labels[6]->setVisible(show);
  m_localIp->setVisible(show);
  m_localPort->setVisible(show);
}

void ZEB_DeviceSetDlg::OnTypeChosen(int type) {
  m_type->setCurrentIndex(type == zeb::DEVICE_CUSTOM ? 1 : 0);
  if (type == zeb::DEVICE_CUSTOM) {
    // Replaces whatever name was typed before the type was chosen.
    m_name->setText(QStringLiteral("Custom"));
    m_protocol->setEnabled(true);
  } else {
    m_name->setText(QStringLiteral("ZEB_SERVER"));
    m_protocol->setCurrentIndex(0);
    m_protocol->setEnabled(false);
  }
}

void ZEB_DeviceSetDlg::OnProtocolChosen(int protocol) {
  // Any value other than DEVICE_UDP selects TCP.
  m_protocol->setCurrentIndex(protocol == zeb::DEVICE_UDP ? 1 : 0);
  ShowLocalFields(protocol == zeb::DEVICE_UDP);
}

// Enter in the IP edit completes a dot and is consumed there.
bool ZEB_DeviceSetDlg::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_ip && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      m_ip->setText(zeb::IpTextAfterEnter(m_ip->text()));
      m_ip->end(false);
      return true;
    }
  }
  return MBaseDialog::eventFilter(watched, e);
}

void ZEB_DeviceSetDlg::OnOk() {
  const QString ip = m_ip->text();
  const QString name = m_name->text();
  const int report = zeb::CheckNewDevice(zeb::GetDeviceTable(), ip, name);
  if (report) {
    ::ShowMessage(g_uiTexts[report], nullptr, 0);
    // For a name clash the text is selected so that typing replaces it; a bad or used address is
    // reset instead. The other fields keep their contents for another try.
    if (report == 294) {
      m_name->setFocus();
      m_name->selectAll();
    } else {
      m_ip->setText(QStringLiteral("0.0.0.0"));
    }
    return;
  }
  zeb::DeviceRecord r;
  zeb::SetDeviceIpText(r.ip, ip);
  // Local address and port are stored for TCP as well as UDP.
  zeb::SetDeviceIpText(r.localIp, m_localIp->currentText());
  // An empty port field gives 0, since toInt returns 0 for text that is not a number.
  r.port = m_port->text().toInt();
  r.localPort = m_localPort->text().toInt();
  r.type = m_type->currentData().toInt();
  r.protocol = m_protocol->currentData().toInt();
  r.name = name;
  // The message carries the address of the local r, which is gone once OnOk returns, so a receiver
  // that keeps the device must copy it. If the owner is null or not a MessageTarget the cast gives
  // null, nothing is sent and the panel still closes.
  if (auto* target = dynamic_cast<zeb::MessageTarget*>(m_owner))
    zeb::SendMessage(target, UM_ADD_DEVICE, reinterpret_cast<zeb::WPARAM>(&r), 0);
  ShowPanel(false);
}

void ZEB_DeviceSetDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  // A resize can arrive before OnInitDialog has made the controls.
  if (!m_type) return;
  QWidget* controls[7] = {m_type, m_protocol, m_name, m_ip, m_port, m_localIp, m_localPort};
  const int left = 4 + 10, top = 36 + 20;
  for (int i = 0; i < 7; ++i) {
    // Rows are 34 apart: row 0 is at y 56, row 6 at 260. Fields start at x 168, 10 past the end of
    // their labels.
    const int y = top + i * 34;
    m_labels[i]->setGeometry(left, y, 144, 24);
    controls[i]->setGeometry(left + 154, y, 144, 24);
  }
  const int bottom = height() - 4 - 2;
  // Each button is centred in its half of the width inside the 4 pixel borders. At 650 by 500 half
  // is 321, so OK starts at x 86 and Cancel at 407, both at y 446.
  const int half = (width() - 8) / 2;
  m_ok->setGeometry(4 + (half - 156) / 2, bottom - 48, 156, 48);
  m_cancel->setGeometry(4 + half + (half - 156) / 2, bottom - 48, 156, 48);
}

void ZEB_DeviceSetDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  // The title is looked up at each paint, so the update() in ApplyLanguage is enough to show it in
  // a new language.
  DrawTitleBar(&p, g_uiTexts[270], 0);
  FillBackground(&p, true);
}
