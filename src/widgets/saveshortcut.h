#pragma once

class QAbstractButton;

// Ctrl+S anywhere in the button's window presses the button, as Alt with its letter does:
// the focus moves to it first, so a cell or box being edited hands over its text.
// Nothing happens while the button is disabled or hidden.
void addSaveShortcut(QAbstractButton *save);
