// Projects: writing a whole project or preset file, reading it back into a
// preset snapshot or, for an open, into the current machine.
#include "core/files/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_format.h"
#include "core/log.h"
#include "core/records/machine_state.h"
#include "core/system_context.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/profile.h"

using namespace zeb::project;

namespace {

// Appends the lines of sections 1 to 5 to the text.
class FileFormatter : public FieldVisitor {
 public:
  FileFormatter(const MachineState& state, const ProjectCommonData& common, std::string& out)
      : state_(state), common_(common), out_(out) {}

  void Section(QLatin1StringView name) override {
    out_ += '[';
    out_.append(name.data(), std::size_t(name.size()));
    out_.append("]\r\n", 3);
  }
  void Field(QLatin1StringView, QLatin1StringView key, uint32_t offset, uint8_t width) override {
    char number[16];
    const auto r = std::to_chars(number, number + sizeof number, LoadField(state_, offset, width));
    KeyLine(key, std::string_view(number, std::size_t(r.ptr - number)));
  }
  void Time(QLatin1StringView, QLatin1StringView key) override {
    KeyLine(key, FormatFloat(common_.transitionTime).toLatin1().toStdString());
  }

  void KeyLine(QLatin1StringView key, std::string_view value) {
    out_.append(key.data(), std::size_t(key.size()));
    out_ += '=';
    out_.append(value);
    out_.append("\r\n", 2);
  }

 private:
  const MachineState& state_;
  const ProjectCommonData& common_;
  std::string& out_;
};

void AppendSection(std::string& out, const char* name, int n = -1) {
  out += '[';
  out += name;
  if (n >= 0) out += std::to_string(n);
  out += "]\r\n";
}

void AppendKey(std::string& out, const char* base, int n, std::string_view value) {
  out += base;
  out += std::to_string(n);
  out += '=';
  out += value;
  out += "\r\n";
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Creates the file holding FF FE when nothing exists at the path. False when it
// could neither be found nor made.
bool EnsureFileExists(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return true;
    qCWarning(lcFiles) << "project file not created:" << path << std::strerror(errno);
    return false;
  }
  const bool ok = WriteAll(fd, "\xFF\xFE", 2);
  const int err = errno;
  ::close(fd);
  if (!ok) qCWarning(lcFiles) << "project file not started:" << path << std::strerror(err);
  return ok;
}

// Fills the state from the file's lines in write order. Every lookup stores
// what the value text holds, found or not, so a missing key takes the value of
// the key found before it (0 before any).
class FieldReader : public FieldVisitor {
 public:
  FieldReader(ProjectLines& lines, MachineState& target, bool readTime)
      : lines_(lines), target_(target), readTime_(readTime) {}

  void Section(QLatin1StringView) override {}
  void Field(QLatin1StringView section, QLatin1StringView key, uint32_t offset, uint8_t width) override {
    Lookup(section, key);
    // A value is read as a number once, however many missing keys take it.
    if (!numberValid_) {
      number_ = value_.ToInt32();
      numberValid_ = true;
    }
    StoreField(target_, offset, width, number_);
  }
  void Time(QLatin1StringView section, QLatin1StringView key) override {
    Lookup(section, key);
    time_ = value_.ToTransitionTime();
  }
  bool StopBeforeTime() const override { return !readTime_; }
  float time() const { return time_; }

 private:
  void Lookup(QLatin1StringView section, QLatin1StringView key) {
    if (lines_.Lookup(section, key, value_)) numberValid_ = false;
  }

  ProjectLines& lines_;
  MachineState& target_;
  bool readTime_;
  ProjectValue value_;
  int32_t number_ = 0;
  bool numberValid_ = false;
  float time_ = 1.0f;
};

}  // namespace

void FillCommonFromContext(CSystemContext& ctx, ProjectCommonData& common) {
  common.transitionTime = ctx.transitionTime;
  for (int g = 0; g < ProjectCommonData::kGroups; ++g)
    for (int m = 0; m < ProjectCommonData::kGroupPlaces; ++m) {
      // A free place is 0: it must not pick up a machine at x.x.x.0.
      const uint8_t octet = ctx.groupMembers[g][m];
      common.groupMacs[size_t(g)][size_t(m)] = octet == 0 ? QString() : ctx.GetMacTextByLastOctet(octet);
    }
}

QByteArray FormatProjectFile(const MachineState& state, const ProjectCommonData& common) {
  std::string out;
  out.reserve(192 * 1024);
  FileFormatter formatter(state, common, out);
  WalkProjectFields(state, formatter);
  AppendSection(out, "PRESETMAINLOAD");
  for (int p = 0; p < ProjectCommonData::kPresets; ++p)
    if (common.presetMain[size_t(p)] == 1) AppendKey(out, "Preset-", p, "1");
  AppendSection(out, "PRESETAUXLOAD");
  for (int p = 0; p < ProjectCommonData::kPresets; ++p)
    if (common.presetAux[size_t(p)] == 2) AppendKey(out, "Preset-", p, "2");
  AppendSection(out, "IPBOARDREMARKENAME");
  for (int i = 0; i < ProjectCommonData::kInputs; ++i) {
    const QString& name = common.inputNames[size_t(i)];
    if (name.isEmpty()) continue;
    // A line end inside a name would split the line and shift every key after it.
    QString oneLine = name;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ').replace(QChar(0), u' ');
    AppendKey(out, "IPREMARKNAME", i, zeb::ToNarrow(oneLine));
  }
  for (int g = 0; g < ProjectCommonData::kGroups; ++g) {
    AppendSection(out, "GROUP", g);
    for (int m = 0; m < ProjectCommonData::kGroupPlaces; ++m)
      AppendKey(out, "MAC", m, common.groupMacs[size_t(g)][size_t(m)].toLatin1().toStdString());
  }
  return QByteArray(out.data(), qsizetype(out.size()));
}

ProjectWriteResult WriteProjectFileTo(const QString& path, const MachineState* state,
                                      const ProjectCommonData& common) {
  if (path.isEmpty()) {
    qCInfo(lcFiles) << "project file not written: no path";
    return ProjectWriteResult::Failed;
  }
  if (!state) {
    if (!EnsureFileExists(path.toLocal8Bit())) return ProjectWriteResult::Failed;
    qCInfo(lcFiles) << "project file not written: no machine state" << path;
    return ProjectWriteResult::NoState;
  }
  const QByteArray text = FormatProjectFile(*state, common);
  // A file its own reader would refuse is never written.
  if (text.size() > kProjectFileBound) {
    qCWarning(lcFiles) << "project file not written, the old one is kept:" << path << "its text of" << text.size()
                       << "bytes is beyond the bound of" << kProjectFileBound;
    return ProjectWriteResult::Failed;
  }
  // A missing file is made by the replacement itself, so a failed write leaves none.
  const char* why = "";
  const bool ok = zeb::ReplaceFileContent(path, text, &why);
  if (!ok) qCWarning(lcFiles) << "project file not written, the old one is kept:" << path << zeb::ReasonText(why, errno);
  zeb::InvalidateProfileCache(path);
  return ok ? ProjectWriteResult::Written : ProjectWriteResult::Failed;
}

ProjectWriteResult WriteProjectFile(CSystemContext& ctx, const QString& path, const MachineState* state,
                                    const ProjectCommonData& common) {
  ProjectCommonData all = common;
  FillCommonFromContext(ctx, all);
  return WriteProjectFileTo(path, state ? state : ctx.GetCurrentState(), all);
}

bool ReadPresetFile(const QString& path, MachineState& snapshot) {
  ProjectLines lines;
  if (!lines.Load(path)) return false;
  FieldReader reader(lines, snapshot, false);
  WalkProjectFields(snapshot, reader);
  return true;
}

ProjectReadResult ReadProjectFile(CSystemContext& ctx, const QString& path) {
  ProjectLines lines;
  bool tooLarge = false;
  if (!lines.Load(path, &tooLarge)) return tooLarge ? ProjectReadResult::TooLarge : ProjectReadResult::NotRead;
  MachineState* current = ctx.GetCurrentState();
  // Fields that the file does not hold keep the machine's own values.
  MachineState staging(current ? *current : ctx.defaultState);
  FieldReader reader(lines, staging, true);
  WalkProjectFields(staging, reader);
  if (!current) {
    qCInfo(lcFiles) << "project file not applied: no current machine" << path;
    ctx.transitionTime = reader.time();
    return ProjectReadResult::NoMachine;
  }
  if (!ctx.OutputBoardsEqual(current->boards, staging.boards)) {
    qCInfo(lcFiles) << "project file refused: its output boards differ from the machine's" << path;
    return ProjectReadResult::BoardsDiffer;
  }
  if (!ctx.InputsEqual(current->inputs, staging.inputs)) {
    qCInfo(lcFiles) << "project file refused: its inputs differ from the machine's" << path;
    return ProjectReadResult::InputsDiffer;
  }
  ctx.transitionTime = reader.time();
  ctx.NumberInputs(&staging);
  // The machine's own display choices survive (the file holds them too). Its
  // ETH map and AUX loop table are not in the file: the staging copy has them.
  staging.mainProgramBlock = current->mainProgramBlock;
  staging.auxProgramBlock = current->auxProgramBlock;
  *current = staging;
  return ProjectReadResult::Applied;
}
