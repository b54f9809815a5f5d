#pragma once

#include "widgets/seams.h"

#include <QList>
#include <QStringList>

// Records what the program showed and answers from scripts: message boxes take the next
// scripted answer (default: Yes where offered, else Ok), file dialogs the next scripted name.
class FakeSeams : public Seams
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        Icon icon;
        int buttons;
    };

    FakeSeams() { Seams::install(this); }
    ~FakeSeams() override { Seams::install(nullptr); }

    int message(QWidget *, const QString &caption, const QString &text, Icon icon,
                int buttons) override
    {
        shown << Shown{caption, text, icon, buttons};
        if (!answers.isEmpty())
            return answers.takeFirst();
        return (buttons & Yes) ? Yes : Ok;
    }
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return openSucceeds;
    }
    QString saveFileName(QWidget *, const QString &, const QString &,
                         const QString &filter) override
    {
        filters << filter;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString openFileName(QWidget *, const QString &, const QString &,
                         const QString &filter) override
    {
        filters << filter;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString directory(QWidget *, const QString &, const QString &) override
    {
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }

    bool startProgram(const QString &program, const QStringList &args) override
    {
        started << QStringList{program} + args;
        return startSucceeds;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    QList<int> answers;
    QStringList fileNames;
    QStringList filters;
    QList<QUrl> opened;
    QList<QStringList> started;
    bool openSucceeds = true;  // false: no program can open the address
    bool startSucceeds = true; // false: the program cannot be started
};
