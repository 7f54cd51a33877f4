#include "system/misc_dlg.h"

ZEB_MiscDlg::ZEB_MiscDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("MISC")) {}
