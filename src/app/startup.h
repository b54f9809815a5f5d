#pragma once

// The program: options, Config.ini, the connection, the login and the main window.
int runK7(int argc, char **argv);
// The connection set-up tool.
int runConnWizard(int argc, char **argv);
