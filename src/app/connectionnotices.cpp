#include "connectionnotices.h"

#include "model/datamodule.h"
#include "widgets/seams.h"
#include "widgets/worknote.h"

#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

void installConnectionNotices(TFrm_Data &data, QMainWindow &main)
{
    QPointer<QMainWindow> window(&main);
    TFrm_Data *d = &data;
    QObject::connect(&data, &TFrm_Data::connectionLost, &main, [window, d] {
        window->statusBar()->showMessage(Database::kLost);
        window->statusBar()->repaint();
        // Work under a progress display says it there and goes on when the connection is back.
        if (const WorkNote *note = WorkNote::current()) {
            note->show(Database::kLost);
            return;
        }
        // Said in a box only if the reconnection did not succeed at once.
        QTimer::singleShot(0, window, [window, d] {
            if (d->db().isConnectionLost())
                Prompt::warn(window, QStringLiteral("提示"), Database::kLost);
        });
    });
    QObject::connect(&data, &TFrm_Data::connectionRestored, &main, [window] {
        window->statusBar()->showMessage(Database::kRestored, 10000);
        if (const WorkNote *note = WorkNote::current()) {
            note->show({});
            return;
        }
        QTimer::singleShot(0, window, [window] {
            Prompt::info(window, QStringLiteral("提示"), Database::kRestored);
        });
    });
}
