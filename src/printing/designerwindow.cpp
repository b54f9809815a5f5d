#include "designerwindow.h"

#include "banditem.h"
#include "designitem.h"
#include "report.h"
#include "seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr double kBandGap = 6; // mm between bands for the band's caption
constexpr double kScale = 3;   // screen pixels per mm

const QList<QPair<QString, Qt::Alignment>> &alignments()
{
    static const QList<QPair<QString, Qt::Alignment>> list{
        {QStringLiteral("左对齐"), Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("居中"), Qt::AlignHCenter | Qt::AlignVCenter},
        {QStringLiteral("右对齐"), Qt::AlignRight | Qt::AlignVCenter},
    };
    return list;
}

// By ReportBand::Type.
constexpr const char16_t *kBandNames[] = {u"页眉", u"栏头", u"主数据", u"汇总", u"页脚"};
constexpr double kMinBandHeight = 1;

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
void addButton(QBoxLayout *layout, const char *name, const char16_t *caption, Slot slot)
{
    auto *b = new QPushButton(QString::fromUtf16(caption), layout->parentWidget());
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, slot);
    layout->addWidget(b);
}

} // namespace

TFrm_Designer::TFrm_Designer(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_tpl(report.tpl())
{
    setObjectName(QStringLiteral("TFrm_Designer"));
    setWindowTitle(QStringLiteral("报表设计 - ") + report.caption());
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->scale(kScale, kScale);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_view, 1);
    row->addWidget(buildPanel());
    buildScene();
    setCurrentBand(0);
    showPage();
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TFrm_Designer::showSelection);
    // Dragging moves the item; the panel's place follows without touching the text boxes.
    connect(m_scene, &QGraphicsScene::changed, this, [this] {
        if (m_showing || !selected())
            return;
        m_showing = true;
        const QRectF r = selected()->object().rect;
        const double g[] = {r.x(), r.y(), r.width(), r.height()};
        for (int i = 0; i < 4; ++i)
            m_geometry[i]->setValue(g[i]);
        m_showing = false;
    });
    resize(1100, 700);
    showSelection();
}

QWidget *TFrm_Designer::buildPanel()
{
    auto *panel = new QWidget(this);
    auto *col = new QVBoxLayout(panel);
    auto *tabs = new QTabWidget(panel);
    tabs->addTab(buildObjectBox(), QStringLiteral("对象"));
    tabs->addTab(buildBandBox(), QStringLiteral("区域"));
    tabs->addTab(buildPageBox(), QStringLiteral("页面"));
    tabs->addTab(buildFieldBox(), QStringLiteral("字段"));
    col->addWidget(tabs, 1);
    addButton(col, "Btn_Save", u"保存", [this] { save(); });
    addButton(col, "Btn_Close", u"关闭", [this] { reject(); });
    return panel;
}

QWidget *TFrm_Designer::buildObjectBox()
{
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    auto *form = new QFormLayout;
    m_text = new QLineEdit(box);
    m_text->setObjectName(QStringLiteral("Edit_Text"));
    form->addRow(QStringLiteral("文本"), m_text);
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
    m_frame = new QCheckBox(QStringLiteral("边框"), box);
    m_frame->setObjectName(QStringLiteral("Check_Frame"));
    form->addRow(m_frame);
    m_stretch = new QCheckBox(QStringLiteral("随内容伸展"), box);
    m_stretch->setObjectName(QStringLiteral("Check_Stretch"));
    m_stretch->setToolTip(QStringLiteral("文本换行后变高，所在区域随之变高"));
    form->addRow(m_stretch);
    m_align = new QComboBox(box);
    m_align->setObjectName(QStringLiteral("Combo_Align"));
    for (const auto &a : alignments())
        m_align->addItem(a.first);
    form->addRow(QStringLiteral("对齐"), m_align);
    const char *names[] = {"Spin_X", "Spin_Y", "Spin_W", "Spin_H"};
    const char16_t *captions[] = {u"左(mm)", u"上(mm)", u"宽(mm)", u"高(mm)"};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = new QDoubleSpinBox(box);
        m_geometry[i]->setObjectName(QLatin1String(names[i]));
        m_geometry[i]->setRange(i < 2 ? -500 : 0.5, 1000);
        m_geometry[i]->setDecimals(1);
        form->addRow(QString::fromUtf16(captions[i]), m_geometry[i]);
        connect(m_geometry[i], &QDoubleSpinBox::valueChanged, this, &TFrm_Designer::applyPanel);
    }
    col->addLayout(form);
    connect(m_text, &QLineEdit::textEdited, this, &TFrm_Designer::applyPanel);
    connect(m_family, &QLineEdit::textEdited, this, &TFrm_Designer::applyPanel);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, &TFrm_Designer::applyPanel);
    connect(m_bold, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_frame, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_stretch, &QCheckBox::toggled, this, &TFrm_Designer::applyPanel);
    connect(m_align, &QComboBox::currentIndexChanged, this, &TFrm_Designer::applyPanel);
    addButton(col, "Btn_AddText", u"新增文本", [this] { addText(); });
    addButton(col, "Btn_AddLine", u"新增线条", [this] { addLine(); });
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
    m_bandType = new QComboBox(box);
    m_bandType->setObjectName(QStringLiteral("Combo_BandType"));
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
    connect(m_band, &QComboBox::currentIndexChanged, this, &TFrm_Designer::showBand);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        if (!m_showing)
            setBandHeight(currentBand(), mm);
    });
    connect(m_dataSet, &QComboBox::currentTextChanged, this, [this](const QString &set) {
        if (!m_showing)
            setBandDataSet(currentBand(), set);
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
    m_showing = true;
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
    m_showing = false;
}

void TFrm_Designer::choosePaper(int index)
{
    if (index < 0 || index >= int(std::size(kPapers)))
        return; // a custom size is typed in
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
    if (!setPage(p))
        Prompt::warn(this, QStringLiteral("页面设置"),
                     QStringLiteral("页边距超出了纸张，没有可打印的地方。"));
}

bool TFrm_Designer::setPage(const ReportPage &page)
{
    const bool ok = roomToPrint(page);
    if (ok) {
        syncFromScene();
        m_tpl.page = page;
        // Band widths follow the printable width.
        rebuildScene(currentBand());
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
    m_fields->setHeaderHidden(true);
    m_fields->setToolTip(QStringLiteral("双击字段插入到所选文本中"));
    col->addWidget(m_fields);
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, &TFrm_Designer::insertChosenField);
    addButton(col, "Btn_InsertField", u"插入字段", [this] { insertChosenField(); });
    return box;
}

void TFrm_Designer::setFieldNames(const ReportData::FieldNames &fields)
{
    m_fields->clear();
    for (const auto &[set, names] : fields) {
        auto *top = new QTreeWidgetItem(m_fields, {set});
        for (const QString &name : names)
            new QTreeWidgetItem(top, {name});
    }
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
        d = addText();
        m_text->clear();
    }
    m_text->insert(reference);
    applyPanel();
    return d;
}

void TFrm_Designer::buildScene()
{
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        BandItem *band = drawBand(b);
        for (const ReportObject &o : m_tpl.bands[b].objects)
            new DesignItem(o, b, band);
    }
    m_showing = true;
    m_band->clear();
    for (const ReportBand &b : std::as_const(m_tpl.bands))
        m_band->addItem(bandCaption(b));
    m_showing = false;
}

void TFrm_Designer::syncFromScene()
{
    m_tpl = designed();
}

void TFrm_Designer::rebuildScene(int currentBand)
{
    m_scene->clear();
    m_bandItems.clear();
    buildScene();
    setCurrentBand(currentBand);
    showSelection();
}

BandItem *TFrm_Designer::drawBand(int index)
{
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
    m_band->setCurrentIndex(std::clamp(index, -1, int(m_band->count()) - 1));
    showBand();
}

void TFrm_Designer::showBand()
{
    const int index = currentBand();
    const bool valid = index >= 0 && index < m_tpl.bands.size();
    const ReportBand band = valid ? m_tpl.bands[index] : ReportBand{};
    m_showing = true;
    m_bandHeight->setEnabled(valid);
    m_bandHeight->setValue(band.height);
    const bool master = valid && band.type == ReportBand::Type::MasterData;
    m_dataSet->setEnabled(master);
    m_dataSet->setCurrentIndex(master ? int(dataSetNames().indexOf(band.dataSet)) : -1);
    m_showing = false;
}

QStringList TFrm_Designer::dataSetNames()
{
    return {QStringLiteral("C"), QStringLiteral("Bj"), QStringLiteral("R"), QStringLiteral("B"),
            QStringLiteral("S")};
}

QString TFrm_Designer::uniqueBandName(ReportBand::Type type) const
{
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
    while (at < m_tpl.bands.size() && int(m_tpl.bands[at].type) <= int(type))
        ++at;
    m_tpl.bands.insert(at, band);
    rebuildScene(at);
    return at;
}

bool TFrm_Designer::deleteBand(int index)
{
    syncFromScene();
    if (index < 0 || index >= m_tpl.bands.size())
        return false;
    const ReportBand &band = m_tpl.bands[index];
    if (!band.objects.isEmpty() &&
        !Prompt::ask(this, QStringLiteral("删除区域"),
                     QStringLiteral("区域 %1 中有 %2 个对象，确定一起删除吗？")
                         .arg(band.name)
                         .arg(band.objects.size())))
        return false;
    m_tpl.bands.removeAt(index);
    rebuildScene(std::min(index, int(m_tpl.bands.size()) - 1));
    return true;
}

void TFrm_Designer::setBandHeight(int index, double mm)
{
    if (index < 0 || index >= m_tpl.bands.size())
        return;
    syncFromScene();
    m_tpl.bands[index].height = std::clamp(mm, kMinBandHeight, 1000.0);
    rebuildScene(index);
}

void TFrm_Designer::setBandDataSet(int index, const QString &dataSet)
{
    if (index < 0 || index >= m_tpl.bands.size() ||
        m_tpl.bands[index].type != ReportBand::Type::MasterData || dataSet.trimmed().isEmpty())
        return;
    syncFromScene();
    m_tpl.bands[index].dataSet = dataSet.trimmed();
    rebuildScene(index);
}

QList<DesignItem *> TFrm_Designer::items() const
{
    QList<DesignItem *> out;
    for (BandItem *band : m_bandItems)
        for (QGraphicsItem *child : band->childItems())
            if (auto *d = dynamic_cast<DesignItem *>(child))
                out << d;
    return out;
}

DesignItem *TFrm_Designer::selected() const
{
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
    return selected() ? selected()->band() : std::max(0, currentBand());
}

DesignItem *TFrm_Designer::addObject(ReportObject object, int band)
{
    auto *item = new DesignItem(object, band, m_bandItems[band]);
    select(item);
    return item;
}

DesignItem *TFrm_Designer::addText()
{
    const int band = targetBand();
    ReportObject o;
    o.name = uniqueObjectName(QStringLiteral("Memo"));
    o.text = QStringLiteral("文本");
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
    o.rect = QRectF(QPointF(0, y), QPointF(std::min(50.0, m_tpl.page.printableWidth()), y));
    return addObject(o, band);
}

QString TFrm_Designer::uniqueObjectName(const QString &stem) const
{
    QSet<QString> taken;
    for (DesignItem *d : items())
        taken << d->object().name.toLower();
    int n = int(taken.size()) + 1;
    while (taken.contains((stem + QString::number(n)).toLower()))
        ++n;
    return stem + QString::number(n);
}

void TFrm_Designer::deleteSelected()
{
    for (QGraphicsItem *item : m_scene->selectedItems())
        if (auto *d = dynamic_cast<DesignItem *>(item))
            delete d;
    showSelection();
}

ReportTemplate TFrm_Designer::designed() const
{
    ReportTemplate out = m_tpl;
    for (ReportBand &b : out.bands)
        b.objects.clear();
    for (DesignItem *d : items())
        out.bands[d->band()].objects << d->object();
    return out;
}

bool TFrm_Designer::save()
{
    const ReportTemplate before = m_report.tpl();
    m_report.tpl() = designed();
    QString error;
    if (m_report.save(&error))
        return true;
    m_report.tpl() = before;
    Prompt::error(this, QStringLiteral("错误"), QStringLiteral("保存报表失败：") + error);
    return false;
}

void TFrm_Designer::showSelection()
{
    DesignItem *d = selected();
    m_showing = true;
    const ReportObject o = d ? d->object() : ReportObject{};
    const bool text = d && o.kind == ReportObject::Kind::Text;
    for (QWidget *w : std::initializer_list<QWidget *>{m_text, m_family, m_size, m_bold, m_frame,
                                                       m_stretch, m_align})
        w->setEnabled(text);
    for (QDoubleSpinBox *s : m_geometry)
        s->setEnabled(d);
    // A line's box runs from its start to its end: flat, or up and left.
    const bool line = d && o.kind == ReportObject::Kind::Line;
    for (QDoubleSpinBox *s : {m_geometry[2], m_geometry[3]})
        s->setMinimum(line ? -1000 : 0.5);
    m_text->setText(o.text);
    m_family->setText(o.family);
    m_size->setValue(o.fontSize);
    m_bold->setChecked(o.bold);
    m_frame->setChecked(o.frame);
    m_stretch->setChecked(o.stretch);
    int align = 0;
    for (int i = 0; i < alignments().size(); ++i)
        if (o.align & alignments()[i].second & Qt::AlignHorizontal_Mask)
            align = i;
    m_align->setCurrentIndex(align);
    const double g[] = {o.rect.x(), o.rect.y(), o.rect.width(), o.rect.height()};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(g[i]);
    m_showing = false;
    if (d && d->band() != currentBand())
        setCurrentBand(d->band());
}

void TFrm_Designer::applyPanel()
{
    DesignItem *d = selected();
    if (m_showing || !d)
        return;
    ReportObject o = d->object();
    if (o.kind == ReportObject::Kind::Text) {
        o.text = m_text->text();
        o.family = m_family->text().trimmed();
        o.fontSize = m_size->value();
        o.bold = m_bold->isChecked();
        o.frame = m_frame->isChecked();
        o.stretch = m_stretch->isChecked();
        o.align = alignments().value(m_align->currentIndex()).second;
    }
    o.rect = QRectF(m_geometry[0]->value(), m_geometry[1]->value(), m_geometry[2]->value(),
                    m_geometry[3]->value());
    m_showing = true;
    d->setObject(o);
    m_showing = false;
}
