/*
 * Holds the report template being designed and records each change as a QUndoStack step that keeps
 * whole copies of the template before and after. edit() is the one route in: it runs the caller's
 * change on a copy, clamps every object onto the page, and pushes a Step only when the copy's XML
 * differs. The push runs redo(), which sets the template and emits changed(). Steps that share a
 * non-empty run merge into one.
 */
#include "designdocument.h"

#include "templatexml.h"
#include "widgets/seams.h"

#include <QUndoCommand>

namespace {

constexpr double kPasteOffset = 2; // mm a pasted copy sits off its original

// Equality goes by the text TemplateXml::write produces, so only what that writer puts out counts
// as a difference.
bool sameTemplate(const ReportTemplate &a, const ReportTemplate &b)
{
    return TemplateXml::write(a) == TemplateXml::write(b);
}

} // namespace

// A step holds the template before and after; templates are small.
class DesignDocument::Step : public QUndoCommand
{
public:
    Step(DesignDocument &doc, ReportTemplate before, ReportTemplate after, const QString &what,
         const QString &run)
        : QUndoCommand(what), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)),
          m_run(run)
    {
    }
    void undo() override { m_doc.set(m_before); }
    void redo() override { m_doc.set(m_after); }
    // Every step with a run shares id 1, so the stack offers each such step to the one before it.
    // mergeWith turns down differing runs, and steps without a run return -1 and never merge.
    int id() const override { return m_run.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const Step *>(other);
        if (next->m_run != m_run)
            return false;
        // The merged step keeps its first before and takes the newest after, so one undo goes back
        // to the state before the run began.
        m_after = next->m_after;
        // Typed and typed away again: nothing left to undo.
        setObsolete(sameTemplate(m_before, m_after));
        return true;
    }

private:
    DesignDocument &m_doc;
    ReportTemplate m_before;
    ReportTemplate m_after;
    QString m_run;
};

DesignDocument::DesignDocument(const ReportTemplate &tpl, QObject *parent)
    : QObject(parent), m_tpl(tpl)
{
}

const ReportObject *DesignDocument::object(const Ref &ref) const
{
    // Returns null for any band or index out of range, including a default Ref of -1, -1. The
    // methods below use it as their validity check against the current template.
    if (ref.band < 0 || ref.band >= m_tpl.bands.size())
        return nullptr;
    const auto &objects = m_tpl.bands[ref.band].objects;
    return ref.index >= 0 && ref.index < objects.size() ? &objects[ref.index] : nullptr;
}

void DesignDocument::set(const ReportTemplate &tpl)
{
    // This is the only place m_tpl changes after construction: Step's undo and redo call it, and a
    // push runs redo at once.
    m_tpl = tpl;
    emit changed();
}

void DesignDocument::edit(const QString &what, const std::function<void(ReportTemplate &)> &edit,
                          const QString &run)
{
    ReportTemplate after = m_tpl;
    edit(after);
    // Clamping runs before the comparison, so an edit that is clamped back to the old template
    // pushes nothing and leaves the clean state alone.
    keepAllOnPage(after);
    if (sameTemplate(after, m_tpl))
        return;
    m_undo.push(new Step(*this, m_tpl, after, what, run));
}

void DesignDocument::replace(const ReportTemplate &tpl, const QString &what, const QString &run)
{
    edit(
        what, [&tpl](ReportTemplate &t) { t = tpl; }, run);
}

void DesignDocument::setGrid(double mm, bool snap)
{
    m_grid = std::max(0.0, mm);
    m_snap = snap;
}

double DesignDocument::snapped(double mm) const
{
    // Rounds to the nearest multiple of the grid: with a 2.5 mm grid, 6 becomes 5 and 6.4 becomes
    // 7.5.
    return snaps() ? std::round(mm / m_grid) * m_grid : mm;
}

QRectF DesignDocument::keptOnPage(int band, const QRectF &rect) const
{
    const double width = m_tpl.page.printableWidth();
    const double height =
        band >= 0 && band < m_tpl.bands.size() ? m_tpl.bands[band].height : rect.bottom();
    QRectF r = rect.normalized();
    r.setWidth(std::min(r.width(), width));
    r.setHeight(std::min(r.height(), std::max(height, 0.0)));
    // With a 190 mm printable width and a 20 mm band, a 30 by 6 box at (175, 18) keeps its size
    // and moves to (160, 14).
    r.moveLeft(std::clamp(r.left(), 0.0, width - r.width()));
    r.moveTop(std::clamp(r.top(), 0.0, std::max(0.0, height - r.height())));
    // A line keeps its direction.
    if (rect.width() < 0 || rect.height() < 0) {
        // The clamped box is turned back to the original signs, so a line drawn from right to left
        // still starts at its right end.
        QRectF back(rect.width() < 0 ? r.right() : r.left(),
                    rect.height() < 0 ? r.bottom() : r.top(),
                    rect.width() < 0 ? -r.width() : r.width(),
                    rect.height() < 0 ? -r.height() : r.height());
        return back;
    }
    return r;
}

void DesignDocument::keepAllOnPage(ReportTemplate &tpl) const
{
    const double width = tpl.page.printableWidth();
    for (ReportBand &band : tpl.bands)
        for (ReportObject &o : band.objects) {
            QRectF r = o.rect.normalized();
            r.setWidth(std::min(r.width(), width));
            r.moveLeft(std::clamp(r.left(), 0.0, std::max(0.0, width - r.width())));
            r.moveTop(std::clamp(r.top(), 0.0, std::max(0.0, band.height - r.height())));
            // Every object is clamped into the printable width and its band as in keptOnPage. A
            // line, however, is only shifted by as far as its normalised box moved, which keeps
            // its length and direction. Other objects take the normalised, clamped box.
            if (o.kind == ReportObject::Kind::Line)
                o.rect.translate(r.topLeft() - o.rect.normalized().topLeft());
            else
                o.rect = r;
        }
}

bool DesignDocument::move(const QList<Ref> &refs, QPointF delta)
{
    const ReportTemplate before = m_tpl;
    edit(QStringLiteral("移动"), [&](ReportTemplate &t) {
        for (const Ref &ref : refs) {
            if (!object(ref))
                continue;
            ReportObject &o = t.bands[ref.band].objects[ref.index];
            QRectF r = o.rect;
            r.translate(delta);
            r.moveTopLeft(QPointF(snapped(r.left()), snapped(r.top())));
            o.rect = keptOnPage(ref.band, r);
        }
    });
    // The result is compared afresh rather than trusting edit, since snapping and clamping can
    // cancel a whole move, as for an object at the left edge moved further left.
    return !sameTemplate(before, m_tpl);
}

void DesignDocument::setRect(const Ref &ref, const QRectF &rect)
{
    if (!object(ref))
        return;
    edit(QStringLiteral("调整大小"), [&](ReportTemplate &t) {
        const QRectF r(snapped(rect.left()), snapped(rect.top()), snapped(rect.width()),
                       snapped(rect.height()));
        t.bands[ref.band].objects[ref.index].rect = keptOnPage(ref.band, r);
    });
}

void DesignDocument::setObject(const Ref &ref, const ReportObject &object, const QString &what)
{
    if (!this->object(ref))
        return;
    edit(what, [&](ReportTemplate &t) { t.bands[ref.band].objects[ref.index] = object; });
}

void DesignDocument::align(const QList<Ref> &refs, Edge edge)
{
    if (refs.size() < 2 || !object(refs.first()))
        return;
    const QRectF first = object(refs.first())->rect;
    edit(QStringLiteral("对齐"), [&](ReportTemplate &t) {
        for (const Ref &ref : refs.mid(1)) {
            if (!object(ref))
                continue;
            QRectF &r = t.bands[ref.band].objects[ref.index].rect;
            switch (edge) {
            case Edge::Left:
                r.moveLeft(first.left());
                break;
            case Edge::Right:
                r.moveRight(first.right());
                break;
            case Edge::Top:
                r.moveTop(first.top());
                break;
            case Edge::Bottom:
                r.moveBottom(first.bottom());
                break;
            }
            // Each box is clamped again, so an edge that would leave the page stops at the limit.
            r = keptOnPage(ref.band, r);
        }
    });
}

void DesignDocument::sameSize(const QList<Ref> &refs, bool width, bool height)
{
    if (refs.size() < 2 || !object(refs.first()))
        return;
    const QRectF first = object(refs.first())->rect;
    edit(QStringLiteral("同样大小"), [&](ReportTemplate &t) {
        for (const Ref &ref : refs.mid(1)) {
            if (!object(ref))
                continue;
            QRectF &r = t.bands[ref.band].objects[ref.index].rect;
            if (width)
                r.setWidth(first.width());
            if (height)
                r.setHeight(first.height());
            r = keptOnPage(ref.band, r);
        }
    });
}

void DesignDocument::remove(const QList<Ref> &refs)
{
    edit(QStringLiteral("删除"), [&](ReportTemplate &t) {
        QList<Ref> sorted = refs;
        // From the back, so the places of the others stay right.
        std::sort(sorted.begin(), sorted.end(), [](const Ref &a, const Ref &b) {
            // Sorts by band, then index, both descending: refs (0,1), (1,0) and (0,3) are removed
            // as (1,0), (0,3), (0,1).
            return a.band != b.band ? a.band > b.band : a.index > b.index;
        });
        for (const Ref &ref : sorted)
            if (object(ref))
                t.bands[ref.band].objects.removeAt(ref.index);
    });
}

QByteArray DesignDocument::copy(const QList<Ref> &refs) const
{
    ReportTemplate t;
    // The selection becomes a one-band template with the current page, so paste reads it back with
    // the same XML reader. Objects from several bands all land in that one band.
    t.page = m_tpl.page;
    ReportBand band;
    band.type = ReportBand::Type::PageHeader;
    for (const Ref &ref : refs)
        if (const ReportObject *o = object(ref))
            band.objects << *o;
    t.bands << band;
    return TemplateXml::write(t);
}

QString DesignDocument::uniqueName(const ReportTemplate &tpl, const QString &stem) const
{
    QString base = stem;
    // Trailing digits are dropped and numbering restarts at 1, so a copy of Memo3 takes the lowest
    // free MemoN. An empty or all-digit name falls back to Memo.
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("Memo");
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        bool used = false;
        // Names are checked without case across the template being edited, so names given earlier
        // in the same paste count as taken.
        for (const ReportBand &b : tpl.bands)
            for (const ReportObject &o : b.objects)
                used = used || o.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

QList<DesignDocument::Ref> DesignDocument::paste(const QByteArray &copied, int band)
{
    ReportTemplate from;
    // Nothing is pasted into an unknown band, or from bytes that do not read as a template with a
    // band. Only the first copied band is used.
    if (band < 0 || band >= m_tpl.bands.size() || !TemplateXml::read(copied, &from) ||
        from.bands.isEmpty())
        return {};
    QList<Ref> out;
    edit(QStringLiteral("粘贴"), [&](ReportTemplate &t) {
        for (ReportObject o : from.bands.first().objects) {
            // A copy over its original would look like nothing happened.
            for (const ReportObject &there : std::as_const(t.bands[band].objects))
                if (there.rect == o.rect) {
                    o.rect.translate(kPasteOffset, kPasteOffset);
                    break;
                }
            o.name = uniqueName(t, o.name);
            t.bands[band].objects << o;
            // The index is the new object's place at the end of its band in the edited copy, which
            // becomes the template when edit pushes it.
            out << Ref{band, int(t.bands[band].objects.size()) - 1};
        }
    });
    return out;
}

QList<DesignDocument::Ref> DesignDocument::duplicate(const QList<Ref> &refs)
{
    if (refs.isEmpty() || !object(refs.first()))
        return {};
    return paste(copy(refs), refs.first().band);
}

DesignDocument::Ref DesignDocument::moveToBand(const Ref &ref, int band)
{
    const ReportObject *o = object(ref);
    if (!o || band < 0 || band >= m_tpl.bands.size() || band == ref.band)
        return ref;
    const ReportObject moved = *o;
    // Worked out before the edit: the object is appended, so its index is the target band's
    // present count.
    Ref out{band, int(m_tpl.bands[band].objects.size())};
    edit(QStringLiteral("移到区域"), [&](ReportTemplate &t) {
        t.bands[ref.band].objects.removeAt(ref.index);
        ReportObject o2 = moved;
        // Clamped into the target band, so a box taller than that band, or lower than its bottom
        // allows, is shrunk or moved up.
        o2.rect = keptOnPage(band, o2.rect);
        t.bands[band].objects << o2;
    });
    return out;
}

void DesignDocument::editObject(const Ref &ref, const QString &what, const QString &box,
                                const std::function<void(ReportObject &)> &change)
{
    if (!object(ref))
        return;
    // The run joins box, band and index, as in name:0:2. Typing in one box for one object
    // therefore merges, and anything else starts a new step.
    const QString run = QStringLiteral("%1:%2:%3").arg(box).arg(ref.band).arg(ref.index);
    edit(
        what, [&](ReportTemplate &t) { change(t.bands[ref.band].objects[ref.index]); }, run);
}

bool DesignDocument::rename(const Ref &ref, const QString &name)
{
    const QString wanted = name.trimmed();
    const ReportObject *o = object(ref);
    if (!o || wanted.isEmpty())
        return false;
    // The duplicate check ignores case and skips the object itself, so changing only the case of
    // an object's own name is allowed.
    for (int b = 0; b < m_tpl.bands.size(); ++b)
        for (int i = 0; i < m_tpl.bands[b].objects.size(); ++i)
            if (Ref{b, i} != ref &&
                m_tpl.bands[b].objects[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
                return false;
    editObject(ref, QStringLiteral("名称"), QStringLiteral("name"),
               [&](ReportObject &x) { x.name = wanted; });
    return true;
}

void DesignDocument::setFormat(const Ref &ref, const QString &format)
{
    editObject(ref, QStringLiteral("显示格式"), QStringLiteral("format"),
               [&](ReportObject &x) { x.format = format.trimmed(); });
}

void DesignDocument::setFill(const Ref &ref, const QColor &fill)
{
    editObject(ref, QStringLiteral("底色"), QString(), [&](ReportObject &x) { x.fill = fill; });
}

void DesignDocument::setBorders(const Ref &ref, int sides)
{
    editObject(ref, QStringLiteral("边框"), QString(), [&](ReportObject &x) {
        // All four sides set the frame and clear the separate borders. Fewer sides leave the frame
        // off and store only those bits.
        x.frame = (sides & ReportObject::AllSides) == ReportObject::AllSides;
        x.borders = x.frame ? 0 : sides & ReportObject::AllSides;
    });
}

void DesignDocument::setLineWidth(const Ref &ref, double mm)
{
    editObject(ref, QStringLiteral("线宽"), QStringLiteral("lineWidth"),
               [&](ReportObject &x) { x.lineWidth = std::clamp(mm, 0.05, 10.0); });
}

void DesignDocument::setBarcode(const Ref &ref, ReportObject::Barcode type)
{
    editObject(ref, QStringLiteral("条码类型"), QString(),
               [&](ReportObject &x) { x.barcode = type; });
}

void DesignDocument::setGroupCondition(int band, const QString &condition)
{
    if (band < 0 || band >= m_tpl.bands.size() ||
        m_tpl.bands[band].type != ReportBand::Type::GroupHeader)
        return;
    edit(
        QStringLiteral("分组条件"),
        [&](ReportTemplate &t) { t.bands[band].condition = condition.trimmed(); },
        QStringLiteral("condition:%1").arg(band));
}

void DesignDocument::setNewPageAfterRow(int band, bool on)
{
    if (band < 0 || band >= m_tpl.bands.size() ||
        m_tpl.bands[band].type != ReportBand::Type::MasterData)
        return;
    edit(QStringLiteral("每行换页"),
         [&](ReportTemplate &t) { t.bands[band].newPageAfterRow = on; });
}

void DesignDocument::setColumns(int columns, double width)
{
    edit(
        QStringLiteral("分栏"),
        [&](ReportTemplate &t) {
            t.page.columns = std::clamp(columns, 1, 20);
            t.page.columnWidth = std::clamp(width, 0.0, t.page.printableWidth());
        },
        QStringLiteral("columns"));
}

QString DesignDocument::uniqueBandName(const ReportTemplate &tpl, const QString &stem) const
{
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        bool used = false;
        for (const ReportBand &b : tpl.bands)
            used = used || b.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

int DesignDocument::addGroup(int master, const QString &condition)
{
    if (master < 0 || master >= m_tpl.bands.size() ||
        m_tpl.bands[master].type != ReportBand::Type::MasterData)
        return -1;
    edit(QStringLiteral("新增分组"), [&](ReportTemplate &t) {
        ReportBand header;
        header.type = ReportBand::Type::GroupHeader;
        header.name = uniqueBandName(t, QStringLiteral("GroupHeader"));
        header.height = 8;
        header.condition = condition.trimmed();
        ReportBand footer;
        footer.type = ReportBand::Type::GroupFooter;
        footer.name = uniqueBandName(t, QStringLiteral("GroupFooter"));
        footer.height = 8;
        // The footer goes in first at master + 1; inserting the header at master then shifts both
        // the master and footer bands along. The header sits at the returned index, with the
        // master band right after it.
        t.bands.insert(master + 1, footer);
        t.bands.insert(master, header);
    });
    return master;
}

bool DesignDocument::mayClose(QWidget *parent, const std::function<bool()> &save)
{
    if (!isModified())
        return true;
    const int answer = Seams::current().message(
        parent, QStringLiteral("提示"), QStringLiteral("报表已修改，是否保存？"),
        Seams::Icon::Question, Seams::Yes | Seams::No | Seams::Cancel);
    if (answer == Seams::Yes)
        return save();
    return answer == Seams::No;
}
