/*
 * A dialog that adds or edits one quotation row of the data module's Qry_Daily set for the current
 * customer. The constructor builds the form. In it, line, combo and memo each bind their box in
 * m_boxes to a T_bj column. The constructor then either blanks and numbers a new quotation, or
 * points the navigator at Qry_Daily and loads its current row. store gathers every box's text by
 * column, lets QuotationRules::check refuse the first empty one, and hands the texts, date and
 * customer to QuotationStore::save. save closes the dialog only when store succeeds.
 */
#include "quotationeditor.h"

#include "bills/nextdoccode.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "quotationrules.h"
#include "quotationstore.h"
#include "widgets/dropdowncombo.h"
#include "widgets/recordnavigator.h"
#include "widgets/seams.h"
#include "widgets/showrefusal.h"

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
// The table handed to the RecordEditor base; the columns named to addBox below are columns of it.
const QString kTable = QStringLiteral("T_bj");

} // namespace

// buildForm must run before the add or edit branch, because clearForm, number and loadCurrent
// write into m_code, m_date and the boxes it registers.
TFrm_Addbj::TFrm_Addbj(TFrm_Data &data, Mode mode, const QString &viewCode, QWidget *parent)
    : RecordEditor(kTable, parent), m_data(data), m_mode(mode)
{
    setObjectName(QStringLiteral("Frm_Addbj"));
    // Wide enough that codes, phone numbers, countries and addresses show whole.
    setFixedSize(900, 491);
    // The default picker; setEmployeePicker can replace it, and pickEmployee always calls through
    // this member.
    m_pickEmployee = [this](QWidget *p) { return ::pickEmployee(m_data, p); };

    // The base's buttons get loadCurrent and save as their callbacks.
    makeButtons([this] { loadCurrent(); }, [this] { save(); });
    // The second argument is true only in add mode.
    offerHistory(m_data.Qry_Daily, m_mode == Mode::Add);
    cancelPendingOnClose(m_data.Qry_Daily);
    layOut(buildForm());

    showMode(m_mode == Mode::Add, QStringLiteral("新增报价"), QStringLiteral("编辑报价"),
             QStringLiteral("保存(&A)"));
    // Add mode starts from blank boxes, today's date and a fresh code, marks that state clean, and
    // returns so the edit-mode loading below never runs.
    if (m_mode == Mode::Add) {
        clearForm();
        number();
        m_boxes.markClean();
        return;
    }
    // Edit mode: showView may first move Qry_Daily's current row to the requested code, and
    // loadCurrent then reads whichever row is current.
    m_nav->setRecordSet(m_data.Qry_Daily);
    if (!viewCode.isEmpty())
        showView(viewCode);
    loadCurrent();
}

// Builds an eight-column grid inside one group box, with captions in columns 0, 2, 4 and 6 and
// boxes in columns 1, 3, 5 and 7.
QWidget *TFrm_Addbj::buildForm()
{
    auto *group = new QGroupBox(QStringLiteral("报价记录"), this);
    auto *g = new QGridLayout(group);
    // Every box but the date must be filled: a red star says so before the save does.
    auto label = [&](const char *text, int row, int col) {
        const QString caption = QString::fromUtf8(text);
        auto *l = new QLabel(group);
        // Only the date caption goes without a star, and QuotationRules never checks bjdate
        // either.
        if (caption == QStringLiteral("报价日期"))
            l->setText(caption);
        else
            l->setText(caption.toHtmlEscaped() + QStringLiteral("<font color=\"red\">*</font>"));
        g->addWidget(l, row, col);
    };
    // The combo sources are lambdas over this reference, so each call reads the data module's
    // lists at that moment rather than lists copied now.
    TFrm_Data &data = m_data;
    // Boxes are made in tab order.
    label("报价编号", 0, 0);
    // Read-only: the code comes only from number() or from a loaded row.
    g->addWidget(m_code = line("Edit_bh", "billcode", true), 0, 1);
    label("报价日期", 0, 2);
    m_date = new QDateEdit(group);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date edit is watched but bound to no column, so loadCurrent sets it by hand and store
    // posts it separately as bjdate.
    m_boxes.watch(m_date);
    g->addWidget(m_date, 0, 3);
    label("始发地", 0, 4);
    g->addWidget(combo("Combo_shifa", "sf", [&data] { return data.countryNames(); }), 0, 5);
    label("目的地", 0, 6);
    g->addWidget(combo("Combo_mudi", "md", [&data] { return data.countryNames(); }), 0, 7);
    label("运输方式", 1, 0);
    g->addWidget(combo("Combo_yunshu", "fs",
                       [&data] {
                           return data.nameList(QStringLiteral("Dict_ys"),
                                                TFrm_Data::NameOrder::AsEntered);
                       }),
                 1, 1);
    label("时效要求", 1, 2);
    // Spans five columns, out to the right edge of the grid.
    g->addWidget(line("Edit_Subject", "yaoqiu"), 1, 3, 1, 5);
    label("物品描述", 2, 0);
    g->addWidget(memo("Memo1", "Memo"), 2, 1, 1, 3);
    label("报价说明", 2, 4);
    g->addWidget(memo("Memo2", "bj"), 2, 5, 1, 3);
    // A red rule across all eight columns divides the route and goods rows from the agent, cost
    // and contact rows.
    auto *rule = new QFrame(group);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: red"));
    g->addWidget(rule, 3, 0, 1, 8);
    label("代理公司", 4, 0);
    g->addWidget(combo("Combo_dl", "daili",
                       [&data] {
                           return data.nameList(QStringLiteral("Dict_zw"),
                                                TFrm_Data::NameOrder::AsEntered);
                       }),
                 4, 1, 1, 3);
    label("运输时效", 4, 4);
    g->addWidget(line("Edit_yunshu", "shixiao"), 4, 5, 1, 3);
    label("成本说明", 5, 0);
    g->addWidget(memo("Memo3", "jiage"), 5, 1, 1, 7);
    label("报价人", 6, 0);
    auto *who = new QHBoxLayout;
    // The four contact boxes are read-only; apart from a loaded row, only pickEmployee fills them.
    who->addWidget(line("Edit_bj", "bjr", true));
    auto *choose = new QPushButton(QStringLiteral("选择"), group);
    choose->setObjectName(QStringLiteral("Btn_Select"));
    // With auto-default off, the button never becomes the dialog's default, so Enter never opens
    // the picker.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &TFrm_Addbj::pickEmployee);
    who->addWidget(choose);
    g->addLayout(who, 6, 1);
    label("电话", 6, 2);
    g->addWidget(line("Edit_dh", "tel", true), 6, 3);
    label("传  真", 6, 4);
    g->addWidget(line("Edit_fax", "fax", true), 6, 5);
    label("电子邮件", 6, 6);
    g->addWidget(line("Edit_yj", "email", true), 6, 7);
    // The box columns share the width, none narrower than a phone number or a country.
    for (int column : {1, 3, 5, 7}) {
        g->setColumnStretch(column, 1);
        g->setColumnMinimumWidth(column, 140);
    }
    return group;
}

// Names the widget and binds it in m_boxes to its column with the AsTyped and LimitTyping
// settings. store later uses that object name as a refusal's focus. Every bound box passes through
// here; the date edit does not.
void TFrm_Addbj::addBox(QWidget *w, const char *name, const char *column)
{
    w->setObjectName(QLatin1String(name));
    m_boxes.add(w, QLatin1String(column), BoxBinding::Trim::AsTyped,
                BoxBinding::Width::LimitTyping);
}

QLineEdit *TFrm_Addbj::line(const char *name, const char *column, bool readOnly)
{
    auto *e = new QLineEdit(this);
    e->setReadOnly(readOnly);
    addBox(e, name, column);
    return e;
}

QWidget *TFrm_Addbj::combo(const char *name, const char *column,
                           std::function<QStringList()> source)
{
    auto *c = new DropDownCombo(this);
    c->setSource(std::move(source));
    addBox(c, name, column);
    return c;
}

QWidget *TFrm_Addbj::memo(const char *name, const char *column)
{
    auto *m = new QPlainTextEdit(this);
    // Tab moves focus on instead of inserting a tab, so the form's tab order holds through the
    // memos.
    m->setTabChangesFocus(true);
    // Only Memo1, bound to Memo, always shows its vertical scroll bar.
    if (QLatin1String(name) == QLatin1String("Memo1"))
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    addBox(m, name, column);
    return m;
}

// Blanks every bound box except the code, which number fills next, and resets the date to today.
void TFrm_Addbj::clearForm()
{
    m_date->setDate(Clock::today());
    for (const BoxBinding::Box &box : m_boxes.boxes())
        if (box.widget != m_code)
            BoxBinding::setTextOf(box.widget, {});
}

// Asks nextDocCode for the current customer's next quotation code for today. On failure it shows
// the reason, and the code box is left empty, which QuotationRules then refuses on save.
void TFrm_Addbj::number()
{
    QString why;
    const QString code = nextDocCode(m_data.db(), DocKind::Quotation, m_data.currentCustCode(),
                                     Clock::today(), &why);
    if (code.isEmpty())
        Prompt::error(this, QStringLiteral("错误"), QStringLiteral("无法生成报价编号：") + why);
    m_code->setText(code);
}

// Selects the first Qry_Daily row, in row order, whose billcode starts with code; with no match
// the current row stays. Saving is switched off either way, so the dialog only shows.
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

// Does nothing on a closed set or with no current row. A missing or invalid bjdate shows as today
// rather than as a blank date.
void TFrm_Addbj::loadCurrent()
{
    RecordSet *set = m_data.Qry_Daily;
    if (!set->isOpen() || set->currentRow() < 0)
        return;
    m_boxes.load(*set);
    const QDate day = set->value(QStringLiteral("bjdate")).toDate();
    m_date->setDate(day.isValid() ? day : Clock::today());
    m_boxes.markClean();
}

// Refuses while m_ok is disabled, as after showView, so a view-only dialog never posts; accept
// runs only after store succeeded.
bool TFrm_Addbj::save()
{
    if (!m_ok->isEnabled() || !store())
        return false;
    accept();
    return true;
}

// texts feeds the rule check by column; typed keeps the boxes' order for the posted row.
bool TFrm_Addbj::store()
{
    QHash<QString, QString> texts;
    RowValues typed;
    for (const BoxBinding::Box &box : m_boxes.boxes()) {
        texts.insert(box.column, m_boxes.text(box));
        typed.append({box.column, m_boxes.text(box)});
    }
    // The rules name the empty box by column. Its object name replaces that column as the focus
    // before the refusal is shown.
    if (auto r = QuotationRules::check(texts)) {
        r->focus = m_boxes.widget(r->focus)->objectName();
        showRefusal(this, *r);
        return false;
    }
    QString why;
    // adding is true only in add mode; otherwise the set's current row is changed. The company is
    // read from Qry_Cust's current row.
    if (!QuotationStore::save(*m_data.Qry_Daily, m_mode == Mode::Add, m_data.currentCustCode(),
                              m_data.Qry_Cust->value(QStringLiteral("Company")), typed,
                              m_date->date(), &why)) {
        // QuotationStore has already put the set back to its stored rows; refuseSave gets that set
        // and loadCurrent as its callback.
        refuseSave(*m_data.Qry_Daily, QStringLiteral("错误"), QStringLiteral("保存失败：") + why,
                   [this] { loadCurrent(); });
        return false;
    }
    // Marked clean only after a successful post, so a refused save leaves the boxes as typed.
    m_boxes.markClean();
    return true;
}

// A cancelled pick, an empty optional, leaves the four boxes untouched. Otherwise each box is
// overwritten by its column, even though typing into these boxes is blocked.
void TFrm_Addbj::pickEmployee()
{
    const std::optional<EmployeeChoice> who = m_pickEmployee(this);
    if (!who)
        return;
    m_boxes.setText(QStringLiteral("bjr"), who->name);
    m_boxes.setText(QStringLiteral("tel"), who->tel);
    m_boxes.setText(QStringLiteral("fax"), who->fax);
    m_boxes.setText(QStringLiteral("email"), who->email);
}
