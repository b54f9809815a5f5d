/*
 * Every desktop request goes through Seams::current(). It returns the installed replacement when
 * there is one, or else the built-in DesktopSeams, which is backed by QMessageBox, QFileDialog,
 * QDesktopServices and QProcess. The Prompt helpers wrap message() with a fixed icon and button
 * set. open() falls back to an error box naming what failed to open. status() looks for a main
 * window first among the widget's ancestors, then among the top-level widgets.
 */
#include "seams.h"

#include "captionwidth.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>

namespace {

class DesktopSeams : public Seams
{
public:
    int message(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                int buttons) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        }
        // One table serves both directions: it builds the box's button set from our bit flags, and
        // it translates the pressed QMessageBox button back into our flag.
        const std::pair<int, QMessageBox::StandardButton> map[] = {{Ok, QMessageBox::Ok},
                                                                   {Cancel, QMessageBox::Cancel},
                                                                   {Yes, QMessageBox::Yes},
                                                                   {No, QMessageBox::No}};
        QMessageBox::StandardButtons std;
        for (const auto &[ours, theirs] : map)
            if (buttons & ours)
                std |= theirs;
        // An empty set, for example buttons == SafeDefault alone (0x10), still shows an OK button
        // rather than a box with none.
        box.setStandardButtons(std ? std : QMessageBox::Ok);
        // With Yes|No|SafeDefault the default is No. Without the No bit it is Cancel, so the
        // default button is never Yes.
        if (buttons & SafeDefault)
            box.setDefaultButton(buttons & No ? QMessageBox::No : QMessageBox::Cancel);
        keepCaptionWhole(box);
        const int pressed = box.exec();
        for (const auto &[ours, theirs] : map)
            if (pressed == theirs)
                return ours;
        // When the result matches none of the mapped buttons, the answer falls back to Cancel if
        // offered, else No, else Ok. For Yes|No this returns No (0x8).
        return buttons & Cancel ? Cancel : (buttons & No ? No : Ok);
    }
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString directory(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
    bool startProgram(const QString &program, const QStringList &args) override
    {
        return QProcess::startDetached(program, args);
    }
};

// Used whenever nothing is installed, so current() always has an object to return.
DesktopSeams g_desktop;
Seams *g_current = nullptr;

} // namespace

Seams &Seams::current()
{
    return g_current ? *g_current : g_desktop;
}

void Seams::install(Seams *seams)
{
    // Only the pointer is stored and it is never deleted here. The caller keeps the object alive
    // until it is replaced or install(nullptr) restores g_desktop.
    g_current = seams;
}

namespace Prompt {

void info(QWidget *parent, const QString &caption, const QString &text)
{
    Seams::current().message(parent, caption, text, Seams::Icon::Information, Seams::Ok);
}

void warn(QWidget *parent, const QString &caption, const QString &text)
{
    Seams::current().message(parent, caption, text, Seams::Icon::Warning, Seams::Ok);
}

void error(QWidget *parent, const QString &caption, const QString &text)
{
    Seams::current().message(parent, caption, text, Seams::Icon::Error, Seams::Ok);
}

bool ask(QWidget *parent, const QString &caption, const QString &text)
{
    // Only an explicit Yes counts; the No fallback for an unmatched result also gives false.
    return Seams::current().message(parent, caption, text, Seams::Icon::Question,
                                    Seams::Yes | Seams::No) == Seams::Yes;
}

bool askDangerous(QWidget *parent, const QString &caption, const QString &text)
{
    return Seams::current().message(parent, caption, text, Seams::Icon::Question,
                                    Seams::Yes | Seams::No | Seams::SafeDefault) == Seams::Yes;
}

bool open(QWidget *parent, const QUrl &url)
{
    if (Seams::current().openUrl(url))
        return true;
    // The scheme is lowercased so that an upper-case scheme such as "MAILTO:" still picks the mail
    // message.
    const QString scheme = url.scheme().toLower();
    const QString what = scheme == QStringLiteral("mailto") ? QStringLiteral("无法启动邮件程序：")
                         : url.isLocalFile() ? QStringLiteral("无法打开文件：")
                                             : QStringLiteral("无法启动浏览器：");
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
    error(parent, QStringLiteral("错误"),
          what + target + QStringLiteral("\n请检查本机是否装有可以打开它的程序。"));
    return false;
}

void status(QWidget *from, const QString &text)
{
    QMainWindow *frame = nullptr;
    // Walks up from `from`; the nearest QMainWindow ancestor wins. A null `from` skips the loop.
    for (QWidget *w = from; w && !frame; w = w->parentWidget())
        frame = qobject_cast<QMainWindow *>(w);
    // Otherwise the first main window in QApplication::topLevelWidgets() order is used; with none,
    // the text is not shown anywhere.
    if (!frame)
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((frame = qobject_cast<QMainWindow *>(w)))
                break;
    if (frame)
        frame->statusBar()->showMessage(text, 10000);
}

void notYet(QWidget *parent)
{
    // kNotYet is a UTF-16 literal, hence fromUtf16.
    info(parent, QStringLiteral("提示"), QString::fromUtf16(kNotYet));
}

} // namespace Prompt
