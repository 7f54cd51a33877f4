#pragma once
// The preview panel of the presets page: live viewers or the live canvas, the
// Load Preset / Take / Main / Aux buttons and two preset slots that draw the
// presets dropped on them. The presets page owns it for the whole run.
//
// Messages go to the main window through the page that owns the panel (its
// Owner()) and, for the preset selection, to that page (the panel's parent).
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>

#include "canvas/show_static.h"
#include "core/preview/preview_channel.h"
#include "core/records/machine_state.h"
#include "core/rect.h"
#include "platform/messages.h"
#include "presets/preset_canvas.h"
#include "presets/preset_messages.h"
#include "ui/mbase_dialog.h"
#include "ui/page_host.h"

class CGdipButton;
class CPictureCtrl;

class ZEB_PresetDetailDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 205;
  // Controls.
  static constexpr int IDC_CLEAR_SLOT0 = 43691, IDC_CLEAR_SLOT1 = 43692;
  static constexpr int IDC_LOAD_PRESET = 52672, IDC_TAKE = 52673, IDC_TAKE_MAIN = 52674, IDC_TAKE_AUX = 52675;
  // The one-shot timer that defers drawing a dropped preset.
  static constexpr unsigned IDT_BUSY_DEFER = 43392;
  static constexpr unsigned kBusyDeferMs = 500;
  // Preview channels of the machine's PREVIEW and AUX PREVIEW pictures and their bus windows.
  static constexpr int kPreviewChannel = 8, kAuxPreviewChannel = 17;
  static constexpr int kPreviewBusWindow = 1, kAuxPreviewBusWindow = 3;
  // Canvases: the two slots, then the live canvas.
  static constexpr int kLiveCanvas = 2;

  explicit ZEB_PresetDetailDlg(QWidget* parent = nullptr);
  ~ZEB_PresetDetailDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Preset number or -1 (pointer feedback while dragging), point in screen
  // coordinates; true when the point lies on a slot.
  bool DropPresetOnSlot(int preset, QPoint screenPoint);
  // The registered page that owns the panel; its owner takes the busy window and the lamps.
  void SetPage(const zeb::PageClient* page) { m_page = page; }
  // Draws slot 0 or 1's preset from the machine's stored states (the busy window ends without one).
  void ShowSlotPreset(int slot);
  void ReloadSlotPresets();
  void ResetSlots();
  void StartLivePreview(CPreviewChannel* channels);
  void EnableLivePreview(bool on);
  void RefreshLivePreview();
  void PlaceLiveViewers();
  void ToggleTakeTarget(int keyCode);
  void SyncTakeButtons();
  void SyncTakeLamps();
  // Draws a state on canvas 0..2 (null clears nothing; a slot still hides the busy window).
  void LoadPresetIntoCanvases(const MachineState* state, int canvas);
  // Extents, scale and output cells of a state on canvas 0..2 (the drawn banks
  // as the last LoadPresetIntoCanvases chose them).
  void CalcPresetExtents(const MachineState& state, int canvas);
  void ClearCanvas(int canvas);

  int SlotPreset(int slot) const { return (slot == 0 || slot == 1) ? m_slotPreset[slot] : -1; }
  QString SlotTitle(int slot) const { return (slot == 0 || slot == 1) ? m_title[slot] : QString(); }
  CPictureCtrl* Canvas(int canvas) const { return (canvas >= 0 && canvas <= 2) ? m_canvas[canvas] : nullptr; }
  // 0 "Load Preset", 1 "Take", 2 "Main", 3 "Aux".
  CGdipButton* Button(int n) const { return (n >= 0 && n < 4) ? m_buttons[n] : nullptr; }
  CGdipButton* ClearButton(int slot) const { return (slot == 0 || slot == 1) ? m_clear[slot] : nullptr; }
  ShowStatic& Viewer(int n) { return m_viewer[n == 1 ? 1 : 0]; }
  const zeb::Rect& StripRect(int slot) const { return m_strip[slot == 1 ? 1 : 0]; }
  const zeb::Rect& LiveArea() const { return m_liveArea; }
  float CanvasScale() const { return m_scale; }
  zeb::presets::PresetExtents Extents() const { return m_extents; }
  // Which banks a drawing of that canvas draws (a slot: its preset's own flags).
  void SetDrawnBanks(bool main, bool aux) { m_presetMain = main ? 1 : 0, m_presetAux = aux ? 2 : 0; }
  bool PreviewShown() const { return m_pvwShown != 0; }
  bool AuxPreviewShown() const { return m_auxShown != 0; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  // The main window: the owner of the page that owns the panel.
  zeb::MessageTarget* Owner() const;
  void PostToMain(unsigned msg, zeb::WPARAM w, zeb::LPARAM l);
  zeb::MessageTarget* PageTarget() const;
  void CreateButtons();
  void InitCanvases();
  void LayoutPanel();
  zeb::Rect PanelArea() const;  // R of the layout: the client shrunk by 4, 36, 4, 4
  zeb::Rect ViewerRect(int viewer) const;
  void DrawFrames(QPainter* dc);
  void OnTimer(unsigned id);
  void OnClearSlot(int slot);
  void OnPresetButton(int n);
  void DrawPresetLayers(const MachineState& state, int canvas);
  void FinishPresetCanvas(int canvas);
  int StripWidthOf(int canvas) const;
  // Take-target switching: the flag, its lamps, its button.
  void SetTarget(bool aux, bool on);
  void SendTargetMessages();

  const zeb::PageClient* m_page = nullptr;
  int m_dropSlot = -1;
  std::array<CPictureCtrl*, 3> m_canvas{};
  zeb::Rect m_strip[2];
  zeb::Rect m_liveArea;
  QString m_title[3];
  std::array<CGdipButton*, 2> m_clear{};
  int m_slotPreset[2] = {-1, -1};
  std::array<CGdipButton*, 4> m_buttons{};
  ShowStatic m_viewer[2];
  CPreviewChannel* m_channels = nullptr;
  CPreviewChannel* m_viewerChannels = nullptr;  // where the viewers are registered
  float m_scale = 30.0f;
  std::uint8_t m_auxShown = 0;
  std::uint8_t m_pvwShown = 0;
  std::uint8_t m_presetMain = 1;
  std::uint8_t m_presetAux = 2;
  zeb::presets::PresetExtents m_extents;
  zeb::IdTimers m_timers;
};
