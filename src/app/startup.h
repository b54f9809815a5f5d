#pragma once

#include <QString>

#include <memory>

class Database;
class IniFile;
class TFrm_Main;

// The program: options, Config.ini, the connection, the login and the main window.
int runK7(int argc, char **argv);
// The connection set-up tool.
int runConnWizard(int argc, char **argv);

namespace Startup {

// Opens the database that Config.ini names, writing a Config.ini for the embedded database
// when there is none. On failure the operator is offered the connection set-up tool.
std::unique_ptr<Database> openDatabase(IniFile &ini);
// Makes sure the tables exist: the embedded database silently, a server database when the
// operator agrees. False, with the reason shown, when the program cannot go on.
bool ensureSchema(Database &db);
// Qt's own Chinese texts for the standard dialogs and buttons (qtbase_zh_CN). False when the
// translation files are not installed; the program then runs with Qt's English texts.
bool installQtTranslations();
// Fills an empty register with the demo office, leaves automatic customer numbering at the
// code after its customers and asks for the reminders at login. False with the reason.
bool fillDemo(Database &db, IniFile &ini, int customers, QString *error);
// Gives every command of the main window its work (printing aside, which needs the reports).
void installCommands(TFrm_Main &main);

} // namespace Startup
