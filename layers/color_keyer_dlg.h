#pragma once
// The COLOR KEYER page (PAGE_COLOR_KEYER): the two colour keyers of each layer
// of the main preview bank. The 16 layers are boxes (green where the layer may
// be keyed: the topmost layer of an output area); a box click picks the layer,
// its keyers are switched, picked from a colour or typed, written into the
// layer's record and sent. A row of key buttons switches keyer 1 of any layer.
// The page also hands key settings to the template page and applies them back.
#include <QFont>
#include <QLabel>
#include <array>

#include "core/color.h"
#include "core/rect.h"
#include "layers/color_key_entry.h"
#include "platform/messages.h"
#include "ui/gdip_button.h"
#include "ui/group_box.h"
#include "ui/num_edit.h"
#include "ui/page_host.h"
#include "ui/role_layer.h"
#include "ui/role_templates.h"

class ZEB_ColorKeyerDlg : public CHostedPage, public zeb::KeyerTemplateTarget, public zeb::LayerKeyer {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 207;
  static constexpr int kNone = -1;
  enum : int {
    IDC_KEYER1 = 1242, IDC_RESET = 1243, IDC_KEYER2 = 1315,
    IDC_COLOR_FIRST = 512, IDC_KEY_FIRST = 768, IDC_RANGE_FIRST = 1256,
    IDC_PARAM_GROUP = 1300, IDC_KEYER1_GROUP = 1307, IDC_KEYER2_GROUP = 1308,
  };
  explicit ZEB_ColorKeyerDlg(QWidget* parent = nullptr);
  ~ZEB_ColorKeyerDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Marks the layers that may be keyed (and their key buttons) from the machine state.
  void RefreshKeyableLayers();
  // Shows the keyers of the record at that position 0..15 of the main preview
  // block; 255 or above 15 is ignored.
  void LoadKeyerOfLayer(int position);
  // A layer selected on the Main page: the keyable layers are marked anew while
  // the page shows, and that layer's keyers are loaded.
  void FollowLayer(int layer) override {
    if (isVisible()) RefreshKeyableLayers();
    LoadKeyerOfLayer(layer);
  }
  // Answers the template page: every keyable layer (all) or the selected one.
  void CaptureKeyerTemplates(bool all) override;
  // Sets both keyers of the selected layer from a template and sends them.
  void ApplyKeyerTemplate(const ColorKeyEntry& entry) override;
  // Writes the controls into every record that carries the selected layer number and sends each.
  void StoreKeyerAndSend();

  // What the page shows.
  int SelectedLayer() const { return selected_; }
  bool IsKeyable(int layerNumber) const { return layerNumber >= 0 && layerNumber < 16 && keyable_[layerNumber]; }
  zeb::ColorRef KeyColor(int keyer) const { return keyColors_[keyer & 1]; }
  zeb::Rect BoxRect(int layerNumber) const { return boxRects_[layerNumber & 15]; }
  oRealEdit& RangeEdit(int i) { return edits_[i]; }  // 0..11 in the order of the controls 1256..1267
  CGdipButton& Keyer1Button() { return keyer1Button_; }
  CGdipButton& Keyer2Button() { return keyer2Button_; }
  CGdipButton& ColorButton(int keyer) { return colorButtons_[keyer & 1]; }
  CGdipButton& KeyButton(int layerNumber) { return keyButtons_[layerNumber & 15]; }
  CSxGroupBox& Keyer1Group() { return keyer1Group_; }
  CSxGroupBox& Keyer2Group() { return keyer2Group_; }
  const QFont& TextFont() const { return textFont_; }

  // The swatch colour of a keyer whose upper bounds are these: 32 below each, not below 0.
  static zeb::ColorRef SwatchFromUpper(int rMax, int gMax, int bMax);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  DisplayBlock* EditedBlock(int* index = nullptr);
  void EnableKeyer1Controls(bool on);
  void EnableKeyer2Controls(bool on);
  void ShowEntry(const ColorKeyEntry& e);
  // A committed bound that puts its channel's lower bound above the upper one
  // is refused: the field takes back its value, and nothing is written or sent.
  bool RefuseCrossedBounds(int edit);
  void OnKeyer1Toggle();
  void OnKeyer2Toggle();
  void OnPickKeyColor(int keyer);
  void OnLayerKeyButton(int layerNumber);
  void Layout();

  std::array<zeb::Rect, 16> boxRects_{};
  std::array<bool, 16> keyable_{};
  int selected_ = kNone;
  std::array<CGdipButton, 16> keyButtons_;
  std::array<zeb::Rect, 2> rowLabelRects_{};
  std::array<zeb::Rect, 2> swatchRects_{};
  std::array<zeb::ColorRef, 2> keyColors_{0x00AEFF, 0x00AEFF};
  QFont textFont_;
  CSxGroupBox paramGroup_, keyer1Group_, keyer2Group_;
  CGdipButton keyer1Button_, resetButton_, keyer2Button_;
  std::array<CGdipButton, 2> colorButtons_;
  std::array<oRealEdit, 12> edits_;
  std::array<QLabel*, 12> labels_{};  // Red/Green/Blue x 2, then the six "~"
};
