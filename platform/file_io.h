#pragma once
// Reading a file only when it is a regular file of a sane size, and replacing a
// file's content without ever rewriting it in place.
//
// Reads open without blocking (a FIFO or a device never holds the program up),
// accept only regular files and refuse one beyond a bound no real file reaches.
//
// A replacement writes the new content into a temporary file in the target's
// folder and renames it over the target: the target holds either its old or its
// new content, never a part. Where the filesystem allows it the temporary file has
// no name until the moment before the rename, so a crash leaves nothing behind;
// elsewhere it is named ".<file>.zebtmp-XXXXXX" and held locked while it is
// written, and such files that a crashed run left are removed the first time
// this process replaces a file in that folder. When no temporary file can be
// made, nothing is written.
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace zeb {

// Upper bounds of what the readers accept.
inline constexpr std::int64_t kSettingsFileLimit = 16 * 1024 * 1024;  // settings and language files
inline constexpr std::int64_t kProjectFileLimit = 64 * 1024 * 1024;   // project, preset and device files

enum class FileReadResult { ok, missing, refused, failed };

// Opens name for reading when it is a regular file of at most limit bytes
// (limit < 0: no bound), without blocking on a FIFO or device. Returns the
// descriptor (blocking again, close-on-exec) and fills st; -1 otherwise, with
// result and why (a short reason for the log) filled and errno set.
int OpenRegularFileForReading(const QByteArray& name, std::int64_t limit, struct stat* st, FileReadResult* result,
                              const char** why);

// Reads the whole regular file at path, at most limit bytes; a file that grows
// beyond the bound while it is read is refused too. st (when given) gets the
// file's status as it was opened.
FileReadResult ReadRegularFile(const QString& path, std::int64_t limit, QByteArray& bytes, const char** why,
                               struct stat* st = nullptr);

// Text for a reason with errno: "why (strerror)".
QString ReasonText(const char* why, int err);

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // an uncommitted replacement is dropped
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts the new content of target (an absolute path without symbolic links,
  // of a regular file or of none yet) with a temporary file beside it. existing:
  // the target's status, whose permissions (and owner, where allowed) the new
  // file takes; null for a new file (0666 less the umask). False, errno set,
  // when no temporary file can be made there.
  bool Begin(const QByteArray& target, const struct stat* existing);
  // The temporary file's descriptor, open for writing.
  int Descriptor() const { return fd_; }
  // Puts the new content in place of the target. False, errno set, when that
  // fails; the target is then as it was.
  bool Commit();
  // Drops the new content; the target stays as it was.
  void Abandon();

 private:
  QByteArray target_;
  QByteArray tempName_;  // the temporary file's name once it has one
  int fd_ = -1;
};

// Replaces the content of the file at path with bytes, or makes the file when
// there is none, through a FileReplacement: the file holds its old or its new
// content and never a part, a symbolic link keeps pointing at the written file,
// and the file keeps its permissions. False when nothing was changed, with why
// (a short reason for the log) set and errno set; a path that names something
// other than a regular file, or a link to nothing, is refused.
bool ReplaceFileContent(const QString& path, const QByteArray& bytes, const char** why);

// Whether replacements may use unnamed temporary files (on by default). Tests
// turn it off to exercise named temporary files on a filesystem that has both.
void SetUnnamedTemporaryFilesAllowed(bool allowed);

// Removes the named temporary files in folder that no live writer holds (what a
// crashed run left).
void RemoveStaleTemporaryFiles(const QByteArray& folder);
// The same, the first time this process asks for folder. Replacements call it,
// and so do writers that find nothing to change.
void RemoveStaleTemporaryFilesOnce(const QByteArray& folder);
// Forgets which folders were swept: a forked process that stands for a new
// run sweeps again at its first write.
void ForgetSweptFolders();

}  // namespace zeb
