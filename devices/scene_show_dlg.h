#pragma once
// ZEB_SceneShowDlg: the scrollable grid of scene cells inside the scene
// browser. It holds the browser's copy of the server's record, rebuilds the
// cells from a new record, merges the current state, and turns clicks on a
// cell header or a row button into requests to the media-server page.
#include <functional>
#include <memory>
#include <vector>

#include "devices/protocol/media_server_info.h"
#include "devices/server_player_cell.h"
#include "ui/mbase_dialog.h"
#include "ui/scroll_helper.h"

class ZEB_SceneShowDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr int kFirstCellId = 2048;
  static constexpr int kCellWidth = 220;
  static constexpr int kSelectedWidth = 330;
  // Scenes shown at most; layers outside 0..99 change no row.
  static constexpr int kMaxScenes = 1000;

  explicit ZEB_SceneShowDlg(QWidget* browser);
  ~ZEB_SceneShowDlg() override;

  bool OnInitDialog() override;
  void FillBackground(QPainter* dc, bool belowTitle) override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Where requests and record updates go (the media-server page).
  void SetPage(zeb::MessageTarget* page) { m_page = page; }
  // Where UM_SCENE_PLAY_STATE and UM_ENABLE_SCENE_BUTTONS go (the browser).
  void SetBrowser(QObject* browser, zeb::MessageTarget* target, std::function<void(int button, bool checked)> setButton) {
    m_browser = browser;
    m_browserTarget = target;
    m_setBrowserButton = std::move(setButton);
  }

  void SetServerInfo(const zeb::MediaServerInfo& r);
  void MergeCurrentInfo(const zeb::MediaServerInfo& r, const zeb::ServerScene& scene);
  void SetPlayAll(bool checked, int status, bool notify);
  void SetLoopAll(int notLooping, bool notify);
  void SetListPlayAll(bool listPlay, bool notify);
  void SetLockAll(bool locked, bool notify);

  // State, for the browser and tests.
  const zeb::MediaServerInfo& Record() const { return m_record; }
  int SceneCount() const { return m_sceneCount; }
  int RowCount() const { return m_rowCount; }
  int Capacity() const { return int(m_cells.size()); }
  bool IsReady() const { return m_ready; }
  ServerPlayerCell* Cell(int i) const;
  ScrollHelper* Scroller() const { return m_scroll.get(); }
  void OnSceneClick(QPoint screen);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void CreateInitialCells();
  ServerPlayerCell* MakeCell(int index, int id);
  void LayoutCells();
  void RebuildScenes();
  // The common end of a rebuild and a merge: the selected cell (-1: none)
  // shown selected and scrolled into view, the record's list-play and lock
  // states on the cells, and the grid ready for the next record.
  void FinishUpdate(int selected);
  void OnSceneCellCommand(int w, int cell);
  void OnTimer(unsigned id);
  void SendRequest(int kind, const QString& v1, const QString& v2);
  void SendRecord();
  void ScrollToSelection();
  int SelectedCell() const;

  std::vector<std::unique_ptr<ServerPlayerCell>> m_cells;
  int m_sceneCount = 10;
  int m_rowCount = 1;
  std::unique_ptr<ScrollHelper> m_scroll;
  zeb::MediaServerInfo m_record;
  int m_scrollTarget = 0;
  bool m_ready = true;
  zeb::MessageTarget* m_page = nullptr;
  QObject* m_browser = nullptr;
  zeb::MessageTarget* m_browserTarget = nullptr;
  std::function<void(int button, bool checked)> m_setBrowserButton;
  std::unique_ptr<zeb::IdTimers> m_timers;
};
