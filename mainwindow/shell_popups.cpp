#include "mainwindow/shell_popups.h"

#include <QPainter>

#include "core/color.h"
#include "core/panel/key_table.h"

ZEB_LockMachineDlg::ZEB_LockMachineDlg(QWidget* parent) : CHostedPage(IDD, parent, QString()) {}
