#pragma once
// The Input Setting page (PAGE_INPUT_SETTING): the settings of one input of the
// current machine behind a guard text that must be clicked first: picture,
// EDID, VGA, the HDMI 2.0 / DP 1.2 connector, the crop, the four pre-crop
// windows of a 4K board input with their quick splits, and the LINK sources.
// Every change is written into the machine state and sent to the machine.
#include <QLabel>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "core/rect.h"
#include "inputs/input_math.h"
#include "platform/messages.h"
#include "ui/bitmap_slider.h"
#include "ui/drop_button.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/image_utils.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"
#include "ui/role_input.h"

struct InputRecord;
struct PreCropWindow;
struct MachineState;

class ZEB_InputSetDlg : public CHostedPage, public zeb::InputChoiceTarget {
 public:
  static constexpr unsigned IDD = 194;
  // Controls.
  enum : int {
    IDC_CROP_GROUP = 1241, IDC_CROP_HPOS = 1204, IDC_CROP_VPOS = 1205, IDC_CROP_HACT = 1206, IDC_CROP_VACT = 1207,
    IDC_CROP_ONOFF = 1242, IDC_CROP_RESET = 1243, IDC_PRECROP = 1364,
    IDC_PICTURE_GROUP = 1244, IDC_BRIGHTNESS = 1245, IDC_CONTRAST = 1246, IDC_BRIGHTNESS_SLIDER = 1248,
    IDC_CONTRAST_SLIDER = 1250, IDC_PICTURE_RESET = 1279,
    IDC_EDID_GROUP = 1251, IDC_EDID_HACT = 1213, IDC_EDID_VACT = 1214, IDC_EDID_FPS = 1253,
    IDC_ADVANCE_GROUP = 1286, IDC_EDID_HTOTAL = 1256, IDC_EDID_VTOTAL = 1257, IDC_EDID_HSYNC = 1258,
    IDC_EDID_VSYNC = 1259, IDC_GAMMA_SLIDER = 1293, IDC_GAMMA = 1263, IDC_EDID_CONFIRM = 1280, IDC_EDID_RESET = 1358,
    IDC_ADVANCE = 1291, IDC_DP12 = 1316, IDC_HDMI20 = 1353,
    IDC_VGA_GROUP = 1254, IDC_VGA_HPOS = 1332, IDC_VGA_PHASE = 1333, IDC_VGA_VPOS = 1334, IDC_VGA_CLOCK = 1335,
    IDC_VGA_AUTO = 1340, IDC_VGA_ADC = 1341,
    IDC_GUARD = 1354, IDC_LINK_INFO = 1362, IDC_LINK_LIST_FIRST = 48046, IDC_LINK_OK_FIRST = 48302,
  };
  static constexpr unsigned IDT_BUSY_DEFER = 43392;
  static constexpr unsigned kSplitImages[3] = {305, 307, 308};

  explicit ZEB_InputSetDlg(QWidget* parent = nullptr);
  ~ZEB_InputSetDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void ShowPanel(bool show) override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;
  void OnDeviceEvent(int id, int value) override;

  // --- The input edited ---
  void SelectInput(zeb::WPARAM input);
  // A tile chosen on the inputs panel: a whole input, a 4K quarter's window or a DP right part.
  void ShowChosenInput(const zeb::InputPiece& piece) override;
  void SelectWindow(int input, int window);
  void RefreshInput(int input);
  void LoadEdid();
  void LoadVgaAdjust();
  void FillLinkSourceLists();

  // --- The guard and the groups ---
  void OnGuardClick();
  bool GuardShown() const { return !m_guard.isHidden(); }
  void ShowAllControls(bool show);
  void ShowCropGroup(bool show);
  void ShowPictureGroup(bool show);
  void ShowEdidGroup(bool show);
  void ShowAdvanceGroup(bool show);
  void ShowVgaGroup(bool show);
  void ShowLinkGroup(bool show);
  void EnableCropEdits(bool on);
  void EnableEdidEdits(bool on);
  void EnableInputControls(bool on);

  // --- Picture, EDID, VGA, connector ---
  void OnEditCommit(int id);
  void OnPictureReset();
  void OnEdidConfirm();
  void OnEdidReset();
  void OnAdvanceButton();
  void OnDp12Button();
  void OnHdmi20Button();
  void OnVgaAutoAdjust();
  void OnAdcCalibrate();
  void SendEdid();
  void SendVgaAdjust(bool automatic);
  void SendVgaCalibrate();

  // --- Crop and pre-crop windows ---
  void SendInputImage(int mode);
  void SendAllWindows();
  void LayoutWindowBoxes(bool showAll);
  void EnableQuickSplit(bool on);
  void UpdatePreCropButton();
  void OnCropButton();
  void OnCropReset();
  void OnPreCropButton();
  void ApplyQuickSplit(int split);

  // --- LINK sources ---
  QString LinkMachineIp(int octet) const;
  void ShowSelectedLinkList();
  void GreyLinkSourcesWithoutSignal(int k);
  void OnOpenLinkLists();
  void OnLinkOk(int k);
  void OnMachineBox(int b);

  // --- What tests look at ---
  int EditedInput() const { return int(m_editedInput); }
  int EditedWindow() const { return m_editedWindow; }
  QWidget* Control(int id) const;
  oRealEdit& Edit(int id);
  oSliderEdit& SliderEdit(int id);
  CGdipButton& Button(int id);
  CDropButton& LinkList(int k) { return m_linkLists[size_t(k)]; }
  CGdipButton& LinkOk(int k) { return m_linkOk[size_t(k)]; }
  const zeb::Rect& DrawArea() const { return m_drawArea; }
  const zeb::Rect& WindowBoxOnPage(int i) const { return m_windowBoxes[size_t(i)].box; }
  bool WindowBoxShown(int i) const { return m_windowBoxes[size_t(i)].shown != 0; }
  const zeb::Rect& SplitBox(int i) const { return m_splitBoxes[size_t(i)]; }
  bool SplitEnabled(int i) const { return m_splitEnabled[size_t(i)] != 0; }
  const zeb::Rect& MachineBox(int i) const { return m_machineBoxes[size_t(i)]; }
  bool MachineSelected(int i) const { return m_machineSelected[size_t(i)] != 0; }
  bool LinkListsOpen() const { return m_linkListsOpen != 0; }
  bool BusyTimerArmed() const { return m_busyTimer.isActive(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  InputRecord* Edited() const;
  // A page made after tiles were chosen edits the last of them when first shown.
  void TakeEarlierChoice();
  int Key() const;
  void LayoutControls();
  // The inputs panel renames the edited input's quarter tiles after its connector.
  void TellConnectorChanged();
  // The edited pre-crop window: into the crop edits; to the inputs panel and the machine.
  void ShowWindowEdits(const PreCropWindow& w);
  void SendEditedWindow();
  void SendToParent(unsigned msg, zeb::WPARAM w, zeb::LPARAM l);
  void ShowBusy(int uiText);
  void SetChecked(CGdipButton& b, bool on);
  void SetGroup(std::initializer_list<int> ids, bool show);
  void EnableIds(std::initializer_list<int> ids, bool on);
  zeb::inputs::EdidEdits ReadEdidEdits() const;
  void ShowEdidEdits(const zeb::inputs::EdidEdits& e);
  void OnCropEdit(int id);
  void OnEdidEdit(int id);
  void DrawWindowBoxes(QPainter* p);
  void DrawLinkPanel(QPainter* p);
  void DrawQuickSplit(QPainter* p);
  void EndWindowDrag(QPoint p);

  bool m_choiceSeen = false;
  // Controls.
  std::map<int, std::unique_ptr<QLabel>> m_texts;
  std::map<int, std::unique_ptr<oRealEdit>> m_edits;
  std::map<int, std::unique_ptr<oSliderEdit>> m_sliderEdits;
  std::map<int, std::unique_ptr<oBitmapSlider>> m_sliders;
  std::map<int, std::unique_ptr<CGdipButton>> m_buttons;
  std::map<int, std::unique_ptr<CSxGroupBox>> m_groups;
  class ClickText : public QLabel {
   public:
    using QLabel::QLabel;
    std::function<void()> onClick;

   protected:
    void mousePressEvent(QMouseEvent*) override {
      if (onClick) onClick();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
      if (onClick) onClick();
    }
  };
  ClickText m_guard;
  ClickText m_linkInfo;
  std::array<CDropButton, 4> m_linkLists;
  std::array<CGdipButton, 4> m_linkOk;
  QTimer m_busyTimer;

  // Page state.
  unsigned m_editedInput = 0;
  int m_editedWindow = -1;
  zeb::Rect m_drawArea;
  struct WindowBox {
    zeb::Rect box;
    std::uint8_t shown = 0;
  };
  std::array<WindowBox, 4> m_windowBoxes{};
  std::array<zeb::Rect, 3> m_splitBoxes{};
  std::array<ImageHolder, 3> m_splitImages{};
  std::array<std::uint8_t, 3> m_splitEnabled{};
  std::array<zeb::Rect, 4> m_machineBoxes{};
  std::array<zeb::Rect, 4> m_linkLineBoxes{};
  std::array<std::uint8_t, 4> m_machineSelected{1, 0, 0, 0};
  std::uint8_t m_linkGroupShown = 0;
  std::uint8_t m_linkListsOpen = 0;
  zeb::Rect m_linkPanelBox;
  // Mouse editing of a window box.
  int m_sourceWidth = 1920, m_sourceHeight = 1080;
  int m_hitZone = 9;
  int m_dragMode = 0;
  QPoint m_lastPoint;
  double m_dragBox[4] = {0, 0, 0, 0};
  std::int32_t m_selectedPart[2] = {0, 0};
};
