#include "designerwindow.h"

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

QString bandCaption(const ReportBand &b)
{
    static const char16_t *names[] = {u"页眉", u"栏头", u"主数据", u"汇总", u"页脚"};
    QString caption = QString::fromUtf16(names[int(b.type)]) + u' ' + b.name;
    if (!b.dataSet.isEmpty())
        caption += QStringLiteral(" (%1)").arg(b.dataSet);
    return caption;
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
    auto *form = new QFormLayout;
    m_text = new QLineEdit(panel);
    m_text->setObjectName(QStringLiteral("Edit_Text"));
    form->addRow(QStringLiteral("文本"), m_text);
    m_family = new QLineEdit(panel);
    m_family->setObjectName(QStringLiteral("Edit_Family"));
    m_family->setPlaceholderText(ReportTemplate::defaultFamily());
    form->addRow(QStringLiteral("字体"), m_family);
    m_size = new QDoubleSpinBox(panel);
    m_size->setObjectName(QStringLiteral("Spin_Size"));
    m_size->setRange(4, 72);
    form->addRow(QStringLiteral("字号"), m_size);
    m_bold = new QCheckBox(QStringLiteral("粗体"), panel);
    m_bold->setObjectName(QStringLiteral("Check_Bold"));
    form->addRow(m_bold);
    m_frame = new QCheckBox(QStringLiteral("边框"), panel);
    m_frame->setObjectName(QStringLiteral("Check_Frame"));
    form->addRow(m_frame);
    m_align = new QComboBox(panel);
    m_align->setObjectName(QStringLiteral("Combo_Align"));
    for (const auto &a : alignments())
        m_align->addItem(a.first);
    form->addRow(QStringLiteral("对齐"), m_align);
    const char *names[] = {"Spin_X", "Spin_Y", "Spin_W", "Spin_H"};
    const char16_t *captions[] = {u"左(mm)", u"上(mm)", u"宽(mm)", u"高(mm)"};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = new QDoubleSpinBox(panel);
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
    connect(m_align, &QComboBox::currentIndexChanged, this, &TFrm_Designer::applyPanel);
    auto button = [&](const char *name, const char *caption, auto slot) {
        auto *b = new QPushButton(QString::fromUtf8(caption), panel);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        col->addWidget(b);
    };
    button("Btn_AddText", "新增文本", [this] { addText(); });
    button("Btn_Delete", "删除", [this] { deleteSelected(); });
    button("Btn_Save", "保存", [this] { save(); });
    button("Btn_Close", "关闭", [this] { reject(); });
    col->addStretch();
    return panel;
}

void TFrm_Designer::buildScene()
{
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        QGraphicsRectItem *band = addBand(b);
        for (const ReportObject &o : m_tpl.bands[b].objects)
            new DesignItem(o, b, band);
    }
}

QGraphicsRectItem *TFrm_Designer::addBand(int index)
{
    double y = 0;
    for (QGraphicsRectItem *prior : std::as_const(m_bandItems))
        y = std::max(y, prior->pos().y() + prior->rect().height());
    y += kBandGap;
    const ReportBand &b = m_tpl.bands[index];
    auto *item = m_scene->addRect(QRectF(0, 0, m_tpl.page.printableWidth(), b.height),
                                  QPen(Qt::gray, 0.2), QBrush(Qt::white));
    item->setPos(0, y);
    auto *caption = m_scene->addSimpleText(bandCaption(b));
    caption->setScale(0.25);
    caption->setPos(0, y - kBandGap + 1);
    m_bandItems << item;
    return item;
}

QList<DesignItem *> TFrm_Designer::items() const
{
    QList<DesignItem *> out;
    for (QGraphicsRectItem *band : m_bandItems)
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

DesignItem *TFrm_Designer::addText()
{
    int band = selected() ? selected()->band() : 0;
    if (m_tpl.bands.isEmpty()) {
        // An empty report gets a page header to put its first text in.
        ReportBand header;
        header.type = ReportBand::Type::PageHeader;
        header.name = QStringLiteral("PageHeader1");
        header.height = 20;
        m_tpl.bands << header;
        addBand(0);
        band = 0;
    }
    int n = int(items().size()) + 1;
    while (m_tpl.findObject(QStringLiteral("Memo%1").arg(n)) ||
           std::any_of(items().cbegin(), items().cend(), [n](DesignItem *d) {
               return d->object().name == QStringLiteral("Memo%1").arg(n);
           }))
        ++n;
    ReportObject o;
    o.name = QStringLiteral("Memo%1").arg(n);
    o.text = QStringLiteral("文本");
    o.rect = QRectF(0, 0, 30, std::min(6.0, std::max(1.0, m_tpl.bands[band].height)));
    auto *item = new DesignItem(o, band, m_bandItems[band]);
    select(item);
    return item;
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
    Ui::error(this, QStringLiteral("错误"), QStringLiteral("保存报表失败：") + error);
    return false;
}

void TFrm_Designer::showSelection()
{
    DesignItem *d = selected();
    m_showing = true;
    const ReportObject o = d ? d->object() : ReportObject{};
    const bool text = d && o.kind == ReportObject::Kind::Text;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_text, m_family, m_size, m_bold, m_frame, m_align})
        w->setEnabled(text);
    for (QDoubleSpinBox *s : m_geometry)
        s->setEnabled(d);
    m_text->setText(o.text);
    m_family->setText(o.family);
    m_size->setValue(o.fontSize);
    m_bold->setChecked(o.bold);
    m_frame->setChecked(o.frame);
    int align = 0;
    for (int i = 0; i < alignments().size(); ++i)
        if (o.align & alignments()[i].second & Qt::AlignHorizontal_Mask)
            align = i;
    m_align->setCurrentIndex(align);
    const double g[] = {o.rect.x(), o.rect.y(), o.rect.width(), o.rect.height()};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(g[i]);
    m_showing = false;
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
        o.align = alignments().value(m_align->currentIndex()).second;
    }
    o.rect = QRectF(m_geometry[0]->value(), m_geometry[1]->value(), m_geometry[2]->value(),
                    m_geometry[3]->value());
    m_showing = true;
    d->setObject(o);
    m_showing = false;
}
