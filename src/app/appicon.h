#pragma once

class QIcon;

// The program's own icon: a blue tile with "K7", drawn at the sizes the desktop asks for.
QIcon appIcon();
