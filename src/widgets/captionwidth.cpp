#include "captionwidth.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

void keepCaptionWhole(QMessageBox &box)
{
    // Room for the window icon and the title bar's three buttons on either side.
    const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
