#pragma once
// The Destination page (PAGE_DESTINATION): every machine of the machine list
// as a card in one row along the top, the search and group buttons below it,
// and the rear panel of the current machine in the lower part. A click on a
// card, after a confirmation, connects to that machine; the six group buttons
// open a group view in which machines are ticked, and "Comfirm" stores the
// ticked machines as the group's members. The page also drives the walk that
// links the current machine's IP video board (UM_LINK_ADAPTER).
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

#include "core/rect.h"
#include "platform/messages.h"
#include "ui/image_utils.h"
#include "ui/page_host.h"

class CGdipButton;
class ZEB_MachineBackDlg;
struct MachineRecord;
namespace zeb {
class MachineSearch;
class VideoLinkWalk;
}  // namespace zeb

class ZEB_DestinationDlg : public CHostedPage {
 public:
  static constexpr unsigned IDD = 164;
  static constexpr int kGroupButtons = 6;

  explicit ZEB_DestinationDlg(QWidget* parent = nullptr);
  ~ZEB_DestinationDlg() override;

  // --- Geometry (page client coordinates) ---
  // The client rectangle shrunk by 4 left, 36 top, 4 right, 4 bottom.
  static zeb::Rect PageArea(int clientWidth, int clientHeight);
  // Card k of the single row.
  static zeb::Rect CardRect(const zeb::Rect& area, int k);
  struct Layout {
    zeb::Rect search, confirm, all;
    std::array<zeb::Rect, kGroupButtons> groups;
    zeb::Rect rear;
    int dividerTop = 0;     // y of the first divider
    int dividerBottom = 0;  // y of the second (above the "All Destinations" row)
  };
  static Layout LayoutFor(const zeb::Rect& area);
  // The four text lines of a card: name, IP, video IP, MAC.
  static QStringList CardTexts(const MachineRecord& m);
  // The cards' text font: Arial bold of cell height 16.
  static QFont CardFont();

  // --- Operations the main window calls ---
  void OnDeviceEvent(int id, int value) override;
  // Machine search, online marks and selection changes end here too.
  void RefreshMachines();
  // RefreshMachines once the UI thread's current turn ends, however often asked before then.
  void ScheduleRefresh();
  void RepaintMachineCard(int machineNumber);
  void EnableGroupButtons();
  void OnGroupKey(int keyCode);
  void OnMachineAnswered();
  void OnAppClose();
  void OnHostClosing() override { OnAppClose(); }
  void ApplyLanguage() override;
  bool OnInitDialog() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // Command handlers of the page's buttons.
  void OnSearchCommand(int id);
  void OnGroupCommand(int id);
  // A click at p (client coordinates).
  void OnLButtonDown(zeb::Point p);

  // The search this page starts; found among its parent's children when not set.
  void AttachSearch(zeb::MachineSearch* search);
  zeb::MachineSearch* Search();

  // Probes.
  const QStringList& PendingMembers() const { return pending_; }
  bool IsPendingMember(const QString& ip) const { return pending_.contains(ip); }
  CGdipButton* GroupButton(int g) const;
  CGdipButton* AllButton() const { return all_.get(); }
  CGdipButton* ConfirmButton() const { return confirm_.get(); }
  CGdipButton* SearchButton() const { return search_.get(); }
  int SelectedMachine() const { return selected_; }
  ZEB_MachineBackDlg* RearPanel() const { return rear_.get(); }

  // The text of one row (position in the machine list); empty outside the list.
  static QString RowText(int position);
  // The rows in list order; "No machine found" while the list is empty.
  static QStringList Rows();
  // How many repaints the rows asked for (a test and benchmark probe).
  int RowRepaints() const { return rowRepaints_; }
  // How many times the rows were built again (a test and benchmark probe).
  int RowRefreshes() const { return refreshes_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void CreatePageButtons();
  void PlaceButtons();
  void ConnectTo(int machineNumber);
  void InvalidateCardStrip();
  void OnTimerId(unsigned id);
  void OnLinkAdapter(zeb::WPARAM wParam, zeb::LPARAM lParam);
  void ApplyWalkStep(int action, const QString& adapter);
  zeb::Rect Area() const;

  std::unique_ptr<CGdipButton> search_, confirm_, all_;
  std::array<std::unique_ptr<CGdipButton>, kGroupButtons> groups_;
  // A card's group-mark picture, decoded on first use.
  const ImageHolder& GroupMark(bool ticked);
  ImageHolder ticked_, empty_;
  QStringList pending_;
  QStringList shown_;
  int selected_ = 0;
  int rowRepaints_ = 0;
  int refreshes_ = 0;
  bool refreshPending_ = false;
  QPointer<zeb::MachineSearch> searchObj_;
  std::unique_ptr<zeb::IdTimers> timers_;
  std::unique_ptr<zeb::VideoLinkWalk> walk_;
  std::unique_ptr<ZEB_MachineBackDlg> rear_;
};
