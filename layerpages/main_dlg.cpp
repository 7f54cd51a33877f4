#include "layerpages/main_dlg.h"

ZEB_MainDlg::ZEB_MainDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("MAIN")) {}
