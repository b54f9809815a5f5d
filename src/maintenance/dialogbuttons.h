#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

// The button row of the small settings dialogs: Btn_OK with its caption, then Btn_Close
// "关闭(&C)", which rejects the dialog. The caller connects Btn_OK.
QHBoxLayout *okCloseRow(QDialog *dialog, const QString &okCaption, QPushButton **ok);
