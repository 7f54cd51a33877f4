/*
 * Reads and writes text by line over a raw descriptor, with a read-ahead buffer for reading. Open
 * detects the text form, checks the file and, for a whole rewrite, swaps its descriptor for that
 * of a temporary file. Reads pass through FillBuffer and writes through WriteBytes; both advance
 * m_filePos, from which GetPosition subtracts the bytes still unread. CloseFile decides from
 * m_wrote, m_writeFailed and its argument whether new content replaces the old. Errors leave as
 * CFileException, but Open reports its own through its result and the destructor swallows them.
 */
#include "core/files/stdio_file_ex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <exception>

#include "core/log.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/profile.h"

namespace {

constexpr std::size_t kNarrowLineBytes = CStdioFileEx::kNarrowPieceBytes;
constexpr std::size_t kReadAhead = 64 * 1024;

// EISDIR counts as access denied, the same cause Open gives a directory that fails its type check.
// An unlisted code becomes genericException.
int CauseFromErrno(int err) {
  switch (err) {
    case ENOENT: return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return CFileException::accessDenied;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return CFileException::badPath;
    case EMFILE:
    case ENFILE: return CFileException::tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return CFileException::diskFull;
    case EIO: return CFileException::hardIO;
    default: return CFileException::genericException;
  }
}

// Removes at most one line end. CR LF is tested first, since the single-character test alone would
// leave the CR of the pair.
void StripLineEnd(QString& line) {
  if (line.endsWith(QLatin1String("\r\n"))) line.chop(2);
  else if (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n'))) line.chop(1);
}

}  // namespace

// Walks back at most three bytes to the last lead byte and compares the length it announces with
// the bytes present. For a piece ending in E2 82, 82 is a continuation byte and E2 needs 3 bytes
// where 2 are there, so the result is 2. After a complete character the result is 0.
std::size_t CStdioFileEx::IncompleteUtf8Tail(const char* piece, std::size_t size) {
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto b = static_cast<unsigned char>(piece[size - back]);
    if ((b & 0xC0) == 0x80) continue;  // continuation byte: look further back
    std::size_t need = 0;
    if ((b & 0xE0) == 0xC0) need = 2;
    else if ((b & 0xF0) == 0xE0) need = 3;
    else if ((b & 0xF8) == 0xF0) need = 4;
    return need > back ? back : 0;
  }
  return 0;
}

CFileException::CFileException(int cause, int osError, const QString& fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {
  m_what = "file error " + std::to_string(cause) + " (" + std::strerror(osError) + ") on " + fileName.toStdString();
}

CStdioFileEx::CStdioFileEx() : m_readLimit(zeb::kProjectFileLimit) {}

CStdioFileEx::CStdioFileEx(const QString& fileName, unsigned openFlags) : m_readLimit(zeb::kProjectFileLimit) {
  // The destructor does not run after this throw; a failed Open has already closed its descriptor.
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw error;
}

CStdioFileEx::~CStdioFileEx() { CloseQuietly(); }

// Sets m_bUtf16Text, which picks ReadString's decoding, anew for each open. modeReadWrite does not
// contain the modeWrite bit, so a file opened for both is examined too. Without typeText no mark
// is looked for and the file is read as narrow text.
unsigned CStdioFileEx::PrepareOpenFlags(const QString& fileName, unsigned openFlags) {
  m_bUtf16Text = false;
  // Only a read of existing text looks for the byte-order mark.
  if ((openFlags & typeText) && !(openFlags & (modeCreate | modeWrite))) {
    m_bUtf16Text = IsUtf16File(fileName);
    if (m_bUtf16Text) openFlags = (openFlags & ~unsigned(typeText)) | typeBinary;
  }
  m_nOpenFlags = openFlags;
  return openFlags;
}

// A file that cannot be opened counts as not UTF-16, which leaves the error for Open to meet and
// report. So does a file of fewer than two bytes.
bool CStdioFileEx::IsUtf16File(const QString& fileName) {
  const int fd = zeb::OpenRegularFileForReading(QFile::encodeName(fileName), -1, nullptr, nullptr, nullptr);
  if (fd < 0) return false;
  unsigned char bom[2] = {0, 0};
  ssize_t got;
  do got = ::pread(fd, bom, 2, 0);
  while (got < 0 && errno == EINTR);
  ::close(fd);
  return got == 2 && bom[0] == 0xFF && bom[1] == 0xFE;
}

// Closes a file still open first, without reporting a failure of that close. The descriptor and
// position members are set only after the last check, so a failed call leaves the object closed.
bool CStdioFileEx::Open(const QString& fileName, unsigned openFlags, CFileException* error) {
  CloseQuietly();
  openFlags = PrepareOpenFlags(fileName, openFlags);
  const unsigned access = openFlags & 3u;
  const bool wholeRewrite = access == modeWrite && !(openFlags & modeNoTruncate);
  const QByteArray name = QFile::encodeName(fileName);
  auto fail = [&](int cause, int err, const char* why) {
    // A missing file is an everyday answer; anything else is worth a warning.
    if (err == ENOENT)
      qCInfo(lcFiles).noquote() << "text file not opened:" << fileName + QLatin1Char(':') << zeb::ReasonText(why, err);
    else
      qCWarning(lcFiles).noquote() << "text file not opened:" << fileName + QLatin1Char(':')
                                   << zeb::ReasonText(why, err);
    if (error != nullptr) *error = CFileException(cause, err, fileName);
    return false;
  };
  if (name.isEmpty()) return fail(CFileException::fileNotFound, ENOENT, "no file name");

  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;  // no FIFO or device holds the open up
  flags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
  // A whole rewrite opens without O_TRUNC: truncating here would destroy the old content before
  // the new content is complete.
  if (openFlags & modeCreate) flags |= O_CREAT | ((openFlags & modeNoTruncate) || wholeRewrite ? 0 : O_TRUNC);
  int fd = ::open(name.constData(), flags, 0666);
  if (fd < 0) {
    const int err = errno;
    return fail(CauseFromErrno(err), err, "cannot be opened");
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(CauseFromErrno(err), err, "cannot be examined");
  }
  // A directory can be opened read-only without an error, so the type has to be checked on the
  // descriptor.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(CFileException::accessDenied, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "is not a regular file");
  }
  if (access != modeWrite && static_cast<std::uint64_t>(st.st_size) > m_readLimit) {
    ::close(fd);
    return fail(CFileException::invalidFile, EFBIG, "is larger than any file of its kind");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  std::unique_ptr<zeb::FileReplacement> replacement;
  if (wholeRewrite) {
    // The descriptor only showed that the file may be written; the new content
    // goes to a temporary file beside it (beside the file a symbolic link names).
    ::close(fd);
    // canonicalFilePath is empty for a file that does not exist, so a new file must already have
    // been created by the open above.
    const QByteArray target = QFile::encodeName(QFileInfo(fileName).canonicalFilePath());
    if (target.isEmpty()) return fail(CFileException::fileNotFound, ENOENT, "cannot be found again");
    replacement = std::make_unique<zeb::FileReplacement>();
    if (!replacement->Begin(target, &st)) {
      const int err = errno;
      return fail(CauseFromErrno(err), err, "no temporary file can be made in its folder; the file stays as it was");
    }
    // This descriptor belongs to the replacement, so CloseFile ends it through Commit or Abandon
    // and not with close.
    fd = replacement->Descriptor();
  }
  m_fd = fd;
  m_replacement = std::move(replacement);
  m_fileName = fileName;
  m_buffer.clear();
  m_bufferPos = 0;
  m_filePos = 0;
  m_wrote = false;
  m_writeFailed = false;
  // An object opened while an exception is already unwinding starts from a count of 1.
  // CloseQuietly takes only a higher count than this as a sign of an unfinished rewrite.
  m_uncaughtAtOpen = std::uncaught_exceptions();
  return true;
}

void CStdioFileEx::ThrowError(int cause, int osError) const { throw CFileException(cause, osError, m_fileName); }

void CStdioFileEx::RequireOpen() const {
  if (m_fd < 0) ThrowError(CFileException::invalidFile, EBADF);
}

std::uint64_t CStdioFileEx::GetPosition() const {
  RequireOpen();
  // With 65536 bytes read ahead and 10 of them consumed, this gives 65536 - 65526 = 10.
  return m_filePos - (m_buffer.size() - m_bufferPos);
}

// During a whole rewrite this measures the temporary file, not the file it will replace.
std::uint64_t CStdioFileEx::GetLength() const {
  RequireOpen();
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) ThrowError(CauseFromErrno(errno), errno);
  return static_cast<std::uint64_t>(st.st_size);
}

// Reading ahead leaves the descriptor beyond the caller's position, so a write without this step
// would land too far on. With no unread bytes the two positions agree and no seek is needed.
void CStdioFileEx::DropReadBuffer() {
  if (m_bufferPos < m_buffer.size()) {
    const std::uint64_t pos = GetPosition();
    if (::lseek(m_fd, static_cast<off_t>(pos), SEEK_SET) < 0) ThrowError(CFileException::badSeek, errno);
    m_filePos = pos;
  }
  m_buffer.clear();
  m_bufferPos = 0;
}

// The read-ahead must go too, or the next read would continue from it. In a UTF-16 file the next
// ReadString finds position 0 and skips the mark again.
void CStdioFileEx::SeekToBegin() {
  RequireOpen();
  if (::lseek(m_fd, 0, SEEK_SET) < 0) ThrowError(CFileException::badSeek, errno);
  m_filePos = 0;
  m_buffer.clear();
  m_bufferPos = 0;
}

// Reads only when the buffer is used up, so callers can ask before each byte. False means the end
// of the file or the read limit; a read error throws.
bool CStdioFileEx::FillBuffer() {
  if (m_bufferPos < m_buffer.size()) return true;
  m_buffer.clear();
  m_bufferPos = 0;
  if (m_filePos >= m_readLimit) {
    // The file grew past the bound after it was opened: its reading ends here.
    if (m_filePos == m_readLimit)
      qCWarning(lcFiles).noquote() << "text file read stops at its bound of" << m_readLimit << "bytes:" << m_fileName;
    m_filePos = m_readLimit + 1;
    return false;
  }
  // Keeps a read from passing the limit: with a limit of 100000 and a full first read of 65536,
  // the second asks for 34464 bytes.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, m_readLimit - m_filePos));
  m_buffer.resize(want);
  ssize_t got;
  do got = ::read(m_fd, m_buffer.data(), want);
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int err = errno;
    // The resize above filled the buffer with zeros, which must not be taken for file content
    // after the throw.
    m_buffer.clear();
    ThrowError(CauseFromErrno(err), err);
  }
  m_buffer.resize(static_cast<std::size_t>(got));
  m_filePos += static_cast<std::uint64_t>(got);
  return got > 0;
}

bool CStdioFileEx::ReadString(QString& line) {
  RequireOpen();
  if (m_bUtf16Text) {
    if (GetPosition() == 0) {  // drop the byte-order mark
      for (int i = 0; i < 2 && FillBuffer(); ++i) ++m_bufferPos;
    }
    std::u16string units;
    bool any = false;
    for (;;) {
      unsigned char pair[2];
      int have = 0;
      while (have < 2 && FillBuffer()) pair[have++] = static_cast<unsigned char>(m_buffer[m_bufferPos++]);
      if (have < 2) break;  // end of file (a dangling odd byte is no character)
      any = true;
      // The low byte comes first, so 0A 00 is a line feed. Comparing whole units keeps 0A 01,
      // another character, from ending the line.
      const char16_t u = static_cast<char16_t>(pair[0] | (pair[1] << 8));
      if (u == u'\n') break;
      units.push_back(u);
    }
    // An empty line sets any through its LF and returns true; only the end of the file returns
    // false here.
    if (!any) return false;
    line = QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);  // the LF itself was not kept
    return true;
  }

  std::string piece;
  // An ASCII line of 5000 bytes plus LF comes out as 4095 and then 906 bytes, in two calls. The
  // loop turns more than once when a piece crosses the end of the read-ahead.
  while (piece.size() < kNarrowLineBytes && FillBuffer()) {
    const char* start = m_buffer.data() + m_bufferPos;
    const std::size_t avail = std::min(m_buffer.size() - m_bufferPos, kNarrowLineBytes - piece.size());
    const void* lf = std::memchr(start, '\n', avail);
    const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) + 1 : avail;
    piece.append(start, take);
    m_bufferPos += take;
    if (lf) break;
  }
  if (piece.empty()) return false;
  // CR LF counts as one character of a line, so a full piece that stops between
  // the two takes the LF too: the line ends here, with no empty line after it.
  if (piece.size() == kNarrowLineBytes && piece.back() == '\r' && FillBuffer() && m_buffer[m_bufferPos] == '\n') {
    piece.push_back('\n');
    ++m_bufferPos;
  }
  if (piece.size() == kNarrowLineBytes && piece.back() != '\n') {
    // A long line goes out in pieces; keep a character's bytes together in the next one.
    const std::size_t tail = IncompleteUtf8Tail(piece.data(), piece.size());
    if (tail > 0 && tail < piece.size()) {
      piece.resize(piece.size() - tail);
      // Moving the index back returns the tail to the next call, but only if all of it lies in the
      // current buffer.
      if (m_bufferPos >= tail) {
        m_bufferPos -= tail;
      } else {  // the tail straddles an earlier read-ahead: step the descriptor back
        const std::uint64_t pos = GetPosition() - tail;
        if (::lseek(m_fd, static_cast<off_t>(pos), SEEK_SET) < 0) ThrowError(CFileException::badSeek, errno);
        m_filePos = pos;
        m_buffer.clear();
        m_bufferPos = 0;
      }
    }
  }
  // Narrow files are read as text: the CR LF that ends a line arrives as LF, so a
  // line ending in CR CR LF keeps one CR before its LF and loses both below.
  if (piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0) piece.erase(piece.size() - 2, 1);
  // Narrow text ends at its first zero byte, as a C string would.
  const std::size_t nul = piece.find('\0');
  // The bytes after the zero are already consumed, so the next call does not return them.
  if (nul != std::string::npos) piece.resize(nul);
  line = zeb::FromNarrow(piece);
  StripLineEnd(line);
  return true;
}

// A write may accept only part of the data, so the loop goes on from there. m_writeFailed stays
// set until the next Open, so a later successful write cannot let an incomplete rewrite replace
// the file.
void CStdioFileEx::WriteBytes(const char* data, std::size_t size) {
  DropReadBuffer();
  while (size > 0) {
    const ssize_t put = ::write(m_fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      m_writeFailed = true;
      qCWarning(lcFiles).noquote() << "text file write failed:" << m_fileName + QLatin1Char(':')
                                   << zeb::ReasonText("", err);
      ThrowError(CauseFromErrno(err), err);
    }
    data += put;
    size -= static_cast<std::size_t>(put);
    m_filePos += static_cast<std::uint64_t>(put);
  }
  m_wrote = true;
}

void CStdioFileEx::WriteString(const QString& text) {
  RequireOpen();
  if (m_nOpenFlags & modeWriteUtf16) {
    // At position 0 even an empty text writes the mark and so counts as written. In narrow mode an
    // empty text writes nothing and leaves m_wrote unset.
    if (GetPosition() == 0) WriteBytes("\xFF\xFE", 2);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (const QChar c : text) {
      bytes.push_back(static_cast<char>(c.unicode() & 0xFF));
      bytes.push_back(static_cast<char>(c.unicode() >> 8));
    }
    if (!bytes.empty()) WriteBytes(bytes.data(), bytes.size());
    return;
  }
  const std::string bytes = zeb::ToNarrow(text);
  if (!bytes.empty()) WriteBytes(bytes.data(), bytes.size());
}

void CStdioFileEx::Close() { CloseFile(true); }

void CStdioFileEx::CloseFile(bool keepNewContent) {
  if (m_fd < 0) return;
  const int fd = m_fd;
  // Cleared before any step that can throw, so a second Close or the destructor does not repeat a
  // failed close.
  m_fd = -1;
  m_buffer.clear();
  m_bufferPos = 0;
  int err = 0;
  bool changed = m_wrote;
  if (std::unique_ptr<zeb::FileReplacement> replacement = std::move(m_replacement)) {
    // A whole rewrite: the new content replaces the file only when it is complete.
    changed = false;
    if (!m_wrote) {
      replacement->Abandon();  // nothing written: the file stays as it was
    } else if (m_writeFailed || !keepNewContent) {
      replacement->Abandon();
      qCWarning(lcFiles).noquote() << "text file left as it was: its rewrite did not finish:" << m_fileName;
    } else if (replacement->Commit()) {
      changed = true;
    } else {
      err = errno;
      qCWarning(lcFiles).noquote() << "text file left as it was: the new content cannot replace it:"
                                   << m_fileName + QLatin1Char(':') << zeb::ReasonText("", err);
    }
  } else if (::close(fd) != 0 && errno != EINTR) {
    err = errno;
    qCWarning(lcFiles).noquote() << "text file close failed:" << m_fileName + QLatin1Char(':')
                                 << zeb::ReasonText("", err);
  }
  // Comes before the throw, because bytes written in place have changed the file even when its
  // close reports an error.
  if (changed) zeb::InvalidateProfileCache(m_fileName);
  if (err != 0) ThrowError(CauseFromErrno(err), err);
}

void CStdioFileEx::CloseQuietly() noexcept {
  try {
    // Closed while an exception unwinds the writer: its rewrite is not finished.
    CloseFile(std::uncaught_exceptions() <= m_uncaughtAtOpen);
  } catch (...) {
  }
}

// The zero fill supplies the terminator, so "abc" needs bufferChars of at least 4. If the text
// does not fit, nothing is copied and the buffer stays all zero.
int CStdioFileEx::ToWide(const char* narrow, char16_t* buffer, int bufferChars, int codePage) {
  if (narrow == nullptr || buffer == nullptr || bufferChars <= 0) return 0;
  std::memset(buffer, 0, sizeof(char16_t) * static_cast<std::size_t>(bufferChars));
  const QString text = zeb::FromNarrow(narrow);  // every code page is the system's UTF-8 here
  if (text.size() + 1 > bufferChars) return 0;
  std::memcpy(buffer, text.utf16(), sizeof(char16_t) * static_cast<std::size_t>(text.size()));
  return static_cast<int>(text.size());
}

// The limit counts bytes, not characters: "é" takes 2 in UTF-8 and needs a buffer of 3. A text
// that does not fit is not cut short; the buffer stays zeroed.
int CStdioFileEx::ToMultiByte(const char16_t* wide, char* buffer, int bufferBytes, int codePage) {
  if (wide == nullptr || buffer == nullptr || bufferBytes <= 0) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(bufferBytes));
  const std::string bytes = zeb::ToNarrow(QStringView(wide));
  if (bytes.size() + 1 > static_cast<std::size_t>(bufferBytes)) return 0;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

// An empty text gives 1 for its terminator, while a null pointer gives 0.
int CStdioFileEx::MultiByteSize(const char16_t* wide, int codePage) {
  if (wide == nullptr) return 0;
  return static_cast<int>(zeb::NarrowSize(QStringView(wide)) + 1);
}
