// Main window: the close, which saves the current project and ends the device link.
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_file.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/system_context.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/codepage.h"

#include <QFile>

// The preset load flags and the inputs' names are kept by the pages that edit
// them; until those pages hand them over, a rewrite carries them over from the
// project file as it stands, so saving never drops them.
void KeepProjectCommonData(const QString& path, ProjectCommonData& common) {
  QFile f(path);
  if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
  const QByteArray text = f.readAll();
  QByteArray section;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith("\xFF\xFE")) line.remove(0, 2);
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QByteArray key = line.left(eq);
    const QByteArray value = line.mid(eq + 1);
    bool ok = false;
    if ((section == "PRESETMAINLOAD" || section == "PRESETAUXLOAD") && key.startsWith("Preset-")) {
      const int p = key.mid(7).toInt(&ok);
      if (!ok || p < 0 || p >= ProjectCommonData::kPresets) continue;
      if (section == "PRESETMAINLOAD" && value == "1") common.presetMain[size_t(p)] = 1;
      if (section == "PRESETAUXLOAD" && value == "2") common.presetAux[size_t(p)] = 2;
    } else if (section == "IPBOARDREMARKENAME" && key.startsWith("IPREMARKNAME")) {
      const int i = key.mid(12).toInt(&ok);
      if (ok && i >= 0 && i < ProjectCommonData::kInputs)
        common.inputNames[size_t(i)] = zeb::FromNarrow(std::string_view(value.constData(), size_t(value.size())));
    }
  }
}

void CZEB_T1Dlg::SaveProjectOnClose() {
  const QString path = GetProjectFilePath();
  if (path.isEmpty()) {
    qCInfo(lcFiles) << "project not saved at close: no current project";
    return;
  }
  // The file is replaced only by a complete new one; with no machine state it stays as it is.
  ProjectCommonData common;
  KeepProjectCommonData(path, common);
  switch (WriteProjectFile(GetSystemContext(), path, nullptr, common)) {
    case ProjectWriteResult::Written: break;
    case ProjectWriteResult::NoState: qCInfo(lcFiles) << "project left as it was at close: no current machine" << path; break;
    case ProjectWriteResult::Failed: qCWarning(lcFiles) << "project could not be saved at close; the old file is kept" << path; break;
  }
}

void CZEB_T1Dlg::OnClose() {
  CompleteStartUp();
  CSystemContext& c = GetSystemContext();
  if (c.updateMode == 1) {
    c.updateMode = 0;
    IniWrite(GetModuleFolder() + QStringLiteral("Info.ini"), QStringLiteral("UpdateMode"), QStringLiteral("UpdateMode"),
             QStringLiteral("0"));
  } else {
    SaveProjectOnClose();
  }
  m_host.NotifyClosing();
  m_notifier.Stop();
  StopDeviceLink();
  EndDialog(2);
}
