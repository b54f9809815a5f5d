#pragma once

class QMainWindow;
class TFrm_Data;

// Tells the operator about the database connection: the status bar while it is lost and when
// it is back, and one message per outage once the work that noticed it has finished.
void installConnectionNotices(TFrm_Data &data, QMainWindow &main);
