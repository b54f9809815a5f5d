#pragma once

#include "boxbinding.h"

#include <QDialog>

class QPushButton;
class RecordNavigator;

// The dialog of a record editor: its boxes bound to one table, and the question before typed
// input would be lost: moving with the navigator, Esc, 退出 and the window's close button ask
// "数据已修改，是否保存？" once the boxes were changed (see mayDropInput).
class RecordEditor : public QDialog
{
    Q_OBJECT
public:
    RecordEditor(const QString &table, QWidget *parent);

    void reject() override;

protected:
    // Writes the boxes; false, with the reason shown, when nothing was written.
    virtual bool store() = 0;
    // The navigator asks before it moves; the save button being off means nothing can be
    // saved, so nothing is asked.
    void guard(RecordNavigator *navigator, QPushButton *save);
    bool mayLeave();

    BoxBinding m_boxes;

private:
    QPushButton *m_save = nullptr;
};
