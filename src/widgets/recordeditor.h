#pragma once

#include "boxbinding.h"

#include <QDialog>

#include <functional>

class EditorButtons;
class QPushButton;
class RecordNavigator;
class RecordSet;

// The dialog of a record editor: its boxes bound to one table, and the question before typed
// input would be lost: moving with the navigator, Esc, 退出 and the window's close button ask
// "数据已修改，是否保存？" once the boxes were changed (see mayDropInput).
class RecordEditor : public QDialog
{
    Q_OBJECT
public:
    RecordEditor(const QString &table, QWidget *parent);

    void reject() override;
    void done(int result) override;

protected:
    // Writes the boxes; false, with the reason shown, when nothing was written.
    virtual bool store() = 0;
    // The navigator asks before it moves; the save button being off means nothing can be
    // saved, so nothing is asked.
    void guard(RecordNavigator *navigator, QPushButton *save);
    bool mayLeave();

    // Makes the navigator, OK and 退出 (m_nav, m_ok) and wires them: the navigator asks before
    // it moves and then runs `load`; OK runs `save`.
    void makeButtons(const std::function<void()> &load, const std::function<void()> &save);
    // Shows "修改记录" for the current row of `set` (the record being edited); while adding,
    // the record has no history yet and the button is off.
    void offerHistory(RecordSet *set, bool adding);
    // Lays `form` out above the buttons.
    void layOut(QWidget *form, int formStretch = 0);
    // The window title for the mode, and OK's caption: "新增(&A)" when adding.
    void showMode(bool adding, const QString &addTitle, const QString &editTitle,
                  const QString &saveCaption = QStringLiteral("保存(&S)"));
    // A post the database refused, or one left when the editor closes, is cancelled in `set`
    // so nothing stays pending in a shared set.
    void cancelPendingOnClose(RecordSet *set) { m_pending = set; }
    // Shows why a save through `set` failed. When another workstation changed the record after
    // it was read, asks whether to read it again (`reload`); otherwise the boxes keep their text.
    void refuseSave(const RecordSet &set, const QString &caption, const QString &text,
                    const std::function<void()> &reload);

    BoxBinding m_boxes;
    RecordNavigator *m_nav = nullptr;
    QPushButton *m_ok = nullptr;

private:
    QPushButton *m_save = nullptr;
    EditorButtons *m_buttons = nullptr;
    RecordSet *m_pending = nullptr;
    // A save made through the unsaved-input question.
    bool m_storedOnLeaving = false;
};
