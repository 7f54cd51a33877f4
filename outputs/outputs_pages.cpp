/*
 * Builds the page by passing IDD and the text "Output" to CHostedPage.
 */
#include "outputs/output_info_dlg.h"

ZEB_OutputInfoDlg::ZEB_OutputInfoDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Output")) {}
