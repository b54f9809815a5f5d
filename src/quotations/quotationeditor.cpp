#include "quotationeditor.h"

#include "clock.h"
#include "datamodule.h"
#include "dropdowncombo.h"
#include "editorbuttons.h"
#include "nextdoccode.h"
#include "recordnavigator.h"
#include "recordset.h"
#include "seams.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kTable = QStringLiteral("T_bj");
const QString kCaption = QStringLiteral("提醒");

} // namespace

TFrm_Addbj::TFrm_Addbj(TFrm_Data &data, Mode mode, const QString &viewCode, QWidget *parent)
    : QDialog(parent), m_data(data), m_mode(mode)
{
    setObjectName(QStringLiteral("Frm_Addbj"));
    // Wide enough that codes, phone numbers, countries and addresses show whole.
    setFixedSize(900, 491);
    m_pickEmployee = [this](QWidget *p) { return ::pickEmployee(m_data, p); };

    auto *buttons = new EditorButtons(this);
    m_nav = buttons->navigator();
    connect(m_nav, &RecordNavigator::moved, this, &TFrm_Addbj::loadCurrent);
    m_ok = buttons->ok();
    connect(m_ok, &QPushButton::clicked, this, &TFrm_Addbj::save);
    auto *top = new QVBoxLayout(this);
    top->addWidget(buildForm());
    top->addWidget(buttons);

    if (m_mode == Mode::Add) {
        setWindowTitle(QStringLiteral("新增报价"));
        m_ok->setText(QStringLiteral("新增(&A)"));
        clearForm();
        number();
        return;
    }
    m_nav->setRecordSet(m_data.Qry_Daily);
    if (!viewCode.isEmpty())
        showView(viewCode);
    setWindowTitle(QStringLiteral("编辑报价"));
    m_ok->setText(QStringLiteral("保存(&A)"));
    loadCurrent();
}

QWidget *TFrm_Addbj::buildForm()
{
    auto *group = new QGroupBox(QStringLiteral("报价记录"), this);
    auto *g = new QGridLayout(group);
    auto label = [&](const char *text, int row, int col) {
        g->addWidget(new QLabel(QString::fromUtf8(text), group), row, col);
    };
    TFrm_Data &data = m_data;
    // Boxes are made in tab order, which is also the order of the save checks.
    label("报价编号", 0, 0);
    g->addWidget(m_code = line("Edit_bh", "billcode", "报价编号不能为空!", true), 0, 1);
    label("报价日期", 0, 2);
    m_date = new QDateEdit(group);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    g->addWidget(m_date, 0, 3);
    label("始发地", 0, 4);
    g->addWidget(
        combo("Combo_shifa", "sf", "始发地不能为空!", [&data] { return data.countryNames(); }), 0,
        5);
    label("目的地", 0, 6);
    g->addWidget(
        combo("Combo_mudi", "md", "目的地不能为空!", [&data] { return data.countryNames(); }), 0,
        7);
    label("运输方式", 1, 0);
    g->addWidget(combo("Combo_yunshu", "fs", "运输方式不能为空!",
                       [&data] {
                           return data.nameList(QStringLiteral("Dict_ys"),
                                                TFrm_Data::NameOrder::AsEntered);
                       }),
                 1, 1);
    label("时效要求", 1, 2);
    g->addWidget(line("Edit_Subject", "yaoqiu", "时效要求不能为空!"), 1, 3, 1, 5);
    label("物品描述", 2, 0);
    g->addWidget(memo("Memo1", "Memo", "物品描述不能为空!"), 2, 1, 1, 3);
    label("报价说明", 2, 4);
    g->addWidget(memo("Memo2", "bj", "报价说明不能为空!"), 2, 5, 1, 3);
    auto *rule = new QFrame(group);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: red"));
    g->addWidget(rule, 3, 0, 1, 8);
    label("代理公司", 4, 0);
    g->addWidget(combo("Combo_dl", "daili", "代理公司不能为空!",
                       [&data] {
                           return data.nameList(QStringLiteral("Dict_zw"),
                                                TFrm_Data::NameOrder::AsEntered);
                       }),
                 4, 1, 1, 3);
    label("运输时效", 4, 4);
    g->addWidget(line("Edit_yunshu", "shixiao", "运输时效不能为空!"), 4, 5, 1, 3);
    label("成本说明", 5, 0);
    g->addWidget(memo("Memo3", "jiage", "价格说明不能为空!"), 5, 1, 1, 7);
    label("报价人", 6, 0);
    auto *who = new QHBoxLayout;
    who->addWidget(line("Edit_bj", "bjr", "报价人不能为空!", true));
    auto *choose = new QPushButton(QStringLiteral("选择"), group);
    choose->setObjectName(QStringLiteral("Btn_Select"));
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &TFrm_Addbj::pickEmployee);
    who->addWidget(choose);
    g->addLayout(who, 6, 1);
    label("电话", 6, 2);
    g->addWidget(line("Edit_dh", "tel", "电话不能为空!", true), 6, 3);
    label("传  真", 6, 4);
    g->addWidget(line("Edit_fax", "fax", "传真不能为空!", true), 6, 5);
    label("电子邮件", 6, 6);
    g->addWidget(line("Edit_yj", "email", "电子邮件不能为空!", true), 6, 7);
    // The box columns share the width, none narrower than a phone number or a country.
    for (int column : {1, 3, 5, 7}) {
        g->setColumnStretch(column, 1);
        g->setColumnMinimumWidth(column, 140);
    }
    return group;
}

void TFrm_Addbj::addBox(QWidget *w, const char *name, const char *column, const char *emptyMessage)
{
    w->setObjectName(QLatin1String(name));
    m_boxes << Box{QLatin1String(column), w, QString::fromUtf8(emptyMessage)};
}

QLineEdit *TFrm_Addbj::line(const char *name, const char *column, const char *emptyMessage,
                            bool readOnly)
{
    auto *e = new QLineEdit(this);
    e->setReadOnly(readOnly);
    limitToColumn(e, kTable, QLatin1String(column));
    addBox(e, name, column, emptyMessage);
    return e;
}

QWidget *TFrm_Addbj::combo(const char *name, const char *column, const char *emptyMessage,
                           std::function<QStringList()> source)
{
    auto *c = new DropDownCombo(this);
    c->setSource(std::move(source));
    limitToColumn(c->lineEdit(), kTable, QLatin1String(column));
    addBox(c, name, column, emptyMessage);
    return c;
}

QWidget *TFrm_Addbj::memo(const char *name, const char *column, const char *emptyMessage)
{
    auto *m = new QPlainTextEdit(this);
    m->setTabChangesFocus(true);
    if (QLatin1String(name) == QLatin1String("Memo1"))
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addBox(m, name, column, emptyMessage);
    return m;
}

QString TFrm_Addbj::boxText(const Box &box) const
{
    if (auto *e = qobject_cast<QLineEdit *>(box.widget))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(box.widget))
        return c->currentText();
    return static_cast<QPlainTextEdit *>(box.widget)->toPlainText();
}

void TFrm_Addbj::setBoxText(const Box &box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box.widget))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(box.widget))
        c->setEditText(text);
    else
        static_cast<QPlainTextEdit *>(box.widget)->setPlainText(text);
}

void TFrm_Addbj::clearForm()
{
    m_date->setDate(Clock::today());
    for (const Box &box : std::as_const(m_boxes))
        if (box.widget != m_code)
            setBoxText(box, {});
}

void TFrm_Addbj::number()
{
    QString why;
    const QString code = nextDocCode(m_data.db(), DocKind::Quotation, m_data.currentCustCode(),
                                     Clock::today(), &why);
    if (code.isEmpty())
        Ui::error(this, QStringLiteral("错误"), QStringLiteral("无法生成报价编号：") + why);
    m_code->setText(code);
}

void TFrm_Addbj::showView(const QString &code)
{
    RecordSet *set = m_data.Qry_Daily;
    for (int row = 0; row < set->rowCount(); ++row) {
        if (set->value(row, QStringLiteral("billcode")).toString().startsWith(code)) {
            set->setCurrentRow(row);
            break;
        }
    }
    m_ok->setEnabled(false);
    m_nav->updateButtons();
}

void TFrm_Addbj::loadCurrent()
{
    RecordSet *set = m_data.Qry_Daily;
    if (!set->isOpen() || set->currentRow() < 0)
        return;
    for (const Box &box : std::as_const(m_boxes))
        setBoxText(box, set->value(box.column).toString());
    const QDate day = set->value(QStringLiteral("bjdate")).toDate();
    m_date->setDate(day.isValid() ? day : Clock::today());
}

const TFrm_Addbj::Box *TFrm_Addbj::firstEmpty() const
{
    for (const Box &box : m_boxes)
        if (boxText(box).trimmed().isEmpty())
            return &box;
    return nullptr;
}

void TFrm_Addbj::writeRow()
{
    RecordSet *set = m_data.Qry_Daily;
    set->setValue(QStringLiteral("billcode"), m_code->text());
    set->setValue(QStringLiteral("CustCode"), m_data.currentCustCode());
    set->setValue(QStringLiteral("kh"), m_data.Qry_Cust->value(QStringLiteral("Company")));
    for (const Box &box : std::as_const(m_boxes))
        if (box.widget != m_code)
            set->setValue(box.column, boxText(box));
    set->setValue(QStringLiteral("bjdate"), m_date->date().startOfDay());
}

bool TFrm_Addbj::save()
{
    if (!m_ok->isEnabled())
        return false;
    if (const Box *box = firstEmpty()) {
        Ui::info(this, kCaption, box->emptyMessage);
        box->widget->setFocus();
        return false;
    }
    RecordSet *set = m_data.Qry_Daily;
    if (m_mode == Mode::Add && set->append() < 0) {
        Ui::error(this, QStringLiteral("错误"), QStringLiteral("保存失败：") + set->lastError());
        return false;
    }
    writeRow();
    if (!set->post()) {
        const QString why = set->lastError();
        set->cancel();
        Ui::error(this, QStringLiteral("错误"), QStringLiteral("保存失败：") + why);
        return false;
    }
    accept();
    return true;
}

void TFrm_Addbj::pickEmployee()
{
    const std::optional<EmployeeChoice> who = m_pickEmployee(this);
    if (!who)
        return;
    const QStringList texts{who->name, who->tel, who->fax, who->email};
    const char *names[] = {"Edit_bj", "Edit_dh", "Edit_fax", "Edit_yj"};
    for (int i = 0; i < 4; ++i)
        findChild<QLineEdit *>(QLatin1String(names[i]))->setText(texts[i]);
}

void TFrm_Addbj::done(int result)
{
    // A save the database refused leaves nothing pending in the shared set.
    if (m_data.Qry_Daily->state() != RecordSet::State::Browse)
        m_data.Qry_Daily->cancel();
    QDialog::done(result);
}
