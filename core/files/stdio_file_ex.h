#pragma once
// CStdioFileEx: the line-oriented text file of every file the program writes and
// reads line by line. It reads narrow (UTF-8) text and UTF-16LE text that starts
// with the byte-order mark FF FE, always handing out QStrings, and writes narrow
// text (or UTF-16LE on request with modeWriteUtf16).
//
// Writing never translates line ends: the caller's own CR LF is what the file gets.
// A file opened write-only without modeNoTruncate is rewritten whole and never in
// place: what is written goes to a temporary file beside it, which replaces the
// file when it is closed. So the file holds its old or its new content, never a
// part and never a stale tail; a writer that wrote nothing, failed on a write or
// was left by an exception leaves the file as it was. When no temporary file can
// be made in the file's folder, the open fails.
//
// Only regular files are opened (a FIFO or a device never blocks the open), and a
// file is read up to a bound (kProjectFileLimit unless SetReadLimit says
// otherwise): a larger file does not open for reading.
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace zeb {
class FileReplacement;
}

// The file error thrown by CStdioFileEx (and filled in by Open).
class CFileException : public std::exception {
 public:
  enum Cause {
    none = 0,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };
  CFileException() = default;
  CFileException(int cause, int osError, const QString& fileName);
  const char* what() const noexcept override { return m_what.c_str(); }

  int m_cause = none;
  int m_lOsError = 0;  // errno
  QString m_strFileName;

 private:
  std::string m_what;
};

class CStdioFileEx {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    modeWriteUtf16 = 0x20000,  // write UTF-16LE text (with FF FE at position 0)
  };

  CStdioFileEx();
  // Opens at once; throws CFileException when the file cannot be opened.
  CStdioFileEx(const QString& fileName, unsigned openFlags);
  virtual ~CStdioFileEx();
  CStdioFileEx(const CStdioFileEx&) = delete;
  CStdioFileEx& operator=(const CStdioFileEx&) = delete;

  // True when open; on failure fills error (when given) and returns false.
  virtual bool Open(const QString& fileName, unsigned openFlags, CFileException* error = nullptr);
  // Writes text as it stands (no line end added). Throws CFileException.
  virtual void WriteString(const QString& text);
  // Reads the next line without its line end; false at the end of the file.
  // Throws CFileException on a read error or when the file is not open.
  virtual bool ReadString(QString& line);

  // Closes the file (a write-only file is first cut to the end of what was written).
  // Throws CFileException when that fails; the destructor closes silently.
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  QString GetFilePath() const { return m_fileName; }
  std::uint64_t GetPosition() const;
  std::uint64_t GetLength() const;
  void SeekToBegin();

  // The most bytes a read takes from a file (at the next open); a larger file
  // does not open for reading, and reading stops there should it grow.
  void SetReadLimit(std::uint64_t bytes) { m_readLimit = bytes; }
  std::uint64_t GetReadLimit() const { return m_readLimit; }

  unsigned PrepareOpenFlags(const QString& fileName, unsigned openFlags);
  static bool IsUtf16File(const QString& fileName);

  // A narrow line longer than this many bytes is handed out in pieces of it.
  static constexpr std::size_t kNarrowPieceBytes = 4095;
  // Bytes at the end of a full piece that start a UTF-8 sequence the piece cuts
  // short: they go out with the next piece.
  static std::size_t IncompleteUtf8Tail(const char* piece, std::size_t size);

  // Conversions between narrow text in a code page (-1: the system's, UTF-8) and
  // UTF-16. Each converts up to the terminating zero and returns the count written
  // without the terminator; 0 when a pointer is null or the buffer is too small.
  static int ToWide(const char* narrow, char16_t* buffer, int bufferChars, int codePage = -1);
  static int ToMultiByte(const char16_t* wide, char* buffer, int bufferBytes, int codePage = -1);
  // Bytes ToMultiByte needs, terminator included.
  static int MultiByteSize(const char16_t* wide, int codePage = -1);

 protected:
  bool m_bUtf16Text = false;
  unsigned m_nOpenFlags = 0;
  int m_nCodePage = -1;

 private:
  void ThrowError(int cause, int osError) const;
  void RequireOpen() const;
  bool FillBuffer();
  void DropReadBuffer();
  void WriteBytes(const char* data, std::size_t size);
  void CloseQuietly() noexcept;
  void CloseFile(bool keepNewContent);

  int m_fd = -1;
  QString m_fileName;
  std::vector<char> m_buffer;     // bytes read ahead of the logical position
  std::size_t m_bufferPos = 0;
  std::uint64_t m_filePos = 0;     // the descriptor's position (end of the read-ahead)
  std::uint64_t m_readLimit;
  std::unique_ptr<zeb::FileReplacement> m_replacement;  // a whole rewrite: the new content until Close
  bool m_wrote = false;
  bool m_writeFailed = false;
  int m_uncaughtAtOpen = 0;
};
