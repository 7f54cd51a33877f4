#include "outputs/output_dlg.h"
#include "outputs/output_info_dlg.h"

ZEB_OutputDlg::ZEB_OutputDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("OUTPUT")) {}
ZEB_OutputInfoDlg::ZEB_OutputInfoDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Output")) {}
