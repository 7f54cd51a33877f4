#pragma once
// Writes over several files that stand or fall together: each file is kept as
// it was (its bytes, or that there was none) before it is written, and when a
// later write fails every kept file is put back.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace zeb {

class FileRollback {
 public:
  // Keeps what is at path now: a regular file of at most limit bytes, or
  // nothing. False, with nothing kept, when something else is there or the
  // file cannot be read whole; the caller then writes nothing there.
  bool Keep(const QString& path, std::int64_t limit);
  // Puts every kept file back as it was, the last kept first: its old bytes,
  // or no file where there was none. False when one could not be put back (the
  // log says which).
  bool Restore();
  std::size_t KeptCount() const { return kept_.size(); }

 private:
  struct Kept {
    QString path;
    bool existed = false;
    QByteArray bytes;
  };
  std::vector<Kept> kept_;
};

}  // namespace zeb
