#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"

ZEB_InputSrcDlg::ZEB_InputSrcDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Inputs")) {}
ZEB_InputSetDlg::ZEB_InputSetDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Input Setting")) {}
