#pragma once
// The shell's machine search until the Destination page takes it over: the
// local adapters one after the other, each bound to the link and sent one
// CMD_SEARCH broadcast, with 5 seconds for an answer before the next adapter.
// Runs from a timer on the UI thread; nothing waits.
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
  // False when there was nothing to search on.
  bool Start();
  // The current machine answered: the search ends, and the adapter it answered
  // on becomes the host adapter the inquiry announces.
  void OnMachineAnswered();

  bool IsSearching() const { return searching_; }
  const QStringList& Adapters() const { return adapters_; }

  // One adapter: bind the link to it and broadcast CMD_SEARCH carrying its
  // address. False when nothing went out.
  static bool SearchOnAdapter(const QString& adapter);
  // The local adapters' IPv4 texts, in the system's order, without those that
  // begin with '0'.
  static QStringList LocalAdapterList();

 private:
  void NextAdapter();
  void End();

  QTimer timer_;
  QStringList adapters_;
  int position_ = 0;
  QString currentAdapter_;
  bool searching_ = false;
};

}  // namespace zeb
