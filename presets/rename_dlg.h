#pragma once
// The rename dialog of the presets page: one name edit the size of a name
// picture and an OK button. A commit draws the picture of the name and hands
// name, picture and the preset the dialog was opened for to the page that
// opened it, which stores both; once they are stored the picture goes to the
// keyboard when that preset is on the shown page.
#include <QImage>
#include <QString>
#include <functional>

#include "ui/framed_edit.h"
#include "ui/gdip_button.h"
#include "ui/mbase_dialog.h"

class ZEB_RenameDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 218;
  static constexpr int IDC_RENAME_EDIT = 1256;
  static constexpr int IDC_RENAME_OK = 1345;
  static constexpr int kWidth = 463, kHeight = 266;

  explicit ZEB_RenameDlg(QWidget* parent = nullptr);
  ~ZEB_RenameDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  void ShowPanel(bool show) override;
  bool PreTranslateMessage(QKeyEvent* e) override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  void SetPreset(int preset, const QString& name);
  void SetShownPage(int page) { m_shownPage = page; }
  // What a commit calls (at once) with the preset, its new name and the name's
  // picture: true when both were stored, with the last picture file written
  // (empty for none); false when nothing was stored.
  using Renamed = std::function<bool(int preset, const QString& name, const QImage& picture, QString* lastPicture)>;
  void SetOnRenamed(Renamed renamed) { m_renamed = std::move(renamed); }
  QString GetName() const { return m_name; }
  int Preset() const { return m_preset; }
  int ShownPage() const { return m_shownPage; }

  void OnOk();
  CMyEdit& Edit() { return m_edit; }
  CGdipButton& OkButton() { return m_ok; }

 protected:
  // The title "Rename WorkSpace" is drawn centred in the title bar.
  void paintEvent(QPaintEvent* e) override;

 private:
  int m_preset = 0;
  int m_shownPage = 0;
  CMyEdit m_edit;
  CGdipButton m_ok;
  QString m_name;
  Renamed m_renamed;
};
