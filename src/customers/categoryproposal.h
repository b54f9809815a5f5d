#pragma once

#include <QString>

class Database;

// A code proposed for a new category.
struct CategoryProposal
{
    enum class Kind {
        First, // the table is empty: "01"
        Code,  // the next free code under the parent
        Full,  // the parent already has a child ending in 99
        Error, // the table could not be read; `text` holds the reason
    };
    Kind kind = Kind::Error;
    QString code;
    QString text;
};

// Proposes the code of a new child (child = true) or sibling of the category `selected`
// (empty: the root). The proposal is always one step past the last child of the same parent,
// and never a code under another parent.
CategoryProposal proposeCategoryCode(Database &db, const QString &table, const QString &selected,
                                     bool child);
