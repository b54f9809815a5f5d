#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `f` on the modal dialog named `name` once it is showing (the code under test is
// blocked in exec()) and closes the dialog if `f` left it open. Gives up after a second so a
// missing dialog fails instead of hanging.
inline void whenModal(const QString &name, std::function<void(QWidget *)> f, int tries = 100)
{
    QTimer::singleShot(10, [name, f, tries] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->objectName() == name && w->isVisible()) {
            f(w);
            // A check that failed inside `f` must not leave the test blocked in exec().
            if (w->isVisible())
                w->close();
            return;
        }
        if (tries > 0)
            whenModal(name, f, tries - 1);
        else if (w)
            w->close();
    });
}

// Types text the way a keyboard would, one key event per character; QTest::keyClicks only
// knows ASCII.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
