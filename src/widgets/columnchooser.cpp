/*
 * Lets the user move a grid key's field names between a hidden list and a shown list and writes
 * the choice back to T_FieldShow. The constructor fills both lists and wires the arrow buttons and
 * double-clicks to moveSelected and moveAll, each of which ends in updateButtons. accept writes
 * Show for every name in one transaction and emits applied before closing; choose turns that
 * signal into the caller's relayout callback. A file-wide guard pointer lets choose open only one
 * chooser at a time.
 */
#include "columnchooser.h"

#include "datagrid.h"
#include "gridsettings.h"
#include "model/database.h"
#include "model/recordset.h"
#include "seams.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {
// QPointer clears itself when the chooser is destroyed, so a destroyed chooser never blocks the
// next choose.
QPointer<TFrm_Field> g_active;
} // namespace

TFrm_Field::TFrm_Field(Database &db, const QString &key, QWidget *parent)
    : QDialog(parent), m_db(db), m_key(key)
{
    // Only the first chooser constructed becomes active. A second one built directly does not
    // replace it, and its destructor leaves the guard alone.
    if (!g_active)
        g_active = this;
    setWindowTitle(QStringLiteral("选择显示的字段"));
    m_left = new QListWidget(this);
    m_left->setObjectName(QStringLiteral("ListBox1"));
    m_right = new QListWidget(this);
    m_right->setObjectName(QStringLiteral("ListBox2"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("Btn_Add", QStringLiteral(">"));
    m_addAll = button("Btn_AddAll", QStringLiteral(">>"));
    m_del = button("Btn_Del", QStringLiteral("<"));
    m_delAll = button("Btn_DelAll", QStringLiteral("<<"));
    m_ok = button("Btn_OK", QStringLiteral("确定(&Y)"));
    m_ok->setDefault(true);
    m_cancel = button("Btn_Cancel", QStringLiteral("取消(&C)"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("未选择的字段"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("已选择的字段"), this), 0, 2);
    grid->addWidget(m_left, 1, 0);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : {m_add, m_addAll, m_del, m_delAll})
        middle->addWidget(b);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_right, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, [this] { moveSelected(m_left, m_right); });
    connect(m_del, &QPushButton::clicked, this, [this] { moveSelected(m_right, m_left); });
    connect(m_addAll, &QPushButton::clicked, this, [this] { moveAll(m_left, m_right); });
    connect(m_delAll, &QPushButton::clicked, this, [this] { moveAll(m_right, m_left); });
    connect(m_left, &QListWidget::itemDoubleClicked, this,
            [this] { moveSelected(m_left, m_right); });
    connect(m_right, &QListWidget::itemDoubleClicked, this,
            [this] { moveSelected(m_right, m_left); });
    connect(m_ok, &QPushButton::clicked, this, &TFrm_Field::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TFrm_Field::reject);
    fill();
}

TFrm_Field::~TFrm_Field()
{
    if (g_active == this)
        g_active = nullptr;
}

TFrm_Field *TFrm_Field::active()
{
    return g_active;
}

bool TFrm_Field::choose(Database &db, const QString &key, QWidget *parent,
                        const std::function<void()> &relayout)
{
    // Refuses while any chooser is alive, including one built without choose.
    if (g_active)
        return false;
    // On the stack: exec blocks until the dialog closes, and the destructor then clears the guard.
    TFrm_Field dialog(db, key, parent);
    if (relayout)
        connect(&dialog, &TFrm_Field::applied, &dialog, [relayout] { relayout(); });
    dialog.exec();
    return true;
}

void TFrm_Field::fill()
{
    // The same statement runs twice, with Show 0 for the left list and 1 for the right, so each
    // name lands in the list matching its stored flag. The table name is compared without case.
    const QString sql = QStringLiteral("SELECT Name FROM T_FieldShow WHERE Show = ? AND %1 "
                                       "ORDER BY ID")
                            .arg(m_db.equalsNoCase(QStringLiteral("TableName")));
    for (const QVariantList &r : m_db.rows(sql, {0, m_key}))
        m_left->addItem(r.value(0).toString());
    for (const QVariantList &r : m_db.rows(sql, {1, m_key}))
        m_right->addItem(r.value(0).toString());
    m_left->setCurrentRow(0);
    m_right->setCurrentRow(0);
    updateButtons();
}

void TFrm_Field::moveSelected(QListWidget *from, QListWidget *to)
{
    QListWidgetItem *item = from->currentItem();
    if (!item)
        return;
    // The moved item goes to the end of the target list. With the source now empty,
    // setCurrentRow(0) leaves no current item, and the next move returns early.
    to->addItem(from->takeItem(from->row(item)));
    from->setCurrentRow(0);
    if (to->currentRow() < 0)
        to->setCurrentRow(0);
    updateButtons();
}

void TFrm_Field::moveAll(QListWidget *from, QListWidget *to)
{
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    if (to->currentRow() < 0)
        to->setCurrentRow(0);
    updateButtons();
}

void TFrm_Field::updateButtons()
{
    m_add->setEnabled(m_left->count() > 0);
    m_addAll->setEnabled(m_left->count() > 0);
    m_del->setEnabled(m_right->count() > 0);
    m_delAll->setEnabled(m_right->count() > 0);
}

QStringList TFrm_Field::unselectedNames() const
{
    QStringList out;
    for (int i = 0; i < m_left->count(); ++i)
        out << m_left->item(i)->text();
    return out;
}

QStringList TFrm_Field::selectedNames() const
{
    QStringList out;
    for (int i = 0; i < m_right->count(); ++i)
        out << m_right->item(i)->text();
    return out;
}

void TFrm_Field::accept()
{
    const QString sql = QStringLiteral("UPDATE T_FieldShow SET Show = ? WHERE Name = ? AND %1")
                            .arg(m_db.equalsNoCase(QStringLiteral("TableName")));
    Transaction tx(m_db);
    bool ok = tx.ok();
    // Once ok is false, && skips every later exec, so the first failure stops the writes. Only
    // Show is written, so the order of the right list is not saved, and the next fill orders by ID
    // again.
    for (const QString &name : unselectedNames())
        ok = ok && m_db.exec(sql, {0, name.trimmed(), m_key});
    for (const QString &name : selectedNames())
        ok = ok && m_db.exec(sql, {1, name.trimmed(), m_key});
    ok = ok && tx.commit();
    // On failure the dialog stays open with the user's lists intact, so OK can be pressed again.
    if (!ok) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("保存字段设置失败：%1").arg(m_db.lastError()));
        return;
    }
    Prompt::info(this, QStringLiteral("提示"), QStringLiteral("修改完成！"));
    // Emitted before QDialog::accept, so the relayout runs while the dialog still exists.
    emit applied();
    QDialog::accept();
}

bool chooseGridColumns(DataGrid *grid)
{
    if (!grid || !grid->recordSet() || grid->gridKey().isEmpty())
        return false;
    // The chooser runs modally; if the grid is destroyed meanwhile, the guarded pointer turns null
    // and the relayout is skipped.
    QPointer<DataGrid> target(grid);
    return TFrm_Field::choose(grid->recordSet()->database(), grid->gridKey(), grid, [target] {
        if (target && target->recordSet())
            BuildGridColumns(target, target->recordSet(), target->gridKey());
    });
}
