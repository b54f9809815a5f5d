#pragma once

#include <QWidget>

class QDialog;
class QPushButton;
class RecordNavigator;

// The bottom row of a record editor: the four record buttons, then Btn_OK (the default
// button, captioned by the editor) and Btn_Exit "退出(&Q)", which rejects the dialog.
class EditorButtons : public QWidget
{
    Q_OBJECT
public:
    explicit EditorButtons(QDialog *dialog);

    RecordNavigator *navigator() const { return m_nav; }
    QPushButton *ok() const { return m_ok; }

private:
    RecordNavigator *m_nav;
    QPushButton *m_ok;
};
