#include "layerpages/aux_set_dlg.h"

ZEB_AuxSetDlg::ZEB_AuxSetDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Aux Setting")) {}
