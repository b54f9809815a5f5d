#pragma once

#include <QString>

// Why a save or an action is refused: the message box's caption and text, and the box (by
// objectName, empty for none) that gets the focus so the operator can put it right. Rules and
// stores return it without knowing about windows; widgets/showrefusal.h shows it.
struct Refusal
{
    enum class Icon { Information, Warning, Error, Question };
    QString caption;
    QString text;
    QString focus;
    Icon icon = Icon::Information;
};
