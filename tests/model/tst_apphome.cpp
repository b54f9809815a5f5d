/*
 * Builds small folder trees in temporary directories and checks AppHome's two rules. installed()
 * is true only when the given bin folder has a share/k7 directory beside it under the same prefix.
 * userHome() is a k7 folder under XDG_DATA_HOME.
 */
#include "model/apphome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestAppHome : public QObject
{
    Q_OBJECT
private slots:
    void installedOnlyInAPrefix_data();
    void installedOnlyInAPrefix();
    void userHomeFollowsXdg();
};

void TestAppHome::installedOnlyInAPrefix_data()
{
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("installed");
    QTest::newRow("unpacked package") << "root/usr/bin" << QStringList{"root/usr/share/k7"} << true;
    QTest::newRow("bin without share/k7") << "usr/bin" << QStringList{"usr/share/other"} << false;
    QTest::newRow("build tree") << "build" << QStringList{"share/k7"} << false;
    QTest::newRow("share/k7 is a file") << "usr/bin" << QStringList{} << false;
}

// Only a program in <prefix>/bin with <prefix>/share/k7 beside it counts as installed; the
// build tree keeps its own folder as home.
void TestAppHome::installedOnlyInAPrefix()
{
    QFETCH(QString, executableDir);
    QFETCH(QStringList, folders);
    QFETCH(bool, installed);
    QTemporaryDir dir;
    QDir top(dir.path());
    QVERIFY(top.mkpath(executableDir));
    for (const QString &f : folders)
        QVERIFY(top.mkpath(f));
    // The row with no folders creates share/k7 as an empty plain file, which must not count as
    // installed.
    if (folders.isEmpty()) {
        QVERIFY(top.mkpath("usr/share"));
        QFile file(top.filePath("usr/share/k7"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // installed() takes the folder that holds the executable, not the executable's path.
    QCOMPARE(AppHome::installed(top.filePath(executableDir)), installed);
}

void TestAppHome::userHomeFollowsXdg()
{
    QTemporaryDir dir;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // userHome() is read after the variable changes, so it must consult the environment on every
    // call.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    QCOMPARE(AppHome::userHome(), dir.filePath("k7"));
    qputenv("XDG_DATA_HOME", before);
}

QTEST_GUILESS_MAIN(TestAppHome)
#include "tst_apphome.moc"
