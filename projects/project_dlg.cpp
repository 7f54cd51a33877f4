#include "projects/project_dlg.h"

ZEB_ProjectDlg::ZEB_ProjectDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("PROJECT")) {}
