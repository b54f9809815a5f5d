/*
 * A dialog that writes the trimmed e-mail addresses of the loaded customer list into a text file
 * in the export folder. start checks the file name and opens a QSaveFile. It then reads only the
 * email column row by row through forEachRow, updating the progress bar and the count in the
 * title, and commits. An error cancels the file, so a half-written export never replaces an
 * existing one. The finished file is then opened.
 */
#include "emailexport.h"

#include "model/apphome.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/seams.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("导出客户电子信箱");
}

TFrm_Email::TFrm_Email(TFrm_Data &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("TFrm_Email"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto *range = new QGroupBox(QStringLiteral("  客户记录范围  "), this);
    range->setObjectName(QStringLiteral("RadioGroup1"));
    m_current = new QRadioButton(QStringLiteral("当前客户记录"), range);
    m_current->setObjectName(QStringLiteral("Radio_Current"));
    m_current->setChecked(true);
    (new QVBoxLayout(range))->addWidget(m_current);
    // The default file name is today's date; targetPath adds the extension.
    m_name = new QLineEdit(Clock::today().toString(QStringLiteral("yyyy-MM-dd")), this);
    m_name->setObjectName(QStringLiteral("Edit_File"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setValue(0);
    auto *startButton = new QPushButton(QStringLiteral("开始(&S)"), this);
    startButton->setObjectName(QStringLiteral("Btn_Start"));
    startButton->setDefault(true);
    auto *closeButton = new QPushButton(QStringLiteral("退出(&E)"), this);
    closeButton->setObjectName(QStringLiteral("Btn_Exit"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("文件名："), m_name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(startButton, &QPushButton::clicked, this, &TFrm_Email::start);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrm_Email::targetPath() const
{
    // The trimmed name plus ".txt", inside the export folder: " list " becomes "list.txt" there.
    return QDir(AppHome::exportDir()).filePath(m_name->text().trimmed() + QStringLiteral(".txt"));
}

int TFrm_Email::start()
{
    if (m_name->text().trimmed().isEmpty()) {
        Prompt::info(this, QStringLiteral("警告"), QStringLiteral("文件名不能为空!"));
        return -1;
    }
    RecordSet *list = m_data.Qry_Cust;
    // Current records is the only range offered. If it is unticked or the list is closed, -1 is
    // returned without a message.
    if (!m_current->isChecked() || !list->isOpen())
        return -1;
    // Creates the export folder if it is missing.
    QDir().mkpath(AppHome::exportDir());
    const QString path = targetPath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Prompt::error(this, QStringLiteral("失败"),
                      path + QStringLiteral("\n") + file.errorString());
        return -1;
    }
    // One ordered read of the column, written as it comes: the list's current customer and its
    // detail pages stay put, and memory does not grow with the list.
    const int field = list->fieldIndex(QStringLiteral("email"));
    const int total = list->rowCount();
    // At least 1, so an empty list still gives the bar a valid range.
    m_progress->setMaximum(std::max(1, total));
    // The bar moves about every 1% of rows: 250 rows give a step of 2, and under 200 rows the step
    // is 1.
    const int step = std::max(1, total / 100);
    int count = 0;
    QString error;
    const auto write = [&](int row, const QVector<QVariant> &values) {
        const QString e = values[0].toString().trimmed();
        if (!e.isEmpty()) {
            // Addresses are written as UTF-8 with CRLF line ends; blank ones are neither written
            // nor counted.
            file.write(e.toUtf8() + "\r\n");
            ++count;
        }
        // The last row also updates the bar and title, so the final count is always shown.
        if ((row + 1) % step == 0 || row + 1 == total) {
            m_progress->setValue(row + 1);
            setWindowTitle(QStringLiteral("%1( %2 )").arg(kCaption).arg(count));
        }
        return true;
    };
    // With no email column, nothing is read and an empty file is committed, returning 0.
    if (field >= 0 && !list->forEachRow({field}, write, &error)) {
        m_progress->setValue(0);
        // Discards what was written; any older file at the path is left as it was.
        file.cancelWriting();
        Prompt::error(this, QStringLiteral("失败"), QStringLiteral("读取客户资料失败：") + error);
        return -1;
    }
    // The bar is reset before the commit, whether or not the commit succeeds.
    m_progress->setValue(0);
    if (!file.commit()) {
        Prompt::error(this, QStringLiteral("失败"),
                      path + QStringLiteral("\n") + file.errorString());
        return -1;
    }
    // Opens the exported file once it is committed.
    Prompt::open(this, QUrl::fromLocalFile(path));
    return count;
}
