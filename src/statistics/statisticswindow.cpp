/*
 * A window that runs any statistics screen from its definition. The constructor builds the
 * criteria widgets, keyed by name in m_boxes, and the buttons. It then opens an empty result so
 * the grid has its column titles. A search gathers the filled criteria in joinOrder, adds the
 * scope, builds a StatisticsQuery and opens the record set keyed by the source's key column.
 * m_last holds the last query that succeeded; refresh, the Excel export and the chart window all
 * depend on it, and before the first search it is empty.
 */
#include "statisticswindow.h"

#include "chartwindow.h"

#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/columnchooser.h"
#include "widgets/datagrid.h"
#include "widgets/dropdowncombo.h"
#include "widgets/gridexport.h"
#include "widgets/gridprint.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"
#include "widgets/tickdateedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Kind = CriterionDefinition::Kind;

// Default start of the date criteria, taken from Clock::today.
QDate firstOfMonth()
{
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1);
}
} // namespace

StatisticsWindow::StatisticsWindow(TFrm_Data &data, StatisticsDefinition def, QWidget *parent)
    : QWidget(parent), m_data(data), m_def(std::move(def)), m_set(new RecordSet(data.db(), this))
{
    setObjectName(QLatin1String(m_def.objectName));
    setWindowTitle(QString::fromUtf8(m_def.caption));
    m_set->setObjectName(QStringLiteral("Qry_relation"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setRecordSet(m_set);
    m_grid->setFooterVisible(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &StatisticsWindow::contextMenu);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &StatisticsWindow::openCurrent);

    auto *top = new QHBoxLayout;
    top->addWidget(buildCriteria(), 1);
    top->addWidget(buildButtons());
    auto *col = new QVBoxLayout(this);
    col->addLayout(top);
    col->addWidget(m_grid, 1);
    layoutEmpty();
}

void StatisticsWindow::layoutEmpty()
{
    // No rows, but the source's columns: the titles are there before the first search.
    if (m_set->open(
            QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(m_def.source))))
        BuildGridColumns(m_grid, m_set, QLatin1String(m_def.gridKey));
}

bool StatisticsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *combo = qobject_cast<QComboBox *>(watched);
        // While a combo's popup is open, Enter chooses the item instead of searching.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !(combo && combo->view()->isVisible())) {
            search();
            // Returning true consumes the key, so the widget never sees Enter itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *StatisticsWindow::buildCriteria()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    // Counts the widgets placed on each row. Each criterion takes a label column and a widget
    // column; for example, the third visible one on row 1 goes to columns 4 and 5.
    QHash<int, int> used;
    for (const CriterionDefinition &c : std::as_const(m_def.criteria)) {
        QWidget *w = criterionWidget(c, panel);
        // Hidden criteria are kept here too, so filledCriteria and clear still find them.
        m_boxes.insert(QLatin1String(c.name), w);
        if (c.kind == Kind::Hidden) {
            // A hidden criterion takes no grid slot, so the visible ones on its row stay packed to
            // the left.
            w->setVisible(false);
            continue;
        }
        const int at = used[c.row]++;
        grid->addWidget(new QLabel(QString::fromUtf8(c.label), panel), c.row, at * 2);
        grid->addWidget(w, c.row, at * 2 + 1);
    }
    return panel;
}

QWidget *StatisticsWindow::criterionWidget(const CriterionDefinition &c, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (c.kind) {
    case Kind::Box:
    case Kind::Hidden:
        w = new QLineEdit(parent);
        break;
    case Kind::List: {
        auto *combo = new DropDownCombo(parent);
        TFrm_Data &data = m_data;
        const QString list = QLatin1String(c.list);
        // The list is read when the combo asks for it; data is captured by reference, and the list
        // name by value.
        combo->setSource([&data, list] {
            return list == QLatin1String("countries")
                       ? data.countryNames()
                       : data.nameList(list, TFrm_Data::NameOrder::AsEntered);
        });
        w = combo;
        break;
    }
    case Kind::TickDate: {
        auto *d = new TickDateEdit(parent);
        // Unticked at the start, so the date does not take part until the operator ticks it.
        d->setChecked(false);
        d->setDate(c.match == CriterionDefinition::Match::OnOrAfter ? firstOfMonth()
                                                                    : Clock::today());
        w = d;
        break;
    }
    case Kind::Date: {
        auto *d = new QDateEdit(parent);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // A plain date has no tick and always takes part; the defaults give the current month.
        d->setDate(c.match == CriterionDefinition::Match::TextFrom ? firstOfMonth()
                                                                   : Clock::today());
        w = d;
        break;
    }
    }
    w->setObjectName(QLatin1String(c.name));
    // Enter in any criterion runs "查询".
    w->installEventFilter(this);
    return w;
}

QWidget *StatisticsWindow::buildButtons()
{
    auto *w = new QWidget(this);
    auto *col = new QGridLayout(w);
    auto button = [&](const char *name, const char *caption, int at) {
        auto *b = new QPushButton(QString::fromUtf8(caption), w);
        b->setObjectName(QLatin1String(name));
        // Three buttons to a row. The optional buttons shift those after them: with clear and
        // chart present, "退出" is number 5, at row 1, column 2.
        col->addWidget(b, at / 3, at % 3);
        return b;
    };
    int at = 0;
    connect(button("BitBtn1", "查询&F", at++), &QPushButton::clicked, this,
            &StatisticsWindow::search);
    if (m_def.hasClear)
        connect(button("BitBtn2", "清空&D", at++), &QPushButton::clicked, this,
                &StatisticsWindow::clear);
    connect(button("SpeedButton1", "Excel", at++), &QPushButton::clicked, this,
            &StatisticsWindow::exportExcel);
    connect(button("Btn_Print", "打印&P", at++), &QPushButton::clicked, this,
            &StatisticsWindow::print);
    if (!m_def.charts.isEmpty())
        connect(button("Btn_Chart", "图表&C", at++), &QPushButton::clicked, this,
                &StatisticsWindow::chart);
    connect(button("BitBtn5", "退出&Q", at++), &QPushButton::clicked, this, &QWidget::close);
    return w;
}

QList<FilledCriterion> StatisticsWindow::filledCriteria() const
{
    QList<FilledCriterion> out;
    // Going through joinOrder rather than criteria sets the order of the conditions and their
    // parameters. Names with no criterion or widget are skipped.
    for (const char *name : m_def.joinOrder) {
        const auto it = std::find_if(
            m_def.criteria.cbegin(), m_def.criteria.cend(),
            [name](const CriterionDefinition &c) { return qstrcmp(c.name, name) == 0; });
        QWidget *w = m_boxes.value(QLatin1String(name));
        if (it == m_def.criteria.cend() || !w)
            continue;
        // Blanks alone count as filled: the text is searched as typed.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && !e->text().isEmpty())
            out << FilledCriterion{*it, e->text()};
        else if (auto *c = qobject_cast<QComboBox *>(w); c && !c->currentText().isEmpty())
            out << FilledCriterion{*it, c->currentText()};
        else if (auto *t = qobject_cast<TickDateEdit *>(w); t && t->isChecked())
            out << FilledCriterion{*it, t->date()};
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            out << FilledCriterion{*it, d->date()};
    }
    return out;
}

bool StatisticsWindow::search()
{
    const QList<FilledCriterion> filled = filledCriteria();
    // Only screens that require a criterion refuse an empty search; activities runs it over every
    // row within the scope.
    if (filled.isEmpty() && m_def.needsCriterion) {
        Prompt::info(this, QStringLiteral("提示"), QStringLiteral("没有查询项目!"));
        return false;
    }
    return run(query(filled));
}

StatisticsQuery StatisticsWindow::query(const QList<FilledCriterion> &filled)
{
    QVariantList scopeParams;
    // The scope is worked out again for each query, so it follows the operator's rights at that
    // moment.
    const QString scope = m_def.scope ? m_def.scope(m_data, scopeParams) : QString();
    return StatisticsQuery::build(m_data.db(), m_def, filled, scope, scopeParams);
}

bool StatisticsWindow::run(const StatisticsQuery &q)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Keyed: a statistics list can hold every bill of the office.
    const bool ok = m_set->openKeyed(QLatin1String(m_def.source), QLatin1String(m_def.keyColumn),
                                     q.where, q.params, q.orderBy);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // On failure the list is closed and m_last keeps the previous query, so refresh and the
        // chart still use the last search that succeeded.
        m_set->close();
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("查询失败：") + m_set->lastError());
        return false;
    }
    m_last = q;
    // Columns are rebuilt after each open, following the saved layout for gridKey.
    BuildGridColumns(m_grid, m_set, QLatin1String(m_def.gridKey));
    return true;
}

void StatisticsWindow::clear()
{
    // Line edits, hidden ones included, and combo texts are cleared. Date widgets keep their dates
    // and tick state.
    for (QWidget *w : std::as_const(m_boxes)) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(QString());
    }
}

bool StatisticsWindow::refresh()
{
    // Before the first search: the whole source, within the operator's scope.
    return run(m_last.sql.isEmpty() ? query({}) : m_last);
}

void StatisticsWindow::exportExcel()
{
    // Before the first search the list shows only its titles: nothing was asked for yet.
    if (m_last.sql.isEmpty()) {
        Prompt::info(this, QStringLiteral("提示"),
                     QStringLiteral("数据没有显示不能导出成Excel文件!"));
        return;
    }
    ExportGridToExcel(m_set, m_grid);
}

void StatisticsWindow::print()
{
    // Codes and dates keep to one line across a landscape page.
    PrintPreviewGrid(m_grid, QString::fromUtf8(m_def.printTitle), this, true);
}

TFrm_Chart *StatisticsWindow::chart()
{
    if (m_def.charts.isEmpty())
        return nullptr;
    // The chart counts what the list shows: nothing before the first search.
    if (m_last.sql.isEmpty()) {
        Prompt::info(this, QStringLiteral("提示"),
                     QStringLiteral("请先查询，图表按列表的查询条件统计。"));
        return nullptr;
    }
    // Each click opens a new window holding a copy of m_last, so later searches do not change it;
    // it is deleted when closed.
    auto *w = new TFrm_Chart(m_data.db(), m_def, m_last, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

void StatisticsWindow::openCurrent()
{
    // Screens without an open action or code column, a closed list, and no current row all do
    // nothing.
    if (!m_def.open || !m_def.codeColumn || !m_set->isOpen() || m_set->currentRow() < 0)
        return;
    m_def.open(m_data, m_set->value(QLatin1String(m_def.codeColumn)).toString(), this);
}

void StatisticsWindow::contextMenu(const QPoint &at)
{
    QMenu menu(this);
    const QString key = QLatin1String(m_def.gridKey);
    menu.addAction(QStringLiteral("设置列显示"), this, [this, key] {
        // After the operator picks columns, the callback rebuilds the grid from the new choice.
        TFrm_Field::choose(m_data.db(), key, this,
                           [this, key] { BuildGridColumns(m_grid, m_set, key); });
    });
    menu.addAction(QStringLiteral("保存列属性"), this,
                   [this, key] { SaveGridLayout(m_grid, key, true); });
    menu.addAction(QStringLiteral("刷新"), this, &StatisticsWindow::refresh);
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the grid.
    menu.exec(m_grid->viewport()->mapToGlobal(at));
}
