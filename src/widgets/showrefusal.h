#pragma once

#include "model/refusal.h"

class QWidget;

// Shows the refusal over `screen` with an OK button, brings the focus box's page to the front
// and puts the focus there.
void showRefusal(QWidget *screen, const Refusal &refusal);
