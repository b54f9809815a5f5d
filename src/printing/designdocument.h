#pragma once

#include "reporttemplate.h"

#include <QObject>
#include <QPointF>
#include <QUndoStack>

#include <functional>

class QWidget;

// The template being designed, without a window: every edit goes through here as an undoable
// step, and the rules of the page (objects stay on it, the grid, alignment) live here, so the
// views only show and forward.
class DesignDocument : public QObject
{
    Q_OBJECT
public:
    // An object by its band and its place in the band.
    struct Ref
    {
        int band = -1;
        int index = -1;
        friend bool operator==(const Ref &, const Ref &) = default;
    };
    enum class Edge { Left, Right, Top, Bottom };

    explicit DesignDocument(const ReportTemplate &tpl, QObject *parent = nullptr);

    const ReportTemplate &tpl() const { return m_tpl; }
    QUndoStack *undoStack() { return &m_undo; }
    const ReportObject *object(const Ref &ref) const;

    // Changed since loaded or last saved.
    bool isModified() const { return !m_undo.isClean(); }
    void setSaved() { m_undo.setClean(); }

    // One undoable step: `edit` changes a copy of the template; nothing is recorded when the
    // copy comes back unchanged. Objects are kept on the page afterwards. Steps in a row with
    // the same non-empty `run` (typing into one box for one object) are undone as one.
    void edit(const QString &what, const std::function<void(ReportTemplate &)> &edit,
              const QString &run = {});
    // The whole template as the views now have it, as one step.
    void replace(const ReportTemplate &tpl, const QString &what, const QString &run = {});

    // The grid in millimetres that moves and sizes snap to (0: none).
    void setGrid(double mm, bool snap);
    double grid() const { return m_grid; }
    bool snaps() const { return m_snap && m_grid > 0; }
    double snapped(double mm) const;

    // Moves objects by `delta` millimetres, snapped, each kept within the printable width and
    // its band's height. False when nothing moved.
    bool move(const QList<Ref> &refs, QPointF delta);
    void setRect(const Ref &ref, const QRectF &rect);
    void setObject(const Ref &ref, const ReportObject &object, const QString &what);
    // Lines up the objects' edges on the first one's.
    void align(const QList<Ref> &refs, Edge edge);
    // Gives the objects the first one's width and/or height.
    void sameSize(const QList<Ref> &refs, bool width, bool height);
    void remove(const QList<Ref> &refs);
    // The objects as template text, for the clipboard.
    QByteArray copy(const QList<Ref> &refs) const;
    // Pasted into `band`, a little lower and to the right when they would cover their
    // originals, under new names; the new objects.
    QList<Ref> paste(const QByteArray &copied, int band);
    QList<Ref> duplicate(const QList<Ref> &refs);
    // Moves an object to another band, keeping its place on the page where that band has room.
    Ref moveToBand(const Ref &ref, int band);

    // The properties the engine prints, each one undoable step; typing into one box for one
    // object (or band) merges into one step. An object's name must be unique: false, with
    // nothing changed, when it is empty or another object has it.
    bool rename(const Ref &ref, const QString &name);
    void setFormat(const Ref &ref, const QString &format);
    void setFill(const Ref &ref, const QColor &fill);
    // ReportObject::Side flags; all four is the whole frame.
    void setBorders(const Ref &ref, int sides);
    void setLineWidth(const Ref &ref, double mm);
    void setBarcode(const Ref &ref, ReportObject::Barcode type);
    // A group header's condition: the expression whose change starts a new group.
    void setGroupCondition(int band, const QString &condition);
    // A master band: a new page after each of its rows.
    void setNewPageAfterRow(int band, bool on);
    // Columns of the page, and their width (0: the printable width shared out).
    void setColumns(int columns, double width);
    // A group header over `condition` before the master band `master`, and a group footer
    // after it; the header's index.
    int addGroup(int master, const QString &condition);

    // The rectangle moved and shrunk, if need be, into the printable width and the band.
    QRectF keptOnPage(int band, const QRectF &rect) const;

    // Asks "报表已修改，是否保存？" when the template changed: 是 saves through `save`
    // (closing only when that succeeds), 否 closes without saving, 取消 stays.
    bool mayClose(QWidget *parent, const std::function<bool()> &save);

    static inline const QString kClipboardMime = QStringLiteral("application/x-k7-report-objects");

signals:
    // After every edit, undo and redo.
    void changed();

private:
    class Step;
    void set(const ReportTemplate &tpl);
    // One step on one object; `box` names the box typed into, for merging.
    void editObject(const Ref &ref, const QString &what, const QString &box,
                    const std::function<void(ReportObject &)> &change);
    QString uniqueBandName(const ReportTemplate &tpl, const QString &stem) const;
    void keepAllOnPage(ReportTemplate &tpl) const;
    QString uniqueName(const ReportTemplate &tpl, const QString &stem) const;

    ReportTemplate m_tpl;
    QUndoStack m_undo;
    double m_grid = 1;
    bool m_snap = true;
};
