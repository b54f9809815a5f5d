#pragma once

#include <QWidget>

class QDialog;
class QPushButton;
class RecordNavigator;

// The bottom row of a record editor: the four record buttons, Btn_History "修改记录" (hidden
// until the editor offers it), then Btn_OK (the default button, captioned by the editor) and
// Btn_Exit "退出(&Q)", which rejects the dialog.
class EditorButtons : public QWidget
{
    Q_OBJECT
public:
    explicit EditorButtons(QDialog *dialog);

    RecordNavigator *navigator() const { return m_nav; }
    QPushButton *ok() const { return m_ok; }
    QPushButton *history() const { return m_history; }

private:
    RecordNavigator *m_nav;
    QPushButton *m_ok;
    QPushButton *m_history;
};
