/*
 * Lets the operator pick a folder and file name, then writes a backup of the open database there
 * through DatabaseBackup::run. The folder comes from the ini's config/DirectoryList value, or
 * AppHome::backupDir when that is empty. The name is proposed from the database's file name and
 * today's date, so shop.db becomes shop.db-<day>.bak. Every folder change goes to listFiles,
 * whether it is preset, chosen with the button or typed and finished, so the list shows that
 * folder's files; start lists them again after each backup.
 */
#include "backupdialog.h"

#include "databasebackup.h"
#include "model/apphome.h"
#include "model/clock.h"
#include "model/database.h"
#include "model/inifile.h"
#include "widgets/progressbox.h"
#include "widgets/seams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFrm_Backup::TFrm_Backup(Database &db, IniFile &ini, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Frm_Backup"));
    setWindowTitle(QStringLiteral("备份数据库"));

    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("备份数据库的文件名："), group), 0, 0);
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("Edit_Name"));
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("文件夹："), group), 1, 0);
    m_folder = new QLineEdit(group);
    m_folder->setObjectName(QStringLiteral("DirectoryListBox1"));
    m_folder->setMinimumWidth(360); // long folder paths stay readable
    grid->addWidget(m_folder, 1, 1);
    auto *browse = new QToolButton(group);
    browse->setObjectName(QStringLiteral("Btn_Folder"));
    browse->setText(QStringLiteral("…"));
    grid->addWidget(browse, 1, 2);
    m_files = new QListWidget(group);
    m_files->setObjectName(QStringLiteral("FileListBox1"));
    grid->addWidget(m_files, 2, 0, 1, 3);

    m_start = new QPushButton(QStringLiteral("备份(&B)"), this);
    m_start->setObjectName(QStringLiteral("Btn_Start"));
    auto *exit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    exit->setObjectName(QStringLiteral("Btn_Exit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(exit);
    auto *top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);

    connect(browse, &QToolButton::clicked, this, &TFrm_Backup::chooseFolder);
    connect(m_folder, &QLineEdit::editingFinished, this, &TFrm_Backup::listFiles);
    connect(m_start, &QPushButton::clicked, this, &TFrm_Backup::start);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // There are no drive letters here; the folder alone says where the file goes.
    const QString preset = ini.value(QStringLiteral("config"), QStringLiteral("DirectoryList"));
    setFolder(preset.isEmpty() ? AppHome::backupDir() : preset);
    // For a PostgreSQL connection the database is a plain name rather than a path, and fileName
    // leaves it unchanged.
    const QString dbName = QFileInfo(db.params().database).fileName();
    m_name->setText(DatabaseBackup::proposedName(dbName, Clock::today()));
}

QString TFrm_Backup::folder() const
{
    return m_folder->text();
}

void TFrm_Backup::setFolder(const QString &dir)
{
    // The path is shown with the platform's own separators. Listing right away keeps the file list
    // in step with the box, including for the preset set by the constructor.
    m_folder->setText(QDir::toNativeSeparators(dir));
    listFiles();
}

void TFrm_Backup::chooseFolder()
{
    const QString dir = Seams::current().directory(this, windowTitle(), folder());
    // An empty answer means the choice was cancelled, so the folder and the list stay as they
    // were.
    if (!dir.isEmpty())
        setFolder(dir);
}

void TFrm_Backup::listFiles()
{
    m_files->clear();
    // A folder that does not exist gives an empty list, not an error. Only plain files are shown,
    // sorted by name.
    m_files->addItems(QDir(folder()).entryList(QDir::Files, QDir::Name));
}

bool TFrm_Backup::start()
{
    if (m_name->text().trimmed().isEmpty()) {
        Prompt::info(this, QStringLiteral("错误"), QStringLiteral("文件名不得为空！"));
        return false;
    }
    const QString target = QDir(folder()).filePath(m_name->text());
    // This is checked before the replace question, so the operator is never asked whether to
    // overwrite the open database or one of its journal files. run repeats the same check itself.
    if (DatabaseBackup::isLiveFile(m_db, target)) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("备份失败！\n") + DatabaseBackup::kLiveFile + target);
        return false;
    }
    if (QFileInfo::exists(target) &&
        !Prompt::askDangerous(this, QStringLiteral("提示"),
                              QStringLiteral("文件 %1 已存在，是否替换？").arg(target)))
        return false;
    // The button is disabled while the backup runs, because the progress callback may let the
    // screen handle events between steps and a second click would start a second run.
    m_start->setEnabled(false);
    QString why;
    QString server;
    DatabaseBackup::Result result;
    {
        // SQLite says how far it is in percent; pg_dump does not, so its bar only moves.
        ProgressBox progress(this, m_db.isPostgres() ? 0 : 100, windowTitle(),
                             QStringLiteral("正在备份数据库..."));
        // The hourglass with the arrow: 取消 stays clickable.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // The callback receives percents from SQLite and -1 from pg_dump, and a false answer
        // cancels. The copy is written to target.part and renamed only when complete, so a failure
        // or a cancel leaves an earlier file at target as it was.
        result = DatabaseBackup::run(m_db, target, &why, progress.callback(), &server);
        QApplication::restoreOverrideCursor();
    }
    // The progress box ended with its scope, so the messages below appear over the dialog alone.
    const bool ok = result == DatabaseBackup::Result::Written;
    if (ok)
        Prompt::info(this, QStringLiteral("成功"),
                     DatabaseBackup::writtenText(server, m_db.params().database, target));
    else if (result == DatabaseBackup::Result::Cancelled)
        Prompt::info(this, QStringLiteral("提示"), QStringLiteral("备份已取消,没有建立备份文件."));
    else
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("备份失败！") + (why.isEmpty() ? QString() : "\n" + why));
    // The list is refreshed whatever the outcome. After a failure the .part file has already been
    // removed; after success the new backup appears.
    listFiles();
    m_start->setEnabled(true);
    return ok;
}
