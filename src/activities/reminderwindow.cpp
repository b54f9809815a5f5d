/*
 * Shows, in a modal dialog, the activities due today for the current operator, read through
 * ActivityStore into a RecordSet that feeds a DataGrid. The constructor builds the grid, its
 * export and save-layout context menu, the pop-up check box and the buttons, then calls refresh.
 * refresh reopens the query, rebuilds the columns, updates the count label and widens the dialog
 * to fit. Double-clicking a row opens the activity editor on it.
 */
#include "reminderwindow.h"

#include "activityeditor.h"
#include "activitystore.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "remindersetting.h"
#include "widgets/datagrid.h"
#include "widgets/gridexport.h"
#include "widgets/gridprint.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
const QString kGridKey = QStringLiteral("Schedule");
const QString kTitle = QStringLiteral("联系活动提醒");

// Auto-default is off so that Enter pressed inside the dialog does not press whichever of these
// buttons last had focus.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

TFrm_Awoke1::TFrm_Awoke1(TFrm_Data &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_set(new RecordSet(data.db(), this)),
      m_grid(new DataGrid(this)), m_popUp(new QCheckBox(this)), m_menu(new QMenu(m_grid))
{
    setObjectName(QStringLiteral("Frm_Awoke1"));
    setWindowTitle(kTitle);
    resize(760, 420);

    m_popUp->setObjectName(QStringLiteral("CheckBox1"));
    m_popUp->setText(QStringLiteral("当天程序启动时弹出提醒窗口"));
    // The box starts from the stored setting, and each click writes the new state straight away
    // through setPopUp.
    m_popUp->setChecked(ReminderSetting::popUpWanted(m_data.ini()));
    connect(m_popUp, &QCheckBox::clicked, this, &TFrm_Awoke1::setPopUp);

    m_grid->setObjectName(QStringLiteral("Grid_Awoke"));
    m_grid->setRecordSet(m_set);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { editRow(m_grid->rowOf(index)); });
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_menu->addAction(QStringLiteral("导出"), this, [this] { ExportGridToExcel(m_set, m_grid); });
    m_menu->addAction(QStringLiteral("保存列属性"), this,
                      [this] { SaveGridLayout(m_grid, kGridKey, true); });
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->exec(m_grid->viewport()->mapToGlobal(at)); });

    auto *refreshButton = button("Btn_Refresh", QStringLiteral("刷新(&R)"), this);
    auto *printButton = button("Btn_Print", QStringLiteral("打印(&P)"), this);
    auto *exitButton = button("Btn_Exit", QStringLiteral("退出(&Q)"), this);
    connect(refreshButton, &QPushButton::clicked, this, &TFrm_Awoke1::refresh);
    connect(printButton, &QPushButton::clicked, this,
            [this] { PrintPreviewGrid(m_grid, kTitle, this); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Label_Count"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_popUp);
    buttons->addSpacing(16);
    buttons->addWidget(m_count);
    buttons->addStretch();
    buttons->addWidget(refreshButton);
    buttons->addWidget(printButton);
    buttons->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Filling the list here means a failing query shows its error box before the dialog itself
    // appears.
    refresh();
}

void TFrm_Awoke1::refresh()
{
    // On failure, the previous columns, count text and width stay as they were.
    if (!ActivityStore::openDue(*m_set, Clock::today(), ActivityStore::dueOwner(m_data.op()))) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("读取联系活动提醒失败：\n") + m_set->lastError());
        return;
    }
    BuildGridColumns(m_grid, m_set, kGridKey);
    m_count->setText(QStringLiteral("共 %1 条提醒").arg(m_set->rowCount()));
    fitToColumns();
}

// Wide enough for every shown column, as far as the screen allows.
void TFrm_Awoke1::fitToColumns()
{
    // Starts from everything beside the columns: the row header, both frame edges, a vertical
    // scroll bar's width and the layout's left and right margins.
    int width = m_grid->verticalHeader()->width() + 2 * m_grid->frameWidth() +
                m_grid->verticalScrollBar()->sizeHint().width() +
                layout()->contentsMargins().left() + layout()->contentsMargins().right();
    for (int column : m_grid->shownColumns())
        width += m_grid->columnWidth(column);
    const QScreen *screen = this->screen();
    // The cap is nine tenths of the available screen width, or the width itself when there is no
    // screen. Example: columns totalling 1500 on a 1280-wide screen give most = 1152, and
    // clamp(1500, 600, 1152) = 1152. A total of 450 is raised to 600.
    const int most = screen ? screen->availableGeometry().width() * 9 / 10 : width;
    resize(std::clamp(width, 600, std::max(600, most)), height());
}

void TFrm_Awoke1::setPopUp(bool wanted)
{
    if (!ReminderSetting::setPopUpWanted(m_data.ini(), wanted))
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("无法写入 ") + m_data.ini().path());
}

void TFrm_Awoke1::editRow(int row)
{
    // Rows outside 0 to rowCount-1, such as a stray index, open nothing.
    if (m_set->isEmpty() || row < 0 || row >= m_set->rowCount())
        return;
    // The set is moved first because the editor is given the whole set, not a row number.
    m_set->setCurrentRow(row);
    TFrm_AddSchedule editor(m_data, TFrm_AddSchedule::Mode::Edit, m_set, this);
    editor.exec();
    // The customer's activity page shows the change at once; this list waits for 刷新.
    if (editor.savedCount() > 0 && m_data.Qry_Schedule->isOpen())
        m_data.scheduleLink()->refresh();
}
