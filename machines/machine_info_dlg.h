#pragma once
// The machine information page, embedded in the MISC page: the boards of the
// current machine as a list (control board, up to 6 output boards, up to 10
// input boards) with slot, type, version, temperature, electrical state and
// hardware status; five animated fans that follow the machine's fan states;
// and the versions of the program, the control keyboard's parts and the IP
// video board, whose version is asked for over TCP each time the page opens.
// Everything but that version comes from the current machine's state; the page
// sends no device command.
#include <QLabel>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "ui/animated_picture.h"
#include "ui/mbase_dialog.h"
#include "ui/report_list.h"

class ZEB_MachineInfoDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 244;
  static constexpr int IDC_BOARD_LIST = 1282;
  static constexpr int IDC_FAN_FIRST = 1280;
  static constexpr int IDC_VERSION_TEXT = 1355;
  static constexpr int kFans = 5;
  static constexpr int kRows = 17;

  explicit ZEB_MachineInfoDlg(QWidget* parent = nullptr);
  ~ZEB_MachineInfoDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  // Showing the page also rewrites the version text and asks the video board for its version.
  void ShowPanel(bool show) override;

  // The MISC page's relays: the device information fills the board list, the
  // board status the temperatures, states and fans, the firmware versions the
  // version text.
  void OnDeviceEvent(int id, int value);
  void RefreshBoardList();
  void RefreshBoardStatus();
  void RefreshVersionText();
  void ClearBoardList();
  void SetIpVideoVersion(const QString& version);
  // Asks the current machine's video board for its version on a worker thread.
  void StartVideoVersionQuery();

  // Temperature colour band of a cell; -1 below 10 degrees (the cell keeps its colour).
  static long long TemperatureColour(int celsius);

  // Probes.
  CListCtrlCl& List() { return list_; }
  CPictureEx& Fan(int k) { return *fans_[static_cast<std::size_t>(k)]; }
  QString VersionText() const { return version_->text(); }
  // The port the video board's version is asked on (tests point it at a local server).
  void SetVideoBoardPort(std::uint16_t port) { videoPort_ = port; }

  static const char* const kProgramVersion;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PlaceControls();
  void LoadFanIcons();

  CListCtrlCl list_;
  std::array<std::unique_ptr<CPictureEx>, kFans> fans_;
  QLabel* version_ = nullptr;
  QString ipVideoVersion_;
  std::uint16_t videoPort_;
  bool fansLoaded_ = false;
};
