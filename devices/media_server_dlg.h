#pragma once
// The media-server page: the external devices' tiles, the buttons that add
// and remove devices, the device setup dialog, the scene browser and the
// device files. The device side (connections, polling, routing) is
// MediaServerCore.
#include <array>
#include <memory>

#include <QString>

#include "devices/protocol/device_file.h"
#include "devices/media_server_core.h"
#include "ui/mbase_dialog.h"

class CGdipButton;
class ZEB_DeviceSetDlg;
class ZEB_ServerScenceDlg;

inline constexpr int DEVFILE_LOAD = 1209;
inline constexpr int DEVFILE_SAVE = 1210;
inline constexpr int DEVFILE_CLEAR = 1211;

class ZEB_MediaServerDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 315;
  static constexpr int kMinWidth = 1400, kMinHeight = 850;
  enum ButtonId { IDC_ADD_DEVICE = 1792, IDC_DEL_DEVICE = 1793, IDC_DEL_ALL_DEVICES = 1794 };

  // owner: where project operations (preset load, TAKE) and busy notices go.
  ZEB_MediaServerDlg(QWidget* parent, zeb::MessageTarget* owner);
  ~ZEB_MediaServerDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // What the MISC page relays.
  void OnDeviceConnectionChanged(int index) { m_core.OnDeviceConnectionChanged(index); }
  void DispatchDeviceData(const std::uint8_t* data, const std::int32_t* count, const char* senderIp) {
    m_core.DispatchDeviceData(data, count, senderIp);
  }
  void OnPanelKey(int /*key*/) {}

  void OnButton(int id);
  // Selects the tile of a device (a click on it).
  void SelectDevice(int index);
  int SelectedDevice() const { return m_selected; }

  // The device-file operations (UM_DEVICE_FILE): true when done.
  bool LoadFile(const QString& path);
  bool SaveFile(const QString& path);
  void ClearDevices();

  zeb::MediaServerCore& Core() { return m_core; }
  ZEB_DeviceSetDlg* SetupDialog() const { return m_setupDlg.get(); }
  CGdipButton* Button(int id) const;
  QWidget* Tile(int index) const { return m_tiles[std::size_t(index)]; }
  const zeb::CommandCellSlots& CellSlots() const { return m_cellSlots; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void RebuildTiles();
  void LayoutDevicePane();

  zeb::MediaServerCore m_core;
  zeb::MessageTarget* m_owner;
  std::unique_ptr<ZEB_DeviceSetDlg> m_setupDlg;
  std::unique_ptr<ZEB_ServerScenceDlg> m_scenesDlg;
  std::array<QWidget*, zeb::kDeviceCount> m_tiles{};
  std::array<CGdipButton*, 3> m_buttons{};
  zeb::CommandCellSlots m_cellSlots;
  int m_selected = -1;
};
