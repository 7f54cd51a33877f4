#include "presets/background_dlg.h"
#include "presets/presets_dlg.h"

ZEB_BackgroundDlg::ZEB_BackgroundDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Background")) {}
