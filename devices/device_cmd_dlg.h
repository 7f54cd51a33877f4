#pragma once
// The command editor: one command of one device: its name, the data to send
// (TEXT, HEX or DEC), a TAKE with a delay and a preset to load. For a media
// server the data is one of eight requests built from a command and a value,
// and a stored request is read back when the command is edited. OK hands the
// command to the page (UM_SET_DEVICE_COMMAND).
#include <QString>

#include "devices/protocol/device_table.h"
#include "ui/mbase_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class CGdipButton;

class ZEB_DeviceCMDDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 336;
  enum ListId { IDC_DEVICE_LIST = 43963, IDC_COMMAND_LIST = 43965, IDC_TYPE_LIST = 43967 };
  enum EditId { IDC_VALUE = 1392, IDC_DELAY = 1395, IDC_PRESET = 1413 };

  explicit ZEB_DeviceCMDDlg(QWidget* owner);

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

  void RefreshDeviceList();
  // (-1, -1): a new command, from the defaults; else the command stored under
  // slot s of device d.
  void LoadCommand(int d, int s);
  void OnOkButton();
  void OnTakeToggle();
  void OnLoadPresetToggle();
  // A list's entry chosen (the lists call it; tests too). Choosing another
  // device starts its command afresh (a media server's Play request, else
  // nothing) in TEXT; choosing another data type converts the data when no
  // byte is lost, else says why and keeps it.
  void OnDropSelect(int listId, int entry);
  // A numeric edit's value committed (clamped to its range first).
  void OnNumEditCommit(int editId);
  void BuildCommandText(int kind);

  int Slot() const { return m_slot; }
  int CurrentDataType() const { return m_dataType; }
  QComboBox* DeviceList() const { return m_device; }
  QComboBox* CommandList() const { return m_command; }
  QComboBox* TypeList() const { return m_type; }
  QLineEdit* NameEdit() const { return m_name; }
  QLineEdit* ValueEdit() const { return m_value; }
  QLineEdit* DelayEdit() const { return m_delay; }
  QLineEdit* PresetEdit() const { return m_preset; }
  QPlainTextEdit* CmdEdit() const { return m_cmd; }
  // The data the CMD edit holds, with CR LF between its lines.
  QString CmdText() const;
  CGdipButton* TakeToggle() const { return m_take; }
  CGdipButton* LoadPresetToggle() const { return m_load; }
  CGdipButton* OkButton() const { return m_ok; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int SelectedDevice() const;
  int PresetValue() const;
  // The name, the data, the command and its value as a new command of the
  // device shown has them; the TAKE and preset settings stay.
  void StartForDevice();
  // StartForDevice with the TAKE and preset settings at their defaults too.
  void StartNewCommand();
  QWidget* m_owner;
  QComboBox* m_device = nullptr;
  QComboBox* m_command = nullptr;
  QComboBox* m_type = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_value = nullptr;
  QLineEdit* m_delay = nullptr;
  QLineEdit* m_preset = nullptr;
  QPlainTextEdit* m_cmd = nullptr;
  CGdipButton* m_take = nullptr;
  CGdipButton* m_load = nullptr;
  CGdipButton* m_ok = nullptr;
  CGdipButton* m_cancel = nullptr;
  QLabel* m_labels[11] = {};
  zeb::DeviceCommand m_command_{};
  int m_dataType = 0;
  int m_slot = -1;
  int m_shownDevice = -1;  // the device the fields were made for; -1 for none
};
