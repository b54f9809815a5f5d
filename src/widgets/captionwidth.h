#pragma once

class QMessageBox;

// A short text makes a narrow message box whose title bar cuts its caption to "…": the box
// is kept wide enough for the whole caption beside the title bar's buttons.
void keepCaptionWhole(QMessageBox &box);
