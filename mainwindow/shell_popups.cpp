#include "mainwindow/shell_popups.h"

#include <QPainter>

#include "core/color.h"
#include "core/panel/key_table.h"

ZEB_KeyBoardDlg::ZEB_KeyBoardDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Keyboard")) {}
void ZEB_KeyBoardDlg::PushPanelLamps() { zeb::PushPanelLamps(); }
void ZEB_KeyBoardDlg::PushUsbKeyboardLamps() { zeb::PushUsbKeyboardLamps(); }

ZEB_EditNumTipDlg::ZEB_EditNumTipDlg(QWidget* parent) : CHostedPage(IDD, parent, QString()) {}

ZEB_LockMachineDlg::ZEB_LockMachineDlg(QWidget* parent) : CHostedPage(IDD, parent, QString()) {}
