/*
 * Builds two hosted pages, passing each one's dialog id, parent and title to CHostedPage.
 */
#include "presets/effect_dlg.h"
#include "presets/presets_dlg.h"

ZEB_PresetsDlg::ZEB_PresetsDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Presets")) {}
ZEB_EffectDlg::ZEB_EffectDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Transition Effect")) {}
