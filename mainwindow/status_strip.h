#pragma once
// The status strip: the current project's name, a clock, a button that saves
// the project, and four lamps (current machine, control-panel links, machine
// hardware, USB keyboard). A click on a lamp that shows a fault explains it;
// for the panel links it offers to restart the device link.
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "core/rect.h"
#include "platform/messages.h"
#include "ui/image_utils.h"
#include "ui/page_host.h"

class CGdipButton;

class ZEB_MStateDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 287;
  static constexpr int IDC_STATE_SAVE = 2048;
  static constexpr unsigned IDT_STATE_BLINK = 43696;
  static constexpr unsigned IDT_CLOCK = 43712;

  struct StatusLamp {
    bool phase = false;
    bool blinking = false;
    ImageHolder imageA, imageB, off;
    zeb::Rect rect;
    uint8_t state = 0;
  };
  struct Geometry {
    zeb::Rect name, clock, save;
    std::array<zeb::Rect, 4> lamps;
  };
  enum class SaveOutcome { Saved, NoProject, Failed };

  explicit ZEB_MStateDlg(QWidget* parent = nullptr);
  ~ZEB_MStateDlg() override;

  // The rectangles for a client rectangle (left, top, right, bottom).
  static Geometry GeometryFor(const zeb::Rect& client);

  void SetMachineLamp(bool online);
  void SetPanelLinkState(uint8_t value);
  void SetHardwareLamp(bool ok);
  void SetUsbKeyboardLamp(bool open);
  void ApplyLanguage() override;
  // The board status (hardware lamp).
  void OnDeviceEvent(int id, int value) override;

  // The save button: writes the current project and says how it went.
  SaveOutcome OnSave();
  // A click at p (client coordinates).
  void OnClick(zeb::Point p);

  // "Project Name:<file title>".
  static QString ProjectNameText();

  bool MachineLamp() const { return lamps_[0].state != 0; }
  bool UsbKeyboardLamp() const { return lamps_[3].state != 0; }
  uint8_t PanelMask() const { return lamps_[1].state; }
  bool HardwareLamp() const { return lamps_[2].state != 0; }
  bool BlinkTimerRunning() const;
  const Geometry& CurrentGeometry() const { return geometry_; }
  CGdipButton* SaveButton() const { return save_.get(); }
  // How many times lamp 0's look changed (online/offline), a test probe.
  int MachineLampChanges() const { return machineLampChanges_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void OnTimerId(unsigned id);
  void LoadLampImages();
  std::array<StatusLamp, 4> lamps_;
  bool lampImagesLoaded_ = false;
  Geometry geometry_;
  std::unique_ptr<CGdipButton> save_;
  std::unique_ptr<zeb::IdTimers> timers_;
  int machineLampChanges_ = 0;
};
