/*
 * Defines the constructors of the four layer pages, each just passing IDD, the parent and its own
 * text to CHostedPage; LAYER and Layer differ only in case.
 */
#include "layers/color_keyer_dlg.h"
#include "layers/layer_dlg.h"
#include "layers/layer_info_dlg.h"
#include "layers/layer_temp_dlg.h"

ZEB_LayerDlg::ZEB_LayerDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("LAYER")) {}
ZEB_LayerInfoDlg::ZEB_LayerInfoDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Layer")) {}
ZEB_ColorKeyerDlg::ZEB_ColorKeyerDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Color Keyer")) {}
ZEB_LayerTempDlg::ZEB_LayerTempDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("LAYER TEMPLATE")) {}
