// The Presets page: its worker thread, which reads the shown page's name
// pictures and hands them to the UI thread for the control keyboard.
//
// The page fills the list of files to try for every key on the UI thread
// (names, paths and the current machine are the UI thread's) and wakes the
// worker; the worker reads the files and posts each picture back. It never
// waits for the UI thread, so stopping it never waits for a job that waits
// for the UI thread, and while nothing is pending it sleeps on its condition.
#include <QFileInfo>

#include <pthread.h>

#include "core/device/command_codes.h"
#include "core/files/path_utils.h"
#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "presets/presets_dlg.h"

void ZEB_PresetsDlg::StartWorker() {
  if (m_worker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_workerLock);
    m_running = true;
  }
  m_worker = std::thread([this] { WorkerLoop(); });
}

void ZEB_PresetsDlg::StopWorker() {
  if (!m_worker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_workerLock);
    m_running = false;
  }
  m_wake.notify_all();
  m_worker.join();
}

zeb::presets::KeyPicture ZEB_PresetsDlg::NumberPicture(int preset) const {
  return zeb::presets::PictureRows(zeb::presets::RenderNamePicture(
      QString::number(preset % zeb::kPresetsPerPage + 1), zeb::presets::NamePictureFont(PrimaryScreenWidth())));
}

std::vector<ZEB_PresetsDlg::PictureJob> ZEB_PresetsDlg::PageJobs(int page) {
  const QString mac = GetSystemContext().GetCurrentMacText();
  const QString folder = GetModuleFolder();
  std::vector<PictureJob> jobs;
  // Display 0 key 0, display 1 key 0, display 0 key 1, ...
  for (int i = 0; i < 15; ++i)
    for (int d = 0; d < 2; ++d) {
      const int n = page * zeb::kPresetsPerPage + i + 15 * d;
      PictureJob job;
      job.key = i;
      job.display = d;
      const bool named = !mac.isEmpty() && !ReadPresetName(n, mac).isEmpty();
      if (!named) job.paths << folder + QStringLiteral("PDefaultFile%1.BMP").arg(n % zeb::kPresetsPerPage);
      if (!mac.isEmpty()) job.paths << GetPresetBitmapPath(n, mac);
      job.fallback = NumberPicture(n);
      jobs.push_back(std::move(job));
    }
  return jobs;
}

void ZEB_PresetsDlg::SendPresetPage() {
  {
    std::lock_guard<std::mutex> lock(m_workerLock);
    m_jobs = PageJobs(m_shownPage);
    m_picturesPending = true;
    m_stopPictures = true;
  }
  m_wake.notify_one();
  std::uint8_t d[32] = {static_cast<std::uint8_t>(m_shownPage)};
  GetSystemContext().SendCommand(CMD_PRESET_PAGE, d);
}

void ZEB_PresetsDlg::SendPicture(int key, int display, const zeb::presets::KeyPicture& picture) {
  if (GetSystemContext().updateMode) return;  // the keyboard takes new firmware
  GetSystemContext().SendPresetIcon(std::uint8_t(key), picture.data(), std::uint8_t(display));
}

void ZEB_PresetsDlg::SendDefaultIcon(int preset) {
  if (preset < 0 || preset >= kPresets) return;
  zeb::presets::KeyPicture picture{};
  const QString path = GetModuleFolder() + QStringLiteral("PDefaultFile%1.BMP").arg(preset % zeb::kPresetsPerPage);
  if (!QFileInfo(path).isFile() || !zeb::presets::ReadKeyPicture(path, picture)) picture = NumberPicture(preset);
  SendPicture(zeb::presets::KeyOfPreset(preset), zeb::presets::DisplayOfPreset(preset), picture);
}

void ZEB_PresetsDlg::WorkerLoop() {
  pthread_setname_np(pthread_self(), "zeb-presets");
  std::unique_lock<std::mutex> lock(m_workerLock);
  while (m_running) {
    // Every request and the stop change the flags under the lock and then
    // notify: the worker sleeps until one of them comes, never on a timer.
    m_wake.wait(lock, [this] { return !m_running || m_picturesPending; });
    ++m_workerWakes;
    if (!m_running) break;
    // A new request drops the run in progress and starts again with its page.
    m_stopPictures = false;
    const std::vector<PictureJob> jobs = m_jobs;
    bool stopped = false;
    for (const PictureJob& job : jobs) {
      if (m_stopPictures || !m_running) {
        stopped = true;
        break;
      }
      lock.unlock();
      zeb::presets::KeyPicture picture = job.fallback;
      for (const QString& path : job.paths) {
        zeb::presets::KeyPicture read{};
        if (QFileInfo(path).isFile() && zeb::presets::ReadKeyPicture(path, read)) {
          picture = read;
          break;
        }
      }
      const int key = job.key, display = job.display;
      QMetaObject::invokeMethod(
          this, [this, key, display, picture] { SendPicture(key, display, picture); }, Qt::QueuedConnection);
      lock.lock();
    }
    if (stopped || m_stopPictures) continue;
    m_picturesPending = false;
    ++m_pictureRuns;
    QMetaObject::invokeMethod(this, [this] { RefreshKeyLamps(); }, Qt::QueuedConnection);
  }
}
