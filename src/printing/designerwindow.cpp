/*
 * A report designer dialog: the template is drawn on a QGraphicsScene at kScale pixels per
 * millimetre, one BandItem per band with a DesignItem child per object, beside tabs for objects,
 * editing, bands, the page and fields. While dragging and typing, the scene holds the objects and
 * m_tpl holds the page and bands. designed() joins the two, and record() hands the result to the
 * DesignDocument as one undoable step. Most actions record first, then edit the document and
 * rebuild the scene from it, as undo and redo do. m_showing marks panel updates made by code, and
 * m_recording stops mid-record rebuilds.
 */
#include "designerwindow.h"

#include "banditem.h"
#include "designitem.h"
#include "report.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr double kBandGap = 6; // mm between bands for the band's caption
constexpr double kScale = 3;   // screen pixels per mm

// The list's order is the order of the align combo's items; showSelection and applyPanel map
// between combo index and flag through it.
const QList<QPair<QString, Qt::Alignment>> &alignments()
{
    static const QList<QPair<QString, Qt::Alignment>> list{
        {QStringLiteral("左对齐"), Qt::AlignLeft},
        {QStringLiteral("居中"), Qt::AlignHCenter},
        {QStringLiteral("右对齐"), Qt::AlignRight},
    };
    return list;
}

const QList<QPair<QString, Qt::Alignment>> &verticalAlignments()
{
    static const QList<QPair<QString, Qt::Alignment>> list{
        {QStringLiteral("顶端"), Qt::AlignTop},
        {QStringLiteral("居中"), Qt::AlignVCenter},
        {QStringLiteral("底端"), Qt::AlignBottom},
    };
    return list;
}

// By ReportBand::Type.
// In the order of ReportBand::Type.
constexpr const char16_t *kBandNames[] = {u"报表标题", u"页眉",   u"栏头", u"分组头",
                                          u"主数据",   u"分组尾", u"汇总", u"页脚"};
// The lowest band height the height box and setBandHeight accept.
constexpr double kMinBandHeight = 1;

// The caption is the kind's name from kBandNames, then the band's name, then any data set in
// brackets, as in the kind's name followed by MasterData1 (B).
QString bandCaption(const ReportBand &b)
{
    QString caption = QString::fromUtf16(kBandNames[int(b.type)]) + u' ' + b.name;
    if (!b.dataSet.isEmpty())
        caption += QStringLiteral(" (%1)").arg(b.dataSet);
    return caption;
}

struct Paper
{
    const char16_t *caption;
    double width, height;
};

// The papers offered by name; anything else is a custom size.
constexpr Paper kPapers[] = {{u"A4 (210×297)", 210, 297}, {u"票据 (210×100)", 210, 100}};
constexpr double kLeastPrintable = 10; // mm a page keeps for printing, across and down

// The margins are checked against p.size(). If that is 210 mm across, margins of 100 mm each leave
// 10 mm and pass, while 101 mm each fail.
bool roomToPrint(const ReportPage &p)
{
    const QSizeF size = p.size();
    return p.width > 0 && p.height > 0 && p.columns >= 1 &&
           size.width() - p.left - p.right >= kLeastPrintable &&
           size.height() - p.top - p.bottom >= kLeastPrintable;
}

QDoubleSpinBox *mmBox(QWidget *parent, const char *name, double least, double most)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(least, most);
    box->setDecimals(1);
    // Typing "150" is not taken as 1 and 15 on the way.
    box->setKeyboardTracking(false);
    return box;
}

template <typename Slot>
QPushButton *addButton(QBoxLayout *layout, const char *name, const char16_t *caption, Slot slot)
{
    auto *b = new QPushButton(QString::fromUtf16(caption), layout->parentWidget());
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, pressing Enter in a panel box does not press a button of the dialog.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, slot);
    layout->addWidget(b);
    return b;
}

} // namespace

TFrm_Designer::TFrm_Designer(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_tpl(report.tpl()),
      m_doc(new DesignDocument(report.tpl(), this))
{
    setObjectName(QStringLiteral("TFrm_Designer"));
    setWindowTitle(QStringLiteral("报表设计 - ") + report.caption());
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->scale(kScale, kScale);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_view, 1);
    // The panel is built before the scene because buildScene fills m_band, which buildBandBox
    // creates.
    row->addWidget(buildPanel());
    buildScene();
    // The index is clamped, so an empty template leaves the current band at -1.
    setCurrentBand(0);
    showPage();
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TFrm_Designer::showSelection);
    // Dragging moves the item; the panel's place follows without touching the text boxes.
    connect(m_scene, &QGraphicsScene::changed, this, [this] {
        // Setting the boxes fires valueChanged into applyPanel, which returns while m_showing is
        // set, so the dragged place is not written back as an edit.
        if (m_showing || !selected())
            return;
        m_showing = true;
        const QRectF r = selected()->object().rect;
        const double g[] = {r.x(), r.y(), r.width(), r.height()};
        for (int i = 0; i < 4; ++i)
            m_geometry[i]->setValue(g[i]);
        m_showing = false;
    });
    // Undo and redo show the document's template afresh.
    connect(m_doc, &DesignDocument::changed, this, [this] {
        // record sets m_recording while it replaces the document's template. The scene already
        // shows that template, so the rebuild, which would replace every item, is skipped.
        if (m_recording)
            return;
        m_tpl = m_doc->tpl();
        rebuildScene(currentBand());
    });
    // The scene filter catches the mouse releases that end drags; the view filter catches keys.
    m_scene->installEventFilter(this);
    m_view->installEventFilter(this);
    // Each shortcut is an action added to the dialog, so it works across the whole window rather
    // than in one box.
    auto shortcut = [this](QKeySequence key, auto slot) {
        auto *a = new QAction(this);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    shortcut(QKeySequence::Undo, [this] { undo(); });
    shortcut(QKeySequence::Redo, [this] { redo(); });
    // Ctrl+Y is added beside the platform's own redo key.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    resize(1100, 700);
    showSelection();
}

// Pushes designed() into the document as one step; replace records nothing when it matches, so
// calling this before an action adds no empty steps. m_recording keeps the changed signal from
// rebuilding the scene during the call. m_tpl then takes back the document's version, which
// keepAllOnPage may have clamped.
void TFrm_Designer::record(const QString &what, const QString &run)
{
    m_recording = true;
    m_doc->replace(designed(), what, run);
    m_tpl = m_doc->tpl();
    m_recording = false;
}

// For edits made directly on the document: the scene is rebuilt from the document's template, then
// the given refs are selected again by band and index.
void TFrm_Designer::afterDocumentStep(const QList<DesignDocument::Ref> &select)
{
    m_tpl = m_doc->tpl();
    rebuildScene(currentBand());
    selectRefs(select);
}

void TFrm_Designer::undo()
{
    // Recording first turns any pending drag or typing into a step of its own, so this undo
    // removes that rather than the step before it.
    record(QStringLiteral("修改"));
    m_doc->undoStack()->undo();
}

void TFrm_Designer::redo()
{
    m_doc->undoStack()->redo();
}

QList<DesignDocument::Ref> TFrm_Designer::selectedRefs() const
{
    QList<DesignDocument::Ref> out;
    QList<int> counts(m_bandItems.size(), 0);
    for (DesignItem *d : items()) {
        // An item's index is its place among its own band's items in items() order. designed()
        // fills each band in that same order, so after record() these refs name the same objects
        // in the document.
        const int index = counts[d->band()]++;
        if (d->isSelected())
            out << DesignDocument::Ref{d->band(), index};
    }
    return out;
}

void TFrm_Designer::selectRefs(const QList<DesignDocument::Ref> &refs)
{
    m_scene->clearSelection();
    QList<int> counts(m_bandItems.size(), 0);
    for (DesignItem *d : items()) {
        // Counts the same way as selectedRefs, so refs taken from the document select the matching
        // items after a rebuild.
        const int index = counts[d->band()]++;
        if (refs.contains(DesignDocument::Ref{d->band(), index}))
            d->setSelected(true);
    }
    showSelection();
}

void TFrm_Designer::nudge(QPointF delta)
{
    record(QStringLiteral("修改"));
    const QList<DesignDocument::Ref> refs = selectedRefs();
    const bool snap = m_doc->snaps();
    // A nudge smaller than the grid would snap back where it was.
    if (snap && std::abs(delta.x() + delta.y()) < m_doc->grid())
        m_doc->setGrid(m_doc->grid(), false);
    // With a 1 mm grid, a 0.1 mm Ctrl-nudge runs this move unsnapped; the caller's snap setting is
    // restored right after. Adding x and y works because every nudge moves along one axis only.
    m_doc->move(refs, delta);
    m_doc->setGrid(m_doc->grid(), snap);
    afterDocumentStep(refs);
}

void TFrm_Designer::copySelected()
{
    record(QStringLiteral("修改"));
    auto *data = new QMimeData;
    data->setData(DesignDocument::kClipboardMime, m_doc->copy(selectedRefs()));
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(data);
}

void TFrm_Designer::cutSelected()
{
    copySelected();
    // The copy has already recorded, so these refs match the document. The removal is a step of
    // its own.
    m_doc->remove(selectedRefs());
    afterDocumentStep({});
}

void TFrm_Designer::pasteCopied()
{
    record(QStringLiteral("修改"));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Nothing is pasted unless the clipboard holds this designer's own format.
    if (!data || !data->hasFormat(DesignDocument::kClipboardMime))
        return;
    const QList<DesignDocument::Ref> pasted =
        m_doc->paste(data->data(DesignDocument::kClipboardMime), targetBand());
    afterDocumentStep(pasted);
}

void TFrm_Designer::duplicateSelected()
{
    record(QStringLiteral("修改"));
    afterDocumentStep(m_doc->duplicate(selectedRefs()));
}

void TFrm_Designer::alignSelected(DesignDocument::Edge edge)
{
    record(QStringLiteral("修改"));
    const QList<DesignDocument::Ref> refs = selectedRefs();
    m_doc->align(refs, edge);
    afterDocumentStep(refs);
}

void TFrm_Designer::sameSizeSelected(bool width, bool height)
{
    record(QStringLiteral("修改"));
    const QList<DesignDocument::Ref> refs = selectedRefs();
    m_doc->sameSize(refs, width, height);
    afterDocumentStep(refs);
}

void TFrm_Designer::setZoom(int percent)
{
    // Zoom is held to 25..400 percent and applied as a fresh transform, replacing the
    // constructor's scale. For example, 150 percent gives 4.5 pixels per mm.
    m_zoom = std::clamp(percent, 25, 400);
    m_view->setTransform(QTransform::fromScale(kScale * m_zoom / 100.0, kScale * m_zoom / 100.0));
}

void TFrm_Designer::moveSelectedToBand(int band)
{
    record(QStringLiteral("修改"));
    QList<DesignDocument::Ref> moved;
    QList<DesignDocument::Ref> refs = selectedRefs();
    // From the back, so the places of the others stay right.
    std::reverse(refs.begin(), refs.end());
    // Each move is its own document step. moveToBand appends to the target band and the loop never
    // removes from it, so the refs already returned stay valid.
    for (const DesignDocument::Ref &ref : refs)
        if (ref.band != band)
            moved << m_doc->moveToBand(ref, band);
    afterDocumentStep(moved);
    setCurrentBand(band);
}

void TFrm_Designer::setSnapToGrid(bool on)
{
    m_doc->setGrid(m_doc->grid(), on);
}

void TFrm_Designer::reject()
{
    // Pending scene changes are recorded first, so mayClose sees them as modifications.
    record(QStringLiteral("修改"));
    if (m_doc->mayClose(this, [this] { return save(); }))
        QDialog::reject();
}

bool TFrm_Designer::eventFilter(QObject *watched, QEvent *event)
{
    // A drag ends: the moved objects become one step.
    if (watched == m_scene && event->type() == QEvent::GraphicsSceneMouseRelease) {
        // The call is queued, so the item handles the release before the step is taken from where
        // the drag left it. Returning false lets the scene still deliver the release.
        QMetaObject::invokeMethod(
            this, [this] { record(QStringLiteral("移动")); }, Qt::QueuedConnection);
        return false;
    }
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // Ctrl moves by 0.1 mm; otherwise a key moves by the grid, but never less than 0.1 mm, so with
    // the 1 mm grid an arrow moves 1 mm.
    const double step = ctrl ? 0.1 : std::max(0.1, m_doc->grid());
    switch (key->key()) {
    case Qt::Key_Delete:
        deleteSelected();
        return true;
    case Qt::Key_Left:
        nudge({-step, 0});
        return true;
    case Qt::Key_Right:
        nudge({step, 0});
        return true;
    case Qt::Key_Up:
        nudge({0, -step});
        return true;
    case Qt::Key_Down:
        nudge({0, step});
        return true;
    default:
        break;
    }
    // Copy, cut and paste match the platform's key sequences. Keys not taken here go on to the
    // dialog.
    if (key->matches(QKeySequence::Copy))
        copySelected();
    else if (key->matches(QKeySequence::Cut))
        cutSelected();
    else if (key->matches(QKeySequence::Paste))
        pasteCopied();
    else if (ctrl && key->key() == Qt::Key_D)
        duplicateSelected();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

QWidget *TFrm_Designer::buildPanel()
{
    auto *panel = new QWidget(this);
    auto *col = new QVBoxLayout(panel);
    auto *tabs = new QTabWidget(panel);
    tabs->addTab(buildObjectBox(), QStringLiteral("对象"));
    tabs->addTab(buildEditBox(), QStringLiteral("编辑"));
    tabs->addTab(buildBandBox(), QStringLiteral("区域"));
    tabs->addTab(buildPageBox(), QStringLiteral("页面"));
    tabs->addTab(buildFieldBox(), QStringLiteral("字段"));
    col->addWidget(tabs, 1);
    addSaveShortcut(addButton(col, "Btn_Save", u"保存", [this] { save(); }));
    addButton(col, "Btn_Close", u"关闭", [this] { reject(); });
    return panel;
}

QWidget *TFrm_Designer::buildEditBox()
{
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    using Edge = DesignDocument::Edge;
    addButton(col, "Btn_Undo", u"撤销", [this] { undo(); });
    addButton(col, "Btn_Redo", u"重做", [this] { redo(); });
    addButton(col, "Btn_Copy", u"复制", [this] { copySelected(); });
    addButton(col, "Btn_Cut", u"剪切", [this] { cutSelected(); });
    addButton(col, "Btn_Paste", u"粘贴", [this] { pasteCopied(); });
    addButton(col, "Btn_Duplicate", u"复制一份", [this] { duplicateSelected(); });
    addButton(col, "Btn_AlignLeft", u"左边对齐", [this] { alignSelected(Edge::Left); });
    addButton(col, "Btn_AlignRight", u"右边对齐", [this] { alignSelected(Edge::Right); });
    addButton(col, "Btn_AlignTop", u"顶边对齐", [this] { alignSelected(Edge::Top); });
    addButton(col, "Btn_AlignBottom", u"底边对齐", [this] { alignSelected(Edge::Bottom); });
    addButton(col, "Btn_SameWidth", u"同样宽度", [this] { sameSizeSelected(true, false); });
    addButton(col, "Btn_SameHeight", u"同样高度", [this] { sameSizeSelected(false, true); });
    // Its items are filled in band order by buildScene, so the chosen index is the target band's
    // index.
    m_moveTo = new QComboBox(box);
    m_moveTo->setObjectName(QStringLiteral("Combo_MoveToBand"));
    col->addWidget(m_moveTo);
    addButton(col, "Btn_MoveToBand", u"移到区域",
              [this] { moveSelectedToBand(m_moveTo->currentIndex()); });
    auto *zoom = new QComboBox(box);
    zoom->setObjectName(QStringLiteral("Combo_Zoom"));
    for (int percent : {50, 75, 100, 150, 200, 300})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    // The index is set before connecting, so starting at 100 percent calls no setZoom.
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom](int i) { setZoom(zoom->itemData(i).toInt()); });
    col->addWidget(zoom);
    addButton(col, "Btn_Preview", u"预览", [this] {
        // Previews designed(), so scene changes not yet recorded show too. Without an m_preview
        // callback, the button does nothing.
        if (m_preview)
            m_preview(designed());
    });
    auto *snap = new QCheckBox(QStringLiteral("对齐网格 (1mm)"), box);
    snap->setObjectName(QStringLiteral("Check_Snap"));
    snap->setChecked(m_doc->snaps());
    // Only toggles snapping; the grid size stays at the document's value.
    connect(snap, &QCheckBox::toggled, this, &TFrm_Designer::setSnapToGrid);
    col->addWidget(snap);
    col->addStretch();
    return box;
}

QWidget *TFrm_Designer::buildObjectBox()
{
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    auto *form = new QFormLayout;
    // Several lines: a line break in the text is one on the page.
    m_name = new QLineEdit(box);
    m_name->setObjectName(QStringLiteral("Edit_Name"));
    form->addRow(QStringLiteral("名称"), m_name);
    m_text = new QPlainTextEdit(box);
    m_text->setObjectName(QStringLiteral("Edit_Text"));
    m_text->setFixedHeight(70);
    form->addRow(QStringLiteral("文本"), m_text);
    m_format = new QComboBox(box);
    m_format->setObjectName(QStringLiteral("Combo_Format"));
    m_format->setEditable(true);
    m_format->addItems({QString(), QStringLiteral("#,##0.00"), QStringLiteral("0.00"),
                        QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy年m月d日"),
                        QStringLiteral("yyyy-mm-dd hh:nn:ss")});
    m_format->setToolTip(QStringLiteral("数字：#,##0.00（千位分隔、两位小数）；日期：yyyy-mm-dd"));
    form->addRow(QStringLiteral("显示格式"), m_format);
    m_family = new QLineEdit(box);
    m_family->setObjectName(QStringLiteral("Edit_Family"));
    m_family->setPlaceholderText(ReportTemplate::defaultFamily());
    form->addRow(QStringLiteral("字体"), m_family);
    m_size = new QDoubleSpinBox(box);
    m_size->setObjectName(QStringLiteral("Spin_Size"));
    m_size->setRange(4, 72);
    form->addRow(QStringLiteral("字号"), m_size);
    m_bold = new QCheckBox(QStringLiteral("粗体"), box);
    m_bold->setObjectName(QStringLiteral("Check_Bold"));
    form->addRow(m_bold);
    m_italic = new QCheckBox(QStringLiteral("斜体"), box);
    m_italic->setObjectName(QStringLiteral("Check_Italic"));
    form->addRow(m_italic);
    m_underline = new QCheckBox(QStringLiteral("下划线"), box);
    m_underline->setObjectName(QStringLiteral("Check_Underline"));
    form->addRow(m_underline);
    m_frame = new QCheckBox(QStringLiteral("边框"), box);
    m_frame->setObjectName(QStringLiteral("Check_Frame"));
    form->addRow(m_frame);
    auto *sides = new QHBoxLayout;
    const char *sideNames[] = {"Check_Left", "Check_Top", "Check_Right", "Check_Bottom"};
    const char16_t *sideCaptions[] = {u"左", u"上", u"右", u"下"};
    for (int i = 0; i < 4; ++i) {
        m_sides[i] = new QCheckBox(QString::fromUtf16(sideCaptions[i]), box);
        m_sides[i]->setObjectName(QLatin1String(sideNames[i]));
        sides->addWidget(m_sides[i]);
        connect(m_sides[i], &QCheckBox::toggled, this, [this] {
            // The side boxes edit through the document. While m_showing is set, editSelected
            // returns at once, so showSides filling these boxes writes nothing back.
            const int wanted = sidesChecked();
            editSelected(
                [this, wanted](const DesignDocument::Ref &ref) { m_doc->setBorders(ref, wanted); });
            // The frame box is set under m_showing, so its toggle does not also run applyPanel.
            m_showing = true;
            m_frame->setChecked(wanted == ReportObject::AllSides);
            m_showing = false;
        });
    }
    form->addRow(QStringLiteral("边线"), sides);
    m_lineWidth = new QDoubleSpinBox(box);
    m_lineWidth->setObjectName(QStringLiteral("Spin_LineWidth"));
    m_lineWidth->setRange(0.05, 10);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    form->addRow(QStringLiteral("线宽(mm)"), m_lineWidth);
    m_fill = new QComboBox(box);
    m_fill->setObjectName(QStringLiteral("Combo_Fill"));
    // The first item's invalid QColor stands for no fill. showSelection appends any other colour
    // it finds on an object.
    const std::pair<const char16_t *, QColor> fills[] = {{u"无", QColor()},
                                                         {u"浅灰", QColor(238, 238, 238)},
                                                         {u"浅黄", QColor(255, 248, 204)},
                                                         {u"浅蓝", QColor(221, 235, 255)},
                                                         {u"浅绿", QColor(226, 244, 226)},
                                                         {u"浅红", QColor(255, 228, 228)}};
    for (const auto &[caption, color] : fills)
        m_fill->addItem(QString::fromUtf16(caption), QVariant::fromValue(color));
    form->addRow(QStringLiteral("底色"), m_fill);
    m_barcode = new QComboBox(box);
    m_barcode->setObjectName(QStringLiteral("Combo_Barcode"));
    m_barcode->addItem(QStringLiteral("Code 128"), int(ReportObject::Barcode::Code128));
    m_barcode->addItem(QStringLiteral("EAN-13"), int(ReportObject::Barcode::Ean13));
    m_barcode->addItem(QStringLiteral("二维码 (QR)"), int(ReportObject::Barcode::QrCode));
    form->addRow(QStringLiteral("条码类型"), m_barcode);
    m_stretch = new QCheckBox(QStringLiteral("随内容伸展"), box);
    m_stretch->setObjectName(QStringLiteral("Check_Stretch"));
    m_stretch->setToolTip(QStringLiteral("文本换行后变高，所在区域随之变高"));
    form->addRow(m_stretch);
    m_align = new QComboBox(box);
    m_align->setObjectName(QStringLiteral("Combo_Align"));
    for (const auto &a : alignments())
        m_align->addItem(a.first);
    form->addRow(QStringLiteral("对齐"), m_align);
    m_valign = new QComboBox(box);
    m_valign->setObjectName(QStringLiteral("Combo_VAlign"));
    for (const auto &a : verticalAlignments())
        m_valign->addItem(a.first);
    form->addRow(QStringLiteral("垂直"), m_valign);
    const char *names[] = {"Spin_X", "Spin_Y", "Spin_W", "Spin_H"};
    const char16_t *captions[] = {u"左(mm)", u"上(mm)", u"宽(mm)", u"高(mm)"};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = new QDoubleSpinBox(box);
        m_geometry[i]->setObjectName(QLatin1String(names[i]));
        // X and Y may go negative, while width and height start at 0.5; showSelection lowers that
        // start for lines.
        m_geometry[i]->setRange(i < 2 ? -500 : 0.5, 1000);
        m_geometry[i]->setDecimals(1);
        form->addRow(QString::fromUtf16(captions[i]), m_geometry[i]);
        // The geometry and style boxes all go through applyPanel, which writes the whole panel
        // into the item and records it, using the sender's object name for the run.
        connect(m_geometry[i], &QDoubleSpinBox::valueChanged, this, &TFrm_Designer::applyPanel);
    }
    col->addLayout(form);
    connect(m_text, &QPlainTextEdit::textChanged, this, &TFrm_Designer::applyPanel);
    connect(m_family, &QLineEdit::textEdited, this, &TFrm_Designer::applyPanel);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, &TFrm_Designer::applyPanel);
    connect(m_bold, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_italic, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_underline, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_valign, &QComboBox::currentIndexChanged, this, &TFrm_Designer::applyPanel);
    connect(m_frame, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_stretch, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_align, &QComboBox::currentIndexChanged, this, &TFrm_Designer::applyPanel);
    // The name is applied only when editing finishes, since a rename can be refused.
    connect(m_name, &QLineEdit::editingFinished, this, &TFrm_Designer::renameSelected);
    // Format, line width, fill and bar code go through document setters instead, which keep their
    // own rules and runs.
    connect(m_format, &QComboBox::editTextChanged, this, [this](const QString &format) {
        editSelected(
            [this, format](const DesignDocument::Ref &ref) { m_doc->setFormat(ref, format); });
    });
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        editSelected([this, mm](const DesignDocument::Ref &ref) { m_doc->setLineWidth(ref, mm); });
    });
    // activated fires only on a user's choice, so setting the index in showSelection edits
    // nothing.
    connect(m_fill, &QComboBox::activated, this, [this](int index) {
        const QColor fill = m_fill->itemData(index).value<QColor>();
        editSelected([this, fill](const DesignDocument::Ref &ref) { m_doc->setFill(ref, fill); });
    });
    connect(m_barcode, &QComboBox::activated, this, [this](int index) {
        const auto type = ReportObject::Barcode(m_barcode->itemData(index).toInt());
        editSelected(
            [this, type](const DesignDocument::Ref &ref) { m_doc->setBarcode(ref, type); });
    });
    addButton(col, "Btn_AddText", u"新增文本", [this] { addText(); });
    addButton(col, "Btn_AddLine", u"新增线条", [this] { addLine(); });
    addButton(col, "Btn_AddRect", u"新增矩形", [this] { addBox(ReportObject::Kind::Rect); });
    addButton(col, "Btn_AddBarcode", u"新增条码", [this] { addBox(ReportObject::Kind::Barcode); });
    addButton(col, "Btn_AddPicture", u"新增图片", [this] { addPicture(); });
    addButton(col, "Btn_Delete", u"删除", [this] { deleteSelected(); });
    col->addStretch();
    return box;
}

QWidget *TFrm_Designer::buildBandBox()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    m_band = new QComboBox(box);
    m_band->setObjectName(QStringLiteral("Combo_Band"));
    form->addRow(QStringLiteral("区域"), m_band);
    m_bandHeight = new QDoubleSpinBox(box);
    m_bandHeight->setObjectName(QStringLiteral("Spin_BandHeight"));
    m_bandHeight->setRange(kMinBandHeight, 1000);
    m_bandHeight->setDecimals(1);
    m_bandHeight->setKeyboardTracking(false);
    form->addRow(QStringLiteral("高度(mm)"), m_bandHeight);
    m_dataSet = new QComboBox(box);
    m_dataSet->setObjectName(QStringLiteral("Combo_DataSet"));
    m_dataSet->addItems(dataSetNames());
    form->addRow(QStringLiteral("数据集"), m_dataSet);
    m_newPage = new QCheckBox(QStringLiteral("每行之后换页"), box);
    m_newPage->setObjectName(QStringLiteral("Check_NewPage"));
    form->addRow(m_newPage);
    m_condition = new QComboBox(box);
    m_condition->setObjectName(QStringLiteral("Combo_Condition"));
    m_condition->setEditable(true);
    m_condition->setToolTip(QStringLiteral("此值改变时开始新的一组，如 [S.\"Product\"]"));
    form->addRow(QStringLiteral("分组条件"), m_condition);
    m_bandType = new QComboBox(box);
    m_bandType->setObjectName(QStringLiteral("Combo_BandType"));
    // The kinds are listed in kBandNames order, so the chosen index is cast straight to
    // ReportBand::Type when a band is added.
    for (const char16_t *name : kBandNames)
        m_bandType->addItem(QString::fromUtf16(name));
    auto *add = new QPushButton(QStringLiteral("新增区域"), box);
    add->setObjectName(QStringLiteral("Btn_AddBand"));
    add->setAutoDefault(false);
    form->addRow(m_bandType, add);
    auto *del = new QPushButton(QStringLiteral("删除区域"), box);
    del->setObjectName(QStringLiteral("Btn_DeleteBand"));
    del->setAutoDefault(false);
    form->addRow(del);
    // Choosing a band only refreshes the band boxes.
    connect(m_band, &QComboBox::currentIndexChanged, this, &TFrm_Designer::showBand);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        if (!m_showing)
            setBandHeight(currentBand(), mm);
    });
    connect(m_dataSet, &QComboBox::currentTextChanged, this, [this](const QString &set) {
        if (!m_showing)
            setBandDataSet(currentBand(), set);
    });
    connect(m_newPage, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        record(QStringLiteral("修改"));
        // m_recording is clear here, so the document's changed signal also rebuilds the scene from
        // the new template.
        m_doc->setNewPageAfterRow(currentBand(), on);
        m_tpl = m_doc->tpl();
    });
    connect(m_condition, &QComboBox::editTextChanged, this, [this](const QString &condition) {
        if (m_showing)
            return;
        record(QStringLiteral("修改"));
        // m_recording keeps the changed signal from rebuilding the scene on each keystroke; m_tpl
        // is refreshed by hand instead.
        m_recording = true;
        m_doc->setGroupCondition(currentBand(), condition);
        m_recording = false;
        m_tpl = m_doc->tpl();
    });
    connect(add, &QPushButton::clicked, this,
            [this] { addBand(ReportBand::Type(m_bandType->currentIndex())); });
    connect(del, &QPushButton::clicked, this, [this] { deleteBand(currentBand()); });
    return box;
}

QWidget *TFrm_Designer::buildPageBox()
{
    auto *box = new QWidget(this);
    auto *form = new QFormLayout(box);
    m_paper = new QComboBox(box);
    m_paper->setObjectName(QStringLiteral("Combo_Paper"));
    for (const Paper &p : kPapers)
        m_paper->addItem(QString::fromUtf16(p.caption));
    m_paper->addItem(QStringLiteral("自定义"));
    form->addRow(QStringLiteral("纸张"), m_paper);
    m_paperSize[0] = mmBox(box, "Spin_PaperW", 20, 2000);
    m_paperSize[1] = mmBox(box, "Spin_PaperH", 20, 2000);
    form->addRow(QStringLiteral("纸宽(mm)"), m_paperSize[0]);
    form->addRow(QStringLiteral("纸高(mm)"), m_paperSize[1]);
    m_landscape = new QCheckBox(QStringLiteral("横向"), box);
    m_landscape->setObjectName(QStringLiteral("Check_Landscape"));
    form->addRow(m_landscape);
    const char *names[] = {"Spin_MarginLeft", "Spin_MarginTop", "Spin_MarginRight",
                           "Spin_MarginBottom"};
    const char16_t *captions[] = {u"左边距(mm)", u"上边距(mm)", u"右边距(mm)", u"下边距(mm)"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = mmBox(box, names[i], 0, 500);
        form->addRow(QString::fromUtf16(captions[i]), m_margins[i]);
    }
    m_columns = new QSpinBox(box);
    m_columns->setObjectName(QStringLiteral("Spin_Columns"));
    m_columns->setRange(1, 20);
    m_columns->setKeyboardTracking(false);
    form->addRow(QStringLiteral("分栏"), m_columns);
    m_columnWidth = mmBox(box, "Spin_ColumnWidth", 0, 2000);
    m_columnWidth->setToolTip(QStringLiteral("0：可打印宽度按栏数平分"));
    form->addRow(QStringLiteral("栏宽(mm)"), m_columnWidth);
    connect(m_columnWidth, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        if (m_showing)
            return;
        record(QStringLiteral("修改"));
        m_recording = true;
        // The width goes through the document together with the columns box's value, and showPage
        // then shows the clamped result. The count alone goes through applyPagePanel.
        m_doc->setColumns(m_columns->value(), mm);
        m_recording = false;
        m_tpl = m_doc->tpl();
        showPage();
    });
    // A named paper fills the size boxes and applies them; the custom entry leaves them to be
    // typed.
    connect(m_paper, &QComboBox::activated, this, &TFrm_Designer::choosePaper);
    for (QDoubleSpinBox *b :
         {m_paperSize[0], m_paperSize[1], m_margins[0], m_margins[1], m_margins[2], m_margins[3]})
        connect(b, &QDoubleSpinBox::valueChanged, this, &TFrm_Designer::applyPagePanel);
    connect(m_landscape, &QCheckBox::toggled, this, &TFrm_Designer::applyPagePanel);
    connect(m_columns, &QSpinBox::valueChanged, this, &TFrm_Designer::applyPagePanel);
    return box;
}

void TFrm_Designer::showPage()
{
    const ReportPage &p = m_tpl.page;
    // m_showing keeps the boxes' change signals from calling applyPagePanel while they are filled.
    m_showing = true;
    // The index past the named papers is the custom entry. A page matches a named paper only by
    // its exact width and height.
    int paper = int(std::size(kPapers));
    for (int i = 0; i < int(std::size(kPapers)); ++i)
        if (kPapers[i].width == p.width && kPapers[i].height == p.height)
            paper = i;
    m_paper->setCurrentIndex(paper);
    m_paperSize[0]->setValue(p.width);
    m_paperSize[1]->setValue(p.height);
    m_landscape->setChecked(p.landscape);
    const double margins[] = {p.left, p.top, p.right, p.bottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
    m_columns->setValue(p.columns);
    m_columnWidth->setValue(p.columnWidth);
    m_showing = false;
}

void TFrm_Designer::choosePaper(int index)
{
    if (index < 0 || index >= int(std::size(kPapers)))
        return; // a custom size is typed in
    // Both sizes are set under m_showing, so the page is applied once instead of after each box.
    m_showing = true;
    m_paperSize[0]->setValue(kPapers[index].width);
    m_paperSize[1]->setValue(kPapers[index].height);
    m_showing = false;
    applyPagePanel();
}

void TFrm_Designer::applyPagePanel()
{
    if (m_showing)
        return;
    ReportPage p = m_tpl.page;
    p.width = m_paperSize[0]->value();
    p.height = m_paperSize[1]->value();
    p.landscape = m_landscape->isChecked();
    p.left = m_margins[0]->value();
    p.top = m_margins[1]->value();
    p.right = m_margins[2]->value();
    p.bottom = m_margins[3]->value();
    p.columns = m_columns->value();
    // A refused page leaves m_tpl unchanged, and setPage has already shown its old values in the
    // boxes again.
    if (!setPage(p))
        Prompt::warn(this, QStringLiteral("页面设置"),
                     QStringLiteral("页边距超出了纸张，没有可打印的地方。"));
}

bool TFrm_Designer::setPage(const ReportPage &page)
{
    const bool ok = roomToPrint(page);
    if (ok) {
        // The scene's objects are folded into m_tpl first, because the rebuild draws only from
        // m_tpl.
        syncFromScene();
        m_tpl.page = page;
        // Band widths follow the printable width.
        rebuildScene(currentBand());
        // Recorded after the rebuild, so the step holds the new page together with the scene's
        // objects.
        record(QStringLiteral("修改"));
    }
    showPage();
    return ok;
}

QWidget *TFrm_Designer::buildFieldBox()
{
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    m_fields = new QTreeWidget(box);
    m_fields->setObjectName(QStringLiteral("Tree_Fields"));
    m_fields->setColumnCount(2);
    m_fields->setHeaderLabels({QStringLiteral("字段"), QStringLiteral("名称")});
    m_fields->setToolTip(QStringLiteral("双击字段插入到所选文本中"));
    col->addWidget(m_fields);
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, &TFrm_Designer::insertChosenField);
    addButton(col, "Btn_InsertField", u"插入字段", [this] { insertChosenField(); });
    return box;
}

void TFrm_Designer::setFieldCaptions(const QHash<QString, QString> &captions)
{
    m_captions.clear();
    // Keys are lower-cased so field names find their captions whatever their case; rows already in
    // the tree are relabelled.
    for (auto it = captions.constBegin(); it != captions.constEnd(); ++it)
        m_captions.insert(it.key().toLower(), it.value());
    for (int i = 0; i < m_fields->topLevelItemCount(); ++i) {
        QTreeWidgetItem *set = m_fields->topLevelItem(i);
        for (int j = 0; j < set->childCount(); ++j)
            set->child(j)->setText(1, m_captions.value(set->child(j)->text(0).toLower()));
    }
}

void TFrm_Designer::setFieldNames(const ReportData::FieldNames &fields)
{
    m_fields->clear();
    const bool showing = m_showing;
    // The condition list is refilled under m_showing, and the text typed in it is kept, so no
    // condition edit is recorded. The caller's m_showing is restored afterwards.
    m_showing = true;
    const QString condition = m_condition->currentText();
    m_condition->clear();
    for (const auto &[set, names] : fields) {
        auto *top = new QTreeWidgetItem(m_fields, {set});
        for (const QString &name : names) {
            new QTreeWidgetItem(top, {name, m_captions.value(name.toLower())});
            // Each field is also offered as a ready-made condition of the form [set."field"].
            m_condition->addItem(QStringLiteral("[%1.\"%2\"]").arg(set, name));
        }
    }
    m_condition->setEditText(condition);
    m_showing = showing;
}

void TFrm_Designer::insertChosenField()
{
    QTreeWidgetItem *item = m_fields->currentItem();
    // A set's own row names no field.
    if (item && item->parent())
        insertField(item->parent()->text(0), item->text(0));
}

DesignItem *TFrm_Designer::insertField(const QString &set, const QString &field)
{
    if (set.isEmpty() || field.isEmpty())
        return nullptr;
    const QString reference = QStringLiteral("[%1.\"%2\"]").arg(set, field);
    DesignItem *d = selected();
    if (!d || d->object().kind != ReportObject::Kind::Text) {
        // With no text object selected, a new one is added and its text emptied, so the reference
        // replaces the default text.
        d = addText();
        m_text->clear();
    }
    // The reference goes in at the text box's cursor, and applyPanel then writes the text into the
    // item and records it.
    m_text->insertPlainText(reference);
    applyPanel();
    return d;
}

void TFrm_Designer::buildScene()
{
    // Bands are drawn in template order and each object becomes a DesignItem child of its band,
    // matching the order designed() and selectedRefs count in.
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        BandItem *band = drawBand(b);
        for (const ReportObject &o : m_tpl.bands[b].objects)
            (new DesignItem(o, b, band))->setDocument(m_doc);
    }
    drawRulers();
    // The band combos are refilled from the bands; the caller then sets the current band.
    m_showing = true;
    m_band->clear();
    for (const ReportBand &b : std::as_const(m_tpl.bands))
        m_band->addItem(bandCaption(b));
    if (m_moveTo) {
        m_moveTo->clear();
        for (const ReportBand &b : std::as_const(m_tpl.bands))
            m_moveTo->addItem(bandCaption(b));
    }
    m_showing = false;
}

void TFrm_Designer::drawRulers()
{
    // Millimetres across the top and down the left of each band: a tick each mm, longer
    // each 5 mm, numbered each 10 mm.
    QPainterPath ticks;
    const double width = m_tpl.page.printableWidth();
    const auto number = [this](double value, QPointF at) {
        auto *label = m_scene->addSimpleText(QString::number(value));
        // The labels are scaled down so the numbers fit a millimetre scene.
        label->setScale(0.2);
        label->setPos(at);
        label->setBrush(Qt::darkGray);
    };
    ticks.moveTo(0, -2);
    ticks.lineTo(width, -2);
    for (int mm = 0; mm <= int(width); ++mm) {
        // For example, 10 mm gets a 3 mm tick and a number, 15 mm a 2 mm tick, and 12 mm a 1 mm
        // tick.
        const double length = mm % 10 == 0 ? 3 : mm % 5 == 0 ? 2 : 1;
        ticks.moveTo(mm, -2);
        ticks.lineTo(mm, -2 - length);
        if (mm % 10 == 0 && mm > 0)
            number(mm, QPointF(mm + 0.3, -6));
    }
    // Each band gets its own ruler starting at its top, so the numbering restarts at 0 for every
    // band.
    for (BandItem *band : std::as_const(m_bandItems)) {
        const double top = band->pos().y();
        const double height = band->rect().height();
        ticks.moveTo(-2, top);
        ticks.lineTo(-2, top + height);
        for (int mm = 0; mm <= int(height); ++mm) {
            const double length = mm % 10 == 0 ? 3 : mm % 5 == 0 ? 2 : 1;
            ticks.moveTo(-2, top + mm);
            ticks.lineTo(-2 - length, top + mm);
            if (mm % 10 == 0 && mm > 0)
                number(mm, QPointF(-6.5, top + mm - 2.5));
        }
    }
    // A pen width of 0 is cosmetic: one pixel wide at any zoom.
    m_scene->addPath(ticks, QPen(Qt::darkGray, 0));
}

void TFrm_Designer::syncFromScene()
{
    // Folds the scene's objects into m_tpl without recording. Code that changes bands or the page
    // calls this before changing m_tpl, or the rebuild would lose moves made in the scene.
    m_tpl = designed();
}

void TFrm_Designer::rebuildScene(int currentBand)
{
    // Clearing deletes every item, so any BandItem or DesignItem pointer held elsewhere is invalid
    // afterwards; m_bandItems is emptied to match.
    m_scene->clear();
    m_bandItems.clear();
    buildScene();
    setCurrentBand(currentBand);
    showSelection();
}

BandItem *TFrm_Designer::drawBand(int index)
{
    // Each band sits kBandGap below the lowest bottom drawn so far, so bands 20 and 10 mm high sit
    // at 6 and 32.
    double y = 0;
    for (BandItem *prior : std::as_const(m_bandItems))
        y = std::max(y, prior->pos().y() + prior->rect().height());
    y += kBandGap;
    const ReportBand &b = m_tpl.bands[index];
    // Queued: the new height draws the scene afresh, which deletes the dragged item.
    auto *item = new BandItem(m_tpl.page.printableWidth(), b.height, [this, index](double mm) {
        QMetaObject::invokeMethod(
            this, [this, index, mm] { setBandHeight(index, mm); }, Qt::QueuedConnection);
    });
    m_scene->addItem(item);
    item->setPos(0, y);
    auto *caption = m_scene->addSimpleText(bandCaption(b));
    caption->setScale(0.25);
    // The caption sits in the gap above its band.
    caption->setPos(0, y - kBandGap + 1);
    m_bandItems << item;
    return item;
}

int TFrm_Designer::currentBand() const
{
    return m_band->currentIndex();
}

void TFrm_Designer::setCurrentBand(int index)
{
    // The index is clamped to the combo's range, which is -1 with no bands, and the band boxes are
    // refreshed even when the index is unchanged.
    m_band->setCurrentIndex(std::clamp(index, -1, int(m_band->count()) - 1));
    showBand();
}

void TFrm_Designer::showBand()
{
    const int index = currentBand();
    const bool valid = index >= 0 && index < m_tpl.bands.size();
    // An invalid index shows a default band, with every band box disabled except the band choice
    // itself.
    const ReportBand band = valid ? m_tpl.bands[index] : ReportBand{};
    m_showing = true;
    m_bandHeight->setEnabled(valid);
    m_bandHeight->setValue(band.height);
    const bool master = valid && band.type == ReportBand::Type::MasterData;
    m_dataSet->setEnabled(master);
    // A data set not in the list gives -1, an empty choice.
    m_dataSet->setCurrentIndex(master ? int(dataSetNames().indexOf(band.dataSet)) : -1);
    m_newPage->setEnabled(master);
    m_newPage->setChecked(master && band.newPageAfterRow);
    const bool group = valid && band.type == ReportBand::Type::GroupHeader;
    m_condition->setEnabled(group);
    m_condition->setEditText(group ? band.condition : QString());
    m_showing = false;
}

QStringList TFrm_Designer::dataSetNames()
{
    // The fixed data set names offered for master bands; addBand takes the first for a new master
    // band.
    return {QStringLiteral("C"), QStringLiteral("Bj"), QStringLiteral("R"), QStringLiteral("B"),
            QStringLiteral("S")};
}

QString TFrm_Designer::uniqueBandName(ReportBand::Type type) const
{
    // Upper-cases the first letter of the type's name and counts up from 1 until findBand finds no
    // band by that name.
    QString stem = bandTypeName(type);
    stem[0] = stem[0].toUpper();
    int n = 1;
    while (m_tpl.findBand(stem + QString::number(n)))
        ++n;
    return stem + QString::number(n);
}

int TFrm_Designer::addBand(ReportBand::Type type)
{
    syncFromScene();
    ReportBand band;
    band.type = type;
    band.name = uniqueBandName(type);
    band.height = type == ReportBand::Type::MasterData ? 6 : 10;
    if (type == ReportBand::Type::MasterData)
        band.dataSet = dataSetNames().constFirst();
    // Bands stay in the order the renderer places their kinds.
    int at = 0;
    // A new band goes after every band of the same or an earlier kind, so a second master band
    // lands after the first and before any group footer, summary or page footer.
    while (at < m_tpl.bands.size() && int(m_tpl.bands[at].type) <= int(type))
        ++at;
    m_tpl.bands.insert(at, band);
    rebuildScene(at);
    record(QStringLiteral("添加区域"));
    return at;
}

bool TFrm_Designer::deleteBand(int index)
{
    syncFromScene();
    if (index < 0 || index >= m_tpl.bands.size())
        return false;
    const ReportBand &band = m_tpl.bands[index];
    // A band with objects is deleted only after the user confirms; an empty band goes without
    // asking.
    if (!band.objects.isEmpty() &&
        !Prompt::askDangerous(this, QStringLiteral("删除区域"),
                              QStringLiteral("区域 %1 中有 %2 个对象，确定一起删除吗？")
                                  .arg(band.name)
                                  .arg(band.objects.size())))
        return false;
    m_tpl.bands.removeAt(index);
    // The band that took the deleted one's place becomes current, or the last band when the
    // deleted one was last.
    rebuildScene(std::min(index, int(m_tpl.bands.size()) - 1));
    record(QStringLiteral("修改"));
    return true;
}

void TFrm_Designer::setBandHeight(int index, double mm)
{
    if (index < 0 || index >= m_tpl.bands.size())
        return;
    syncFromScene();
    // Held to kMinBandHeight..1000 mm, the same range as the height box.
    m_tpl.bands[index].height = std::clamp(mm, kMinBandHeight, 1000.0);
    rebuildScene(index);
    record(QStringLiteral("修改"));
}

void TFrm_Designer::setBandDataSet(int index, const QString &dataSet)
{
    // Only a master band takes a data set, and a blank name is ignored.
    if (index < 0 || index >= m_tpl.bands.size() ||
        m_tpl.bands[index].type != ReportBand::Type::MasterData || dataSet.trimmed().isEmpty())
        return;
    syncFromScene();
    m_tpl.bands[index].dataSet = dataSet.trimmed();
    rebuildScene(index);
    record(QStringLiteral("修改"));
}

TFrm_Designer::~TFrm_Designer()
{
    // The scene outlives this part of the window (it is a child) and tells of every item it
    // removes: nobody may hear it once the designer is gone.
    m_scene->disconnect(this);
    m_doc->disconnect(this);
}

QList<DesignItem *> TFrm_Designer::items() const
{
    // Collects the DesignItems band by band in m_bandItems order, then in each band's child order;
    // selectedRefs, selectRefs and designed() all count indexes through this order.
    QList<DesignItem *> out;
    for (BandItem *band : m_bandItems)
        for (QGraphicsItem *child : band->childItems())
            if (auto *d = dynamic_cast<DesignItem *>(child))
                out << d;
    return out;
}

DesignItem *TFrm_Designer::selected() const
{
    // The first selected design item the scene reports; with several selected, the panel shows
    // only this one.
    for (QGraphicsItem *item : m_scene->selectedItems())
        if (auto *d = dynamic_cast<DesignItem *>(item))
            return d;
    return nullptr;
}

void TFrm_Designer::select(DesignItem *item)
{
    m_scene->clearSelection();
    if (item)
        item->setSelected(true);
}

int TFrm_Designer::targetBand()
{
    if (m_tpl.bands.isEmpty()) {
        // An empty report gets a page header to put its first object in.
        setBandHeight(addBand(ReportBand::Type::PageHeader), 20);
    }
    // A selected object's band wins over the band chosen in the combo, which is raised to at least
    // 0.
    return selected() ? selected()->band() : std::max(0, currentBand());
}

DesignItem *TFrm_Designer::addObject(ReportObject object, int band)
{
    // The band must already be drawn in m_bandItems.
    auto *item = new DesignItem(object, band, m_bandItems[band]);
    item->setDocument(m_doc);
    select(item);
    // The item is already a child of its band, so record takes it in through designed().
    record(QStringLiteral("添加"));
    return item;
}

DesignItem *TFrm_Designer::addText()
{
    const int band = targetBand();
    ReportObject o;
    o.name = uniqueObjectName(QStringLiteral("Memo"));
    o.text = QStringLiteral("文本");
    // At most 6 mm high, but no higher than the band and no lower than 1 mm, so in a 4 mm band the
    // box is 30 by 4.
    o.rect = QRectF(0, 0, 30, std::min(6.0, std::max(1.0, m_tpl.bands[band].height)));
    return addObject(o, band);
}

DesignItem *TFrm_Designer::addLine()
{
    const int band = targetBand();
    ReportObject o;
    o.kind = ReportObject::Kind::Line;
    o.name = uniqueObjectName(QStringLiteral("Line"));
    const double y = m_tpl.bands[band].height / 2;
    // A flat line at half the band's height, 50 mm long or the printable width if that is less.
    o.rect = QRectF(QPointF(0, y), QPointF(std::min(50.0, m_tpl.page.printableWidth()), y));
    return addObject(o, band);
}

DesignItem *TFrm_Designer::addBox(ReportObject::Kind kind)
{
    const int band = targetBand();
    ReportObject o;
    o.kind = kind;
    const bool code = kind == ReportObject::Kind::Barcode;
    o.name = uniqueObjectName(code ? QStringLiteral("Barcode") : QStringLiteral("Rect"));
    // A bill's number is what a bar code on a bill most often carries.
    o.text = code ? QStringLiteral("[B.\"BillCode\"]") : QString();
    o.frame = !code;
    // Bar codes start at 50 by 12 mm and rectangles at 30 by 6, both no taller than the band.
    o.rect = QRectF(0, 0, code ? 50 : 30, std::min(code ? 12.0 : 6.0, m_tpl.bands[band].height));
    return addObject(o, band);
}

DesignItem *TFrm_Designer::addPicture()
{
    const QString file =
        Seams::current().openFileName(this, QStringLiteral("选择图片"), QString(),
                                      QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return nullptr;
    QFile f(file);
    QImage image;
    // A file that cannot be opened gives empty bytes, which loadFromData rejects, so both cases
    // end in the warning.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (!image.loadFromData(bytes)) {
        Prompt::warn(this, QStringLiteral("提示"), QStringLiteral("无法读取图片：") + file);
        return nullptr;
    }
    const int band = targetBand();
    ReportObject o;
    o.kind = ReportObject::Kind::Picture;
    o.name = uniqueObjectName(QStringLiteral("Picture"));
    // Kept inside the template, so the report travels with its picture.
    o.image = bytes;
    const double height = std::min(20.0, m_tpl.bands[band].height);
    // The width keeps the picture's aspect ratio at a height of at most 20 mm: a 400 by 200 image
    // in a 10 mm band becomes 20 by 10 mm. The max guards against a zero height.
    o.rect = QRectF(0, 0, height * image.width() / std::max(1, image.height()), height);
    return addObject(o, band);
}

QString TFrm_Designer::uniqueObjectName(const QString &stem) const
{
    QSet<QString> taken;
    for (DesignItem *d : items())
        taken << d->object().name.toLower();
    // Counting starts past the number of names taken, and the check ignores case, so with three
    // objects the first try is the stem plus 4.
    int n = int(taken.size()) + 1;
    while (taken.contains((stem + QString::number(n)).toLower()))
        ++n;
    return stem + QString::number(n);
}

void TFrm_Designer::deleteSelected()
{
    // Deleting a DesignItem takes it out of the scene, and the step is recorded from what remains.
    for (QGraphicsItem *item : m_scene->selectedItems())
        if (auto *d = dynamic_cast<DesignItem *>(item))
            delete d;
    showSelection();
    record(QStringLiteral("删除"));
}

ReportTemplate TFrm_Designer::designed() const
{
    // Starts from m_tpl for the page and bands, empties each band and refills it from the scene.
    // Every item's band must therefore be an index in m_tpl's bands.
    ReportTemplate out = m_tpl;
    for (ReportBand &b : out.bands)
        b.objects.clear();
    for (DesignItem *d : items())
        out.bands[d->band()].objects << d->object();
    return out;
}

bool TFrm_Designer::save()
{
    // The report is given the designed template to save; if saving fails, its earlier template is
    // put back.
    const ReportTemplate before = m_report.tpl();
    m_report.tpl() = designed();
    QString error;
    if (m_report.save(&error)) {
        // Recording before setSaved makes the clean state the step that matches what was saved.
        record(QStringLiteral("修改"));
        m_doc->setSaved();
        return true;
    }
    m_report.tpl() = before;
    Prompt::error(this, QStringLiteral("错误"), QStringLiteral("保存报表失败：") + error);
    return false;
}

void TFrm_Designer::showSelection()
{
    DesignItem *d = selected();
    m_showing = true;
    // With nothing selected, the boxes show a default object and stay disabled.
    const ReportObject o = d ? d->object() : ReportObject{};
    // Rectangles take frames, bar codes their data, through the same boxes.
    const bool text =
        d && (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Rect ||
              o.kind == ReportObject::Kind::Barcode);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_text, m_family, m_size, m_bold, m_italic, m_underline,
                                          m_frame, m_stretch, m_align, m_valign})
        w->setEnabled(text);
    for (QDoubleSpinBox *s : m_geometry)
        s->setEnabled(d);
    // A line's box runs from its start to its end: flat, or up and left.
    const bool line = d && o.kind == ReportObject::Kind::Line;
    // Width and height may go negative only for a line; other kinds keep 0.5 as the least.
    for (QDoubleSpinBox *s : {m_geometry[2], m_geometry[3]})
        s->setMinimum(line ? -1000 : 0.5);
    m_name->setEnabled(d);
    m_name->setText(o.name);
    m_format->setEnabled(text);
    m_format->setEditText(o.format);
    m_lineWidth->setEnabled(d && o.kind != ReportObject::Kind::Barcode);
    m_lineWidth->setValue(o.lineWidth);
    m_fill->setEnabled(text);
    int fill = 0;
    // The fill is matched against the list's colours from item 1 on. A colour not in the list is
    // appended under its hex name so it can be shown and chosen again.
    for (int i = 1; i < m_fill->count(); ++i)
        if (m_fill->itemData(i).value<QColor>() == o.fill)
            fill = i;
    if (o.fill.isValid() && fill == 0) {
        m_fill->addItem(o.fill.name(), QVariant::fromValue(o.fill));
        fill = int(m_fill->count()) - 1;
    }
    m_fill->setCurrentIndex(fill);
    m_barcode->setEnabled(d && o.kind == ReportObject::Kind::Barcode);
    // findData gives -1 for a type not in the list, which leaves the combo empty.
    m_barcode->setCurrentIndex(m_barcode->findData(int(o.barcode)));
    for (QCheckBox *c : m_sides)
        c->setEnabled(text);
    showSides(o);
    m_text->setPlainText(o.text);
    m_family->setText(o.family);
    m_size->setValue(o.fontSize);
    m_bold->setChecked(o.bold);
    m_italic->setChecked(o.italic);
    m_underline->setChecked(o.underline);
    m_frame->setChecked(o.frame);
    m_stretch->setChecked(o.stretch);
    int align = 0;
    // The last entry whose flag is set wins; with no horizontal flag, the left entry stays.
    for (int i = 0; i < alignments().size(); ++i)
        if (o.align & alignments()[i].second & Qt::AlignHorizontal_Mask)
            align = i;
    m_align->setCurrentIndex(align);
    // With no vertical flag set, the centre entry is shown.
    int valign = 1;
    for (int i = 0; i < verticalAlignments().size(); ++i)
        if (o.align & verticalAlignments()[i].second)
            valign = i;
    m_valign->setCurrentIndex(valign);
    const double g[] = {o.rect.x(), o.rect.y(), o.rect.width(), o.rect.height()};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(g[i]);
    m_showing = false;
    // Runs after m_showing is cleared, so choosing an object in another band makes that band
    // current and refreshes the band boxes normally.
    if (d && d->band() != currentBand())
        setCurrentBand(d->band());
}

void TFrm_Designer::applyPanel()
{
    DesignItem *d = selected();
    if (m_showing || !d)
        return;
    ReportObject o = d->object();
    // Text, rectangles and bar codes take every style box; lines and pictures take only the
    // geometry.
    if (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Rect ||
        o.kind == ReportObject::Kind::Barcode) {
        o.text = m_text->toPlainText();
        o.family = m_family->text().trimmed();
        o.fontSize = m_size->value();
        o.bold = m_bold->isChecked();
        o.italic = m_italic->isChecked();
        o.underline = m_underline->isChecked();
        o.frame = m_frame->isChecked();
        o.stretch = m_stretch->isChecked();
        // value() gives a default pair for an index of -1, so an empty combo adds no alignment
        // flag.
        o.align = alignments().value(m_align->currentIndex()).second |
                  verticalAlignments().value(m_valign->currentIndex()).second;
    }
    o.rect = QRectF(m_geometry[0]->value(), m_geometry[1]->value(), m_geometry[2]->value(),
                    m_geometry[3]->value());
    // The item is updated under m_showing, so any panel signal this sets off does not call
    // applyPanel again.
    m_showing = true;
    d->setObject(o);
    showSides(o);
    m_showing = false;
    // Keystrokes in one box for one object are one step to undo.
    const QString box = sender() ? sender()->objectName() : QString();
    // Typing in Edit_Text for Memo1 gives the run Edit_Text|Memo1. A direct call has no sender, so
    // it gets no run.
    record(QStringLiteral("修改"), box.isEmpty() ? QString() : box + u'|' + o.name);
}

void TFrm_Designer::editSelected(const std::function<void(const DesignDocument::Ref &)> &step)
{
    DesignItem *d = selected();
    if (m_showing || !d)
        return;
    // What the scene holds and the document does not yet (a drag) goes in first.
    record(QStringLiteral("修改"));
    // Only the first selected object is edited.
    const QList<DesignDocument::Ref> refs = selectedRefs();
    if (refs.isEmpty())
        return;
    // m_recording keeps the changed signal from rebuilding the scene, which would drop the
    // selection. The item is updated by hand below instead.
    m_recording = true;
    step(refs.first());
    m_recording = false;
    m_tpl = m_doc->tpl();
    if (const ReportObject *o = m_doc->object(refs.first())) {
        m_showing = true;
        d->setObject(*o);
        m_showing = false;
    }
}

void TFrm_Designer::showSides(const ReportObject &o)
{
    const int sides = o.sides();
    const int flags[] = {ReportObject::Left, ReportObject::Top, ReportObject::Right,
                         ReportObject::Bottom};
    // The caller's m_showing is kept and restored, so showSelection's own flag is not cleared
    // early.
    const bool showing = m_showing;
    m_showing = true;
    for (int i = 0; i < 4; ++i)
        m_sides[i]->setChecked(sides & flags[i]);
    m_showing = showing;
}

int TFrm_Designer::sidesChecked() const
{
    const int flags[] = {ReportObject::Left, ReportObject::Top, ReportObject::Right,
                         ReportObject::Bottom};
    int sides = 0;
    for (int i = 0; i < 4; ++i)
        if (m_sides[i]->isChecked())
            sides |= flags[i];
    return sides;
}

void TFrm_Designer::renameSelected()
{
    DesignItem *d = selected();
    const QString wanted = m_name->text().trimmed();
    // A name that is unchanged after trimming is not edited again.
    if (m_showing || !d || wanted == d->object().name)
        return;
    bool taken = false;
    // rename returns false for an empty name or one another object already has, ignoring case, and
    // taken records that.
    editSelected([&](const DesignDocument::Ref &ref) { taken = !m_doc->rename(ref, wanted); });
    // The typed name stays in the box to be corrected.
    if (taken)
        Prompt::warn(this, QStringLiteral("名称"),
                     wanted.isEmpty() ? QStringLiteral("对象名称不能为空")
                                      : QStringLiteral("名称“%1”已被其他对象使用").arg(wanted));
}
