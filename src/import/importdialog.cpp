/*
 * Dialog that edits the T_Import mapping rows of one target and imports the sheet through
 * CustomerImport. In the grid only the header column is editable, through a picker over the
 * sheet's headers. Before each run, storePending commits any open edit and posts it, and
 * acceptMappings reads the active mappings back from the database and checks them. runImport then
 * calls CustomerImport::run on the held rows, or on rows streamed again from the file. During a
 * run the progress callback pumps events so that Cancel can set m_cancelled; afterwards the
 * outcome fills the failure list and enables saving the failed rows.
 */
#include "importdialog.h"

#include "failedrows.h"
#include "failurelist.h"
#include "model/apphome.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "sheetreader.h"
#include "widgets/datagrid.h"
#include "widgets/gridexport.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"
#include "widgets/textlimitbox.h"
#include "widgets/worknote.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("提示");

// The column nobody edits: the target column's caption.
class ReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor keeps the caption column fixed even though the model is editable.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        return nullptr;
    }
};

// The sheet's headers to pick from; an empty entry clears the mapping.
class HeaderPickDelegate : public QStyledItemDelegate
{
public:
    HeaderPickDelegate(const QStringList &headers, QObject *parent)
        : QStyledItemDelegate(parent), m_headers(headers)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // The empty first entry lets the operator clear a mapping. Blank headers are skipped, and
        // the others are shown as headerKey cuts them, which is the form the mapping stores.
        combo->addItem(QString());
        for (const QString &h : m_headers)
            if (!h.trimmed().isEmpty())
                combo->addItem(CustomerImport::headerKey(h));
        // Whole characters, as the headers themselves are cut (headerKey).
        TextLimit::apply(combo->lineEdit(), CustomerImport::kHeaderWidth);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // The text is trimmed, so a header typed with spaces matches its stored form; an empty
        // text clears the row's F_Field.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText().trimmed());
    }

private:
    QStringList m_headers;
};

} // namespace

TFrm_Import::TFrm_Import(TFrm_Data &data, const QString &target, const SheetData &sheet,
                         QWidget *parent)
    : QDialog(parent), m_data(data), m_target(target), m_sheet(sheet),
      m_set(new RecordSet(data.db(), this))
{
    setObjectName(QStringLiteral("TFrm_Import"));
    setWindowTitle(QStringLiteral("字段映射"));

    QString counted = QStringLiteral("Excel中共有 %1 条记录").arg(m_sheet.rowCount());
    if (m_sheet.blankRows > 0)
        counted += QStringLiteral(",空行 %1 条").arg(m_sheet.blankRows);
    auto *count = new QLabel(counted, this);
    count->setObjectName(QStringLiteral("Lab_Count"));
    auto *hint = new QLabel(QStringLiteral("注意:如果有疑问可查看帮助文件."), this);
    hint->setObjectName(QStringLiteral("Lab_Hint"));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid_Import"));
    auto *notice = new QLabel(
        QStringLiteral("在导入客户或商品资料以前,Excel的字段名称和源字段名称必须是相同的字段,\n"
                       "实现一一对应,注意客户编号不能重复."),
        this);
    notice->setObjectName(QStringLiteral("Lab_Notice"));
    m_failureList = new FailureList(this);
    m_failures = new QTableView(this);
    m_failures->setObjectName(QStringLiteral("Memo_Failed"));
    m_failures->setModel(m_failureList);
    m_failures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_failures->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_failures->setWordWrap(false);
    // Rows of one height, never measured: the view's cost does not grow with the failures.
    m_failures->verticalHeader()->hide();
    m_failures->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_failures->horizontalHeader()->setStretchLastSection(true);
    m_failures->setColumnWidth(FailureList::SheetRow, 60);
    m_failures->setColumnWidth(FailureList::Code, 100);
    m_failures->setColumnWidth(FailureList::Name, 160);
    m_failures->setMaximumHeight(140);
    m_failures->hide();
    auto *progressLabel = new QLabel(QStringLiteral("进度"), this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);
    auto *helpButton = new QPushButton(QStringLiteral("帮助(&H)"), this);
    helpButton->setObjectName(QStringLiteral("Btn_Help"));
    m_trial = new QPushButton(QStringLiteral("试导入(&T)"), this);
    m_trial->setObjectName(QStringLiteral("Btn_Trial"));
    m_saveFailed = new QPushButton(QStringLiteral("保存失败记录(&F)"), this);
    m_saveFailed->setObjectName(QStringLiteral("Btn_SaveFailed"));
    m_saveFailed->setEnabled(false);
    m_start = new QPushButton(QStringLiteral("开始(&S)"), this);
    m_start->setObjectName(QStringLiteral("Btn_Start"));
    m_start->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消(&Q)"), this);
    m_cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(helpButton, &QPushButton::clicked, this, &TFrm_Import::help);
    connect(m_trial, &QPushButton::clicked, this, &TFrm_Import::trial);
    connect(m_saveFailed, &QPushButton::clicked, this, &TFrm_Import::saveFailed);
    connect(m_start, &QPushButton::clicked, this, &TFrm_Import::start);
    // Cancel goes through reject, which during a run only flags a stop.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(count);
    top->addStretch();
    top->addWidget(hint);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(progressLabel);
    progressRow->addWidget(m_progress, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(helpButton);
    buttons->addWidget(m_saveFailed);
    buttons->addWidget(m_trial);
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(notice);
    layout->addWidget(m_failures);
    layout->addLayout(progressRow);
    layout->addLayout(buttons);
    resize(560, 480);

    setUpGrid();
}

void TFrm_Import::setUpGrid()
{
    m_set->setUpdateTable(QStringLiteral("T_Import"), QStringLiteral("ImportID"));
    // The table name is compared without regard to case and bound to m_target. ImportID order
    // matches the order in which activeMappings reads the rows back.
    if (!m_set->open(QStringLiteral("SELECT * FROM T_Import WHERE ") +
                         m_data.db().equalsNoCase(QStringLiteral("tablename")) +
                         QStringLiteral(" ORDER BY ImportID"),
                     {m_target})) {
        // A failed open leaves Start disabled. runImport saves and restores each locked widget's
        // enabled state, so a trial does not turn Start back on.
        Prompt::error(this, kCaption, m_set->lastError());
        m_start->setEnabled(false);
        return;
    }
    m_grid->setRecordSet(m_set);
    BuildGridColumns(m_grid, m_set, QStringLiteral("import"));
    // Cells are edited, rows are not added or removed: the grid stays non-editable as a
    // grid (no paste or delete of rows) while its model takes typed values.
    m_set->model()->setEditable(true);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    // Only the first two shown columns get delegates: the first stays read-only, and the second is
    // picked from the sheet's headers. With fewer columns shown, fewer delegates are set.
    const QList<int> shown = m_grid->shownColumns();
    if (!shown.isEmpty())
        m_grid->setItemDelegateForColumn(shown[0], new ReadOnlyDelegate(m_grid));
    if (shown.size() > 1)
        m_grid->setItemDelegateForColumn(shown[1], new HeaderPickDelegate(m_sheet.headers, m_grid));
}

// Commits an open cell editor and posts the row being edited.
bool TFrm_Import::storePending()
{
    // Setting the current index to nothing makes the view commit and close an editor open on the
    // old cell; setting it back restores the position.
    if (QItemSelectionModel *sel = m_grid->selectionModel(); sel && sel->currentIndex().isValid()) {
        const QModelIndex at = sel->currentIndex();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        sel->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    }
    // In Browse state nothing is pending. Otherwise the edited row is posted, and a failed post
    // stops the run, so the import never reads mappings the database does not yet hold.
    if (m_set->state() == RecordSet::State::Browse || m_set->post())
        return true;
    Prompt::error(this, kCaption, QStringLiteral("保存字段映射失败:\n") + m_set->lastError());
    return false;
}

bool TFrm_Import::start()
{
    if (!m_start->isEnabled())
        return false;
    if (!runImport(false))
        return false;
    // runImport returns false only when the outcome has an error. A cancelled or partly failed
    // import therefore still reaches this point and disables both buttons.
    m_start->setEnabled(false); // one import per opening
    m_trial->setEnabled(false);
    return true;
}

bool TFrm_Import::trial()
{
    return m_trial->isEnabled() && runImport(true);
}

void TFrm_Import::reject()
{
    // The progress callback pumps events, so a Cancel click or Escape during a run arrives here
    // while run is still on the stack.
    if (m_running) {
        m_cancelled = true; // stops after the row being imported; the rows done stay
        return;
    }
    QDialog::reject();
}

bool TFrm_Import::runImport(bool trial)
{
    // m_running blocks a second run started from inside processEvents. storePending must succeed
    // first so that the database holds the edits the mappings are read from.
    if (m_running || !storePending())
        return false;
    QList<CustomerImport::Mapping> mappings = CustomerImport::activeMappings(m_data.db(), m_target);
    if (!acceptMappings(&mappings))
        return false;
    // The maximum is at least 1, since a bar whose maximum is 0 shows a busy indicator instead of
    // a value.
    m_progress->setMaximum(qMax(1, m_sheet.rowCount()));
    m_progress->setValue(0);
    m_running = true;
    m_cancelled = false;
    const QList<QWidget *> locked{m_start, m_trial, m_saveFailed, m_grid};
    QList<bool> wasEnabled;
    for (QWidget *w : locked) {
        wasEnabled << w->isEnabled();
        w->setEnabled(false);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer shown;
    shown.start();
    CustomerImport::Options options;
    options.trial = trial;
    // The bar repaints on the first row, on the last row, and otherwise at most once per 50 ms. At
    // 1 ms a row, 10000 rows paint about 200 times instead of 10000. Returning !m_cancelled makes
    // run stop after the current row.
    options.progress = [this, &shown](int done) {
        // Painting every row would cost more than the row itself.
        if (done == 1 || shown.elapsed() >= 50 || done == m_sheet.rowCount()) {
            m_progress->setValue(done);
            QApplication::processEvents();
            shown.restart();
        }
        return !m_cancelled;
    };
    {
        // A lost connection is said on the bar; the import waits for it and goes on.
        const QString format = m_progress->format();
        // The note lives for the scope of the run. Its callback swaps the bar's format for the
        // connection text and back, and the saved format is set again after the run.
        const WorkNote note([this, format](const QString &text) {
            m_progress->setFormat(text.isEmpty() ? format : text);
        });
        // A sheet with a streamPath was not held whole, so its rows are read again from the file.
        m_outcome =
            m_sheet.streamPath.isEmpty()
                ? CustomerImport::run(m_data.db(), m_sheet, mappings, m_data.op().name(), options)
                : runStreamed(mappings, options);
        m_progress->setFormat(format);
    }
    QApplication::restoreOverrideCursor();
    for (qsizetype i = 0; i < locked.size(); ++i)
        locked[i]->setEnabled(wasEnabled[i]);
    m_running = false;
    // m_sheet is a member, so the pointer the list keeps lives as long as the dialog.
    m_failureList->show(&m_sheet, m_outcome);
    m_failures->setVisible(!m_outcome.failedRows.isEmpty());
    m_saveFailed->setEnabled(!m_outcome.failedRows.isEmpty());
    // The summary is shown after every run, including one that ended with an error.
    Seams::current().message(this, kCaption, CustomerImport::doneMessage(m_outcome),
                             Seams::Icon::Information, Seams::Ok);
    return m_outcome.error.isEmpty();
}

// The rows read again from the file as they are imported: the sheet is never held whole.
CustomerImport::Outcome TFrm_Import::runStreamed(const QList<CustomerImport::Mapping> &mappings,
                                                 const CustomerImport::Options &options)
{
    const QString path = m_sheet.streamPath;
    // The feed captures the path by value and opens a fresh stream each time run asks for rows.
    // The header callback accepts any headers, since they are already in m_sheet.
    const CustomerImport::RowFeed feed = [path](const auto &each, QString *error) {
        SheetReader::RowVisitor visitor;
        visitor.headers = [](const QStringList &) { return true; };
        visitor.row = each;
        SheetReader::StreamOutcome streamed;
        return SheetReader::stream(path, visitor, &streamed, error);
    };
    // streamedRows is passed as the total that run uses to count the rows not done after a cancel.
    CustomerImport::Outcome out =
        CustomerImport::run(m_data.db(), m_sheet.headers, feed, m_sheet.streamedRows, mappings,
                            m_data.op().name(), options);
    // The blank count is taken from the sheet as it was first read.
    out.blankRows = m_sheet.blankRows;
    return out;
}

bool TFrm_Import::saveFailed()
{
    // There is nothing to save until a run has failed rows; the button is disabled in that case
    // too.
    if (m_outcome.failedRows.isEmpty())
        return false;
    const QString name = GridExport::excelFileName(Seams::current().saveFileName(
        this, QStringLiteral("保存失败记录"), AppHome::dir(), QStringLiteral("EXCEL文件(*.xlsx)")));
    // An empty name, such as when the save dialog is dismissed, ends with nothing written.
    if (name.isEmpty())
        return false;
    QString error;
    if (!FailedRows::write(name, m_sheet, m_outcome.failedRows, &error)) {
        Prompt::error(
            this, QStringLiteral("失败"),
            QStringLiteral("文件%1无法写入：%2").arg(QDir::toNativeSeparators(name), error));
        return false;
    }
    Prompt::info(this, kCaption,
                 QStringLiteral("失败的 %1 条记录已保存到 %2,改正后可以再导入.")
                     .arg(m_outcome.failedRows.size())
                     .arg(QDir::toNativeSeparators(name)));
    return true;
}

// Refuses mappings that cannot work; mapped headers this sheet lacks are left out if the
// operator agrees (rows of an earlier import keep theirs).
bool TFrm_Import::acceptMappings(QList<CustomerImport::Mapping> *mappings)
{
    const QString caption = QStringLiteral("警告");
    // Mappings that can never work are refused before the operator is asked anything.
    if (const auto refusal = CustomerImport::checkMappings(*mappings)) {
        Prompt::warn(this, caption, *refusal);
        return false;
    }
    const QStringList missing = CustomerImport::missingHeaders(*mappings, m_sheet.headers);
    if (missing.isEmpty())
        return true;
    if (!Prompt::ask(this, kCaption,
                     QStringLiteral("以下Excel字段名称在表格的第一行中没有:\n%1\n"
                                    "忽略这些字段,继续导入吗?")
                         .arg(missing.join(QStringLiteral(", ")))))
        return false;
    *mappings = CustomerImport::presentMappings(*mappings, m_sheet.headers);
    // The mappings are checked again because dropping missing headers can remove the code or
    // company mapping. For example, a sheet without the code header passes the first check but is
    // refused here.
    if (const auto refusal = CustomerImport::checkMappings(*mappings)) {
        Prompt::warn(this, caption, *refusal);
        return false;
    }
    return true;
}

void TFrm_Import::help()
{
    // No compiled-help viewer here: the desktop opens HELP.CHM with whatever it has for it.
    const QString file = AppHome::path(QStringLiteral("HELP.CHM"));
    // When the file is missing or nothing opens it, the operator gets a message with the mapping
    // rules instead.
    if (QFileInfo(file).isFile() && Seams::current().openUrl(QUrl::fromLocalFile(file)))
        return;
    Prompt::info(
        this, kCaption,
        QStringLiteral("没有找到帮助文件 %1.\n导入时,表格第一行是字段名称,数据从第二行开始;"
                       "在\"Excel字段名称\"一栏为每个数据库字段选择对应的Excel字段名称,"
                       "不需要导入的字段留空.")
            .arg(QDir::toNativeSeparators(file)));
}
