#include "presets/background_dlg.h"
#include "presets/effect_dlg.h"
#include "presets/presets_dlg.h"

ZEB_EffectDlg::ZEB_EffectDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Transition Effect")) {}
ZEB_BackgroundDlg::ZEB_BackgroundDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Background")) {}
