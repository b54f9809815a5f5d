#pragma once

#include "model/textlimit.h"

class QLineEdit;

// The character limit on a box, counted as TextLimit::count counts.
namespace TextLimit {

// Limits what is typed or pasted into the box to `maxChars` characters; what goes over is
// taken back where it was put in. Text set by the program is left whole.
void apply(QLineEdit *edit, int maxChars);
// The limit apply() put on the box; 0 for none.
int limitOf(const QLineEdit *edit);

} // namespace TextLimit
