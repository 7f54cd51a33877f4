#pragma once
// ZEB_ServerScenceDlg: the scene browser of one media server: six buttons
// (play/pause, stop, loop playback, list play, lock, sync data) beside the
// scene grid. Every action sends one request to the media-server page.
#include <array>
#include <memory>

#include "devices/protocol/media_server_info.h"
#include "devices/scene_show_dlg.h"
#include "ui/mbase_dialog.h"

class CGdipButton;

class ZEB_ServerScenceDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr int kFirstButton = 16384;
  static constexpr int kSyncButton = 16389;

  // page: the media-server page (requests, record updates; disabled with the
  // browser); busyTarget: the page's owner, the main window (UM_BUSY).
  ZEB_ServerScenceDlg(QWidget* page, zeb::MessageTarget* pageTarget, zeb::MessageTarget* busyTarget);
  ~ZEB_ServerScenceDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  void SetServerInfo(const zeb::MediaServerInfo& r);
  void UpdateCurrentInfo(const zeb::MediaServerInfo& r, const zeb::ServerScene& scene);
  void OnPlaybackButton(int id);
  void EnableAll(bool enable);

  const QString& ServerIp() const { return m_ip; }
  const QString& DeviceName() const { return m_deviceName; }
  CGdipButton* Button(int index) const;
  ZEB_SceneShowDlg* Grid() const { return m_grid.get(); }
  QString Title() const;

  // Time-out of Sync Data (10,000 ms); a test may shorten it.
  static unsigned& InquiryTimeoutMs();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void SetButtonsFrom(const zeb::MediaServerInfo& r);
  void EnsureCreated();
  void OnInquireTimer();
  void SetPlayTooltip();

  QWidget* m_page;
  zeb::MessageTarget* m_pageTarget;
  zeb::MessageTarget* m_busyTarget;
  std::unique_ptr<ZEB_SceneShowDlg> m_grid;
  std::array<CGdipButton*, 6> m_buttons{};
  QString m_ip;
  QString m_deviceName;
  std::unique_ptr<zeb::IdTimers> m_timers;
};
