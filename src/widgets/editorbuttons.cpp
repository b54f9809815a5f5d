/*
 * Builds the editor's bottom row from left to right: navigator, a stretch, history, OK, exit;
 * every button is a child of this widget.
 */
#include "editorbuttons.h"

#include "recordnavigator.h"
#include "saveshortcut.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

EditorButtons::EditorButtons(QDialog *dialog) : QWidget(dialog)
{
    m_nav = new RecordNavigator(this);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    // OK is the default button, so Enter saves.
    m_ok->setDefault(true);
    addSaveShortcut(m_ok);
    m_history = new QPushButton(QStringLiteral("修改记录"), this);
    m_history->setObjectName(QStringLiteral("Btn_History"));
    // The other buttons never become default through focus, so Enter stays on OK.
    m_history->setAutoDefault(false);
    m_history->hide();
    auto *exit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    exit->setObjectName(QStringLiteral("Btn_Exit"));
    exit->setAutoDefault(false);
    // Exit only rejects the dialog; nothing is saved.
    connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_nav);
    row->addStretch();
    row->addWidget(m_history);
    row->addWidget(m_ok);
    row->addWidget(exit);
}
