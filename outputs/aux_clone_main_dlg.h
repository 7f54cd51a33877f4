#pragma once
// "Aux Clone Main", a tab of the MISC page: one card per AUX output whose
// board is present, each switching its output between its own AUX picture and
// a clone of the Main picture. The switches travel as one bit mask, sent with
// CMD_AUX_CLONE and learnt back from the machine's status record.
#include <array>
#include <cstdint>

#include "core/rect.h"
#include "ui/mbase_dialog.h"

class ZEB_AuxCloneMainDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 301;
  struct AuxCloneCard {
    zeb::Rect card, auxHalf, mainHalf;
    bool cloned = true;
    bool present = false;
  };
  explicit ZEB_AuxCloneMainDlg(QWidget* parent = nullptr);
  ~ZEB_AuxCloneMainDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;

  // Bit i of the mask: AUX output i shows the Main picture.
  void SetCloneMask(std::uint8_t mask);
  // Takes the presence of the eight output boards from the current machine.
  void RefreshPresentOutputs();
  // The mask of the present cards that are cloned.
  std::uint8_t CloneMask() const;
  // A click at a client point (the switch of a card half).
  void ClickAt(zeb::Point p);

  // The card rectangles for a client rectangle.
  static std::array<AuxCloneCard, 8> LayoutCards(const zeb::Rect& client, std::array<AuxCloneCard, 8> cards);
  const AuxCloneCard& Card(int i) const { return cards_[static_cast<std::size_t>(i)]; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void SendMask();
  std::array<AuxCloneCard, 8> cards_{};
};
