#pragma once
// What the system pages ask the user through modal windows, behind one seam so
// that tests answer instead: the message box and the file-open dialog.
#include <QString>
#include <functional>

class QWidget;

namespace zeb {

struct SystemPageSeams {
  // The message box (ShowMessage): 1 when closed with OK.
  std::function<int(const QString& text, int flags)> showMessage;
  // A file-open dialog for PNG files; an empty path when cancelled.
  std::function<QString(QWidget* owner)> choosePngFile;
};

// The seams in force; the program's defaults unless a test installed others. UI thread only.
SystemPageSeams& CurrentSystemPageSeams();

class ScopedSystemPageSeams {
 public:
  explicit ScopedSystemPageSeams(SystemPageSeams seams);
  ~ScopedSystemPageSeams();
  ScopedSystemPageSeams(const ScopedSystemPageSeams&) = delete;
  ScopedSystemPageSeams& operator=(const ScopedSystemPageSeams&) = delete;

 private:
  SystemPageSeams saved_;
};

}  // namespace zeb
