#pragma once

class QObject;
class QWidget;

// Tab goes through a screen's boxes as the eye reads them: group by group, and within a group
// row by row, left to right. Groups (group boxes, frames, pages) are themselves read in that
// order; the pages of a tab widget in their tab order.
void orderTabsAsShown(QWidget *root);

// Applies orderTabsAsShown to every dialog the first time it shows. Installed once on the
// application; `owner` ends it.
void orderTabsOfEveryDialog(QObject *owner);
