#pragma once
// The lock-screen logo page of the MISC page: the ten logo files as 16:9
// thumbnails in two rows of five. A double click on a slot copies a chosen PNG
// file over the slot's file; the small cross at a slot's corner deletes it
// after a confirmation (slots 0..2 cannot be deleted).
#include <QString>
#include <array>

#include "core/rect.h"
#include "system/lock_logo_files.h"
#include "ui/gdip_button.h"
#include "ui/image_utils.h"
#include "ui/mbase_dialog.h"

inline constexpr int IDC_LOGO_DELETE_FIRST = 2560;

class ZEB_CustomLogoDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 320;
  static constexpr qint64 kMaxLogoBytes = kMaxLockLogoBytes;

  explicit ZEB_CustomLogoDlg(QWidget* parent = nullptr);
  ~ZEB_CustomLogoDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;

  void RefreshSlot(int slot, const QString& path);
  void LoadAllLogos();
  // Copies source over the slot's file: the bytes must decode as a PNG picture;
  // they go to a temporary file that is renamed over the slot's file. False,
  // with the old logo untouched, otherwise.
  bool ImportLogo(int slot, const QString& source);
  void OnDeleteButton(int slot);
  // A double click at a point in client coordinates.
  void OnDoubleClick(QPoint p);

  // Slot rectangles for a window rectangle in client coordinates.
  static std::array<zeb::Rect, kLockLogoSlots> Layout(const zeb::Rect& window);

  zeb::Rect SlotRect(int s) const { return m_slots[static_cast<std::size_t>(s)]; }
  const ImageHolder& SlotImage(int s) const { return m_images[static_cast<std::size_t>(s)]; }
  CGdipButton& DeleteButton(int s) { return m_delete[static_cast<std::size_t>(s)]; }
  bool SlotShowsPlaceholder(int s) const { return m_placeholder[static_cast<std::size_t>(s)]; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  std::array<zeb::Rect, kLockLogoSlots> m_slots{};
  std::array<ImageHolder, kLockLogoSlots> m_images;
  std::array<CGdipButton, kLockLogoSlots> m_delete;
  std::array<bool, kLockLogoSlots> m_placeholder{};
  bool m_logosLoaded = false;  // the pictures are decoded when the page first shows
};
