#pragma once
// What pages ask the user through modal windows, behind one seam so that tests
// answer instead: the message box, the file pickers and the colour picker.
// Every page area uses this one; a test installs answers with ScopedDialogSeams.
#include <QString>
#include <functional>
#include <optional>

#include "core/color.h"

class QPalette;
class QWidget;

namespace zeb {

struct DialogSeams {
  // The message box (ShowMessage): 1 when closed with OK.
  std::function<int(const QString& text, int flags)> showMessage;
  // A file-open dialog for PNG files; an empty path when cancelled.
  std::function<QString(QWidget* owner)> choosePngFile;
  // A file-open dialog for BMP pictures; an empty path when cancelled.
  std::function<QString(QWidget* owner)> chooseBmpFile;
  // A file-open dialog for any picture the program decodes (BMP, PNG, JPEG, GIF).
  std::function<QString(QWidget* owner)> choosePictureFile;
  // The colour picker, started at `initial`; nothing when cancelled.
  std::function<std::optional<ColorRef>(QWidget* owner, ColorRef initial)> chooseColor;
};

// The program's dark look for the file dialogs the default seams open.
QPalette FileDialogPalette();

// The seams in force; the program's defaults unless a test installed others. UI thread only.
DialogSeams& CurrentDialogSeams();

// Installs the given members (an empty member keeps the one in force) until destroyed.
class ScopedDialogSeams {
 public:
  explicit ScopedDialogSeams(DialogSeams seams);
  ~ScopedDialogSeams();
  ScopedDialogSeams(const ScopedDialogSeams&) = delete;
  ScopedDialogSeams& operator=(const ScopedDialogSeams&) = delete;

 private:
  DialogSeams saved_;
};

}  // namespace zeb
