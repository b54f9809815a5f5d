#pragma once

#include <QString>

#include <functional>

// Long work shown with its own progress display (import, export, backup) takes the notes about
// the connection there: a message box would stop the work until someone answers it. The
// innermost note alive is the current one.
class WorkNote
{
public:
    // `show` gets the note, or an empty text when there is none any more.
    explicit WorkNote(std::function<void(const QString &note)> show);
    ~WorkNote();
    WorkNote(const WorkNote &) = delete;
    WorkNote &operator=(const WorkNote &) = delete;

    static WorkNote *current();
    void show(const QString &note) const { m_show(note); }

private:
    std::function<void(const QString &)> m_show;
    WorkNote *m_outer;
};
