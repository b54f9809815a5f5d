#pragma once

class QLineEdit;

// A password box that hides what is typed behind "*", as the operators know it, instead of
// the desktop style's dots.
void hideAsStars(QLineEdit *edit);
