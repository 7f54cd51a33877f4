#pragma once
// The factory menu (dialog 303), the "Factory Menu" tab of the MISC page: update
// mode, the firmware updates from a removable drive, factory reset, T-bar
// adjustment, keyboard key test, touch-screen calibration, the PC's network
// settings, the crash-dump export and "Exit Server".
#include <QFont>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/rect.h"
#include "system/firmware_update.h"
#include "system/network_set_dlg.h"
#include "ui/gdip_button.h"
#include "ui/mbase_dialog.h"

// Whether the settings' [Factory] TouchCalibration names one of the known
// touch-screen calibration programs (a bare name from a fixed list).
bool IsKnownCalibrationTool(const QString& program);

namespace zeb {
// The access-code prompt: the typed text on OK, nothing on Cancel. The MISC
// page's prompt is installed here; unset, a plain masked input box stands in.
void SetAccessPromptHook(std::function<std::optional<QString>(bool showHint)> hook);
// The IP video board upload of an update file to the current machine's board:
// false when nothing was started; otherwise done runs on receiver's thread
// with the result text. The program installs the machines area's upload.
using VideoBoardUpload = std::function<bool(QObject* receiver, const QString& filePath,
                                            std::function<void(const QString& resultText)> done)>;
void SetVideoBoardUploadHook(VideoBoardUpload hook);
}  // namespace zeb

inline constexpr int IDC_FACTORY_FIRST = 43680;  // .. 43695
inline constexpr int kFactoryButtons = 16;

class ZEB_FirmwareUpdateDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 303;

  explicit ZEB_FirmwareUpdateDlg(QWidget* parent);
  ~ZEB_FirmwareUpdateDlg() override;
  // The registered page the panel belongs to (the MISC page); its owner, the
  // main window, shows the busy window and searches for machines.
  void SetPage(const zeb::PageClient* page);

  bool OnInitDialog() override;
  void ShowPanel(bool show) override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Called by the MISC page.
  void RefreshUpdateFiles();
  bool StartNextUpdate() { return m_updater->StartNextUpdate(); }
  void OnPanelEraseResult(std::int32_t v) { m_updater->OnPanelEraseResult(v); }
  void OnPanelBlockAck(std::int32_t v) { m_updater->OnPanelBlockAck(v); }
  void OnUsbKeyboardEraseResult(std::int32_t v) { m_updater->OnUsbKeyboardEraseResult(v); }
  void OnUsbKeyboardBlockAck(std::int32_t v) { m_updater->OnUsbKeyboardBlockAck(v); }
  void OnKeyboardDetectionDone();
  void OnKeyboardDetectionError(std::uint8_t flag);
  // The end of an IP video board upload: the busy window goes, the result is shown.
  void FinishVideoBoardUpload(const QString& resultText);
  bool VideoBoardUploadRunning() const { return m_uploadRunning; }

  void OnFactoryButton(int id);
  void OnTimer(unsigned id);
  void OnFileBoxClick(QPoint p);

  CGdipButton& Button(int i) { return m_buttons[i]; }
  // The font of a button caption: the child font, or, when the caption would
  // wrap to more lines than the button is high, the largest smaller cell
  // height at which it fits.
  static QFont CaptionFont(const QFont& childFont, int childCellHeight, const QString& caption);
  zeb::FirmwareUpdater& Updater() { return *m_updater; }
  zeb::Rect FileBox(int slot) const { return m_boxes[slot]; }
  ZEB_NetworkSetDLg& NetworkPage() { return m_network; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void Layout();
  void FitCaptions();
  void Busy(const QString* text);
  void ExportDump();
  void StartVideoBoardUpload(const QString& driveRoot);
  void ShowRightButtons();
  std::optional<QString> AskCode(bool showHint);

  std::array<CGdipButton, kFactoryButtons> m_buttons;
  std::array<zeb::Rect, zeb::kUpdateSlots> m_boxes{};
  ZEB_NetworkSetDLg m_network;
  std::unique_ptr<zeb::FirmwareUpdater> m_updater;
  zeb::IdTimers m_timers;
  bool m_uploadRunning = false;
  const zeb::PageClient* m_page = nullptr;
};
