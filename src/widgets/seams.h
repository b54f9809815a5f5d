#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// Everything a screen asks of the desktop goes through here, so tests can answer instead of
// a person: message boxes, the shell's "open", and file dialogs. (The clock is Clock::.)
class Seams
{
public:
    enum class Icon { Information, Warning, Error, Question };
    // SafeDefault: Enter answers No (or Cancel), for questions whose Yes destroys data.
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, SafeDefault = 0x10 };

    virtual ~Seams() = default;

    // Shows a message box; returns the button pressed.
    virtual int message(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                        int buttons) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString directory(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // Starts another program without waiting for it.
    virtual bool startProgram(const QString &program, const QStringList &args) = 0;

    static Seams &current();
    // Replaces the seams (tests); null restores the desktop ones.
    static void install(Seams *seams);
};

// Short forms for the common boxes.
namespace Prompt {

void info(QWidget *parent, const QString &caption, const QString &text);
void warn(QWidget *parent, const QString &caption, const QString &text);
void error(QWidget *parent, const QString &caption, const QString &text);
// Yes/No question; true for Yes.
bool ask(QWidget *parent, const QString &caption, const QString &text);
// The same for a deletion or clearing: No is the default button.
bool askDangerous(QWidget *parent, const QString &caption, const QString &text);
// The shell's "open"; when nothing can open the address (no browser, no mail program) the
// operator is told so. True when it opened.
bool open(QWidget *parent, const QUrl &url);
// A passing note in the frame's status bar ("已保存", "已导出到 …"); nothing without a frame.
void status(QWidget *from, const QString &text);
// The answer to screens whose work is still to come.
void notYet(QWidget *parent);

inline constexpr auto kNotYet = u"该功能尚未完成";

} // namespace Prompt
