/*
 * Checks that keepCaptionWhole widens a message box enough for its caption, for three cases: a
 * long caption over short text, short caption and text, and 60 characters of text.
 */
#include "widgets/captionwidth.h"

#include <QMessageBox>
#include <QtTest>

class TestCaptionWidth : public QObject
{
    Q_OBJECT
private slots:
    void boxIsAsWideAsItsCaption_data();
    void boxIsAsWideAsItsCaption();
};

void TestCaptionWidth::boxIsAsWideAsItsCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("short text, long caption") << "交易记录保存成功，单据编号已更新"
                                              << "已保存";
    QTest::newRow("short both") << "提示"
                                << "保存成功";
    QTest::newRow("long text") << "提示" << QString(60, QChar(u'字'));
}

void TestCaptionWidth::boxIsAsWideAsItsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
    keepCaptionWhole(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Once the window is exposed, its width must reach the caption's advance in the box's font
    // plus 160 pixels; on failure the width is printed.
    QVERIFY2(box.width() >= box.fontMetrics().horizontalAdvance(caption) + 160,
             qPrintable(QString::number(box.width())));
}

QTEST_MAIN(TestCaptionWidth)
#include "tst_captionwidth.moc"
