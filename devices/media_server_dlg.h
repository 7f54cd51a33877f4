#pragma once
// The media-server page: the external devices' tiles, the buttons that add
// and remove devices, the device setup dialog, the scene browser and the
// device files. The device side (connections, polling, routing) is
// MediaServerCore.
#include <array>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>

#include "devices/command_grid.h"
#include "devices/protocol/device_file.h"
#include "devices/media_server_core.h"
#include "ui/mbase_dialog.h"

class CGdipButton;
class ZEB_DeviceCMDDlg;
class ZEB_DeviceConfigDlg;
class ZEB_DeviceSetDlg;
namespace zeb {
class DeviceCmdCell;
}
class ZEB_ServerScenceDlg;

namespace zeb {
// A device tile's inner rectangles: the header band and five lines, each
// (height - 24) / 6 high and 3 pixels apart, and the 16 x 16 state mark at the
// right end of the first line.
struct DeviceTileGeometry {
  Rect header;
  std::array<Rect, 5> lines;
  Rect stateMark;
};
DeviceTileGeometry ComputeDeviceTileGeometry(const Rect& r);
}  // namespace zeb

class ZEB_MediaServerDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 315;
  static constexpr int kMinWidth = 1400, kMinHeight = 850;
  enum ButtonId {
    IDC_ADD_DEVICE = 1792,
    IDC_DEL_DEVICE = 1793,
    IDC_DEL_ALL_DEVICES = 1794,
    IDC_ADD_COMMAND = 1795,
    IDC_CONFIG_FILES = 1796,
    IDC_AUTO_SORT = 1797,
    IDC_EDIT_COMMAND = 1798,
    IDC_EDIT_MODE = 1799,
    IDC_PAGE_FIRST = 47792,  // .. 47796
    IDC_SEND_FIRST = 8192,   // + command index
    IDC_DELETE_FIRST = 12288,
  };

  // owner: where project operations (preset load, TAKE) and busy notices go.
  ZEB_MediaServerDlg(QWidget* parent, zeb::MessageTarget* owner);
  ~ZEB_MediaServerDlg() override;

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  // The page left open while its MISC page gives way to another page: away
  // hides it with its open pop-ups; back shows them again as they were.
  void SetAway(bool away);
  bool IsAway() const { return m_away; }
  // The page's texts, its panels' texts, then the button captions.
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // What the MISC page relays.
  void OnDeviceConnectionChanged(int index) { m_core.OnDeviceConnectionChanged(index); }
  void DispatchDeviceData(const std::uint8_t* data, const std::int32_t* count, const char* senderIp) {
    m_core.DispatchDeviceData(data, count, senderIp);
  }
  void OnPanelKey(int /*key*/) {}
  // At program close: the current device file is saved when the configuration panel exists.
  void SaveDeviceFileOnClose();

  // Every button of the page, by id (tool, page, send and delete buttons).
  void OnButton(int id);
  bool PreTranslateMessage(QKeyEvent* e) override;
  // Selects the tile of a device (a click on it).
  void SelectDevice(int index);
  int SelectedDevice() const { return m_selected; }

  // The device-file operations (UM_DEVICE_FILE answers with the result's
  // value). A file not read changes nothing on the page.
  zeb::DeviceFileResult LoadFile(const QString& path);
  zeb::DeviceFileResult SaveFile(const QString& path);
  void ClearDevices();

  zeb::MediaServerCore& Core() { return m_core; }
  // The setup dialog, the command editor, the scene browser and the
  // configuration panel's controls are made when first used (these calls make
  // them); the IfMade forms only look.
  ZEB_DeviceSetDlg* SetupDialog();
  ZEB_DeviceCMDDlg* CommandEditor();
  ZEB_ServerScenceDlg* SceneBrowser();
  // The configuration panel (its file is opened at start, its controls made here).
  ZEB_DeviceConfigDlg* ConfigDialog();
  ZEB_DeviceConfigDlg* ConfigDialogIfMade() const;
  ZEB_DeviceSetDlg* SetupDialogIfMade() const { return m_setupDlg.get(); }
  ZEB_DeviceCMDDlg* CommandEditorIfMade() const { return m_cmdDlg.get(); }
  ZEB_ServerScenceDlg* SceneBrowserIfMade() const { return m_scenesDlg.get(); }
  CGdipButton* Button(int id) const;
  QWidget* Tile(int index) const { return m_tiles[std::size_t(index)]; }
  // A media server's tile controls; null for a custom device's tile or none.
  CGdipButton* TileInquireToggle(int index) const;
  CGdipButton* TileScenesButton(int index) const;
  // A media server's reply: the page, when shown, comes to the front, and the
  // pop-up of its own that was active last comes in front of it.
  void BringForward();
  const zeb::CommandGrid& Grid() const { return m_grid; }
  zeb::DeviceCmdCell* CommandCell(int i) const;
  bool EditMode() const { return m_editMode; }
  // Adds (commandIndex -1) or changes a command of device d (UM_SET_DEVICE_COMMAND).
  void SetDeviceCommand(const zeb::DeviceCommand& c, int d, int commandIndex);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // Makes the tiles follow the devices: remakeAll destroys every tile and
  // makes each afresh (a device file replaced the table), else only tiles of
  // devices added or removed change.
  void RebuildTiles(bool remakeAll = false);
  void LayoutDevicePane();
  void CreateCommandButtons();
  void LayoutCommandPane(bool autoSort = false);
  void ApplyEditLook();
  void ChoosePage(int p);
  void SendCommand(int i);
  void DeleteCommand(int i);
  void MakeCell(int i, const QString& deviceName, const QString& commandName);
  void ApplyCellRects();
  // Centres the pop-ups that exist over the page's content.
  void PlacePopups();

  zeb::MediaServerCore m_core;
  zeb::MessageTarget* m_owner;
  std::unique_ptr<ZEB_DeviceSetDlg> m_setupDlg;
  std::unique_ptr<ZEB_ServerScenceDlg> m_scenesDlg;
  std::unique_ptr<ZEB_DeviceCMDDlg> m_cmdDlg;
  std::unique_ptr<ZEB_DeviceConfigDlg> m_configDlg;
  std::array<QWidget*, zeb::kDeviceCount> m_tiles{};
  std::array<CGdipButton*, 3> m_buttons{};
  std::array<CGdipButton*, 5> m_toolButtons{};  // 1795..1799
  std::array<CGdipButton*, 5> m_pageButtons{};
  zeb::CommandGrid m_grid;
  std::array<std::unique_ptr<zeb::DeviceCmdCell>, zeb::kCommandCellCount> m_cells;
  bool m_editMode = false;
  int m_selected = -1;
  bool m_away = false;
  std::vector<QPointer<QWidget>> m_awayPopups;  // the pop-ups that were open when the page went away
  QPointer<QWidget> m_lastPopup;  // the page's pop-up that was active last, if it was after the page
  QMetaObject::Connection m_focusWatch;  // cut first when the page goes: the base's children lose focus later
};
