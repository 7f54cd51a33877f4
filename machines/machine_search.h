#pragma once
// The machine search of the Destination page: the local adapters one after
// the other, each bound to the link and sent one CMD_SEARCH broadcast, with
// 5 seconds for an answer before the next adapter. Runs from a timer on the
// UI thread; nothing waits. The busy window, the clearing of the machine pages
// and the offline mark go to the owner window (the search's QObject parent)
// as its messages.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace zeb {

class MachineSearch : public QObject {
  Q_OBJECT
 public:
  static constexpr int kAdapterPeriodMs = 5000;

  explicit MachineSearch(QObject* parent = nullptr);

  // Starts a search: nothing while one runs or an inquiry runs; otherwise the
  // panel is unlocked, the machine list emptied and the first adapter searched.
  // False when no search started.
  bool Start();
  // The current machine answered: the search ends, and the adapter it answered
  // on becomes the host adapter the inquiry announces. Outside a search only
  // the host adapter is taken again.
  void OnMachineAnswered();

  bool IsSearching() const { return searching_; }
  const QStringList& Adapters() const { return adapters_; }
  int Position() const { return position_; }
  QString CurrentAdapter() const { return currentAdapter_; }

  // One adapter: bind the link to it and broadcast CMD_SEARCH carrying its
  // address. False when nothing went out.
  static bool SearchOnAdapter(const QString& adapter);
  // The local adapters' IPv4 texts, in the system's order, without those that
  // begin with '0'.
  static QStringList LocalAdapterList();
  // The adapters a search walks while machineIp is current: an adapter is
  // dropped only when each of its first three parts differs, as text, from
  // the machine's. A machine text that is empty or not IPv4 keeps them all.
  static QStringList FilterAdapters(const QStringList& adapters, const QString& machineIp);
  // The local list filtered against the current machine.
  static QStringList BuildAdapterList();

 signals:
  // A search begins: the page disables its group buttons and redraws its cards.
  void SearchStarting();
  // The machine list or the current machine changed.
  void CardsChanged();
  // The search ended without an answer.
  void SearchEnded();

 private:
  void NextAdapter();
  void End();
  void HideBusy();

  QTimer timer_;
  QStringList adapters_;
  int position_ = 0;
  QString currentAdapter_;
  bool searching_ = false;
};

}  // namespace zeb
