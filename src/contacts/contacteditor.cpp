/*
 * Runs the dialog that adds or edits one recipient row of the current customer through the data
 * module's contact set. The constructor builds boxes bound to Contact columns in m_boxes, then
 * clears them for Add or loads the current row for Edit. save() calls store(), which gathers
 * typedRow() and hands it to ContactStore::save. After a successful add the dialog switches to
 * Edit, so a second save changes the row just stored. loadCurrent disables OK when
 * ContactRules::mayChange refuses the operator, and save() checks that state before storing.
 */
#include "contacteditor.h"

#include "contactrules.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/recordnavigator.h"
#include "widgets/seams.h"
#include "widgets/tickdateedit.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kContact = QStringLiteral("Contact");

// A null text becomes an empty string, so a box that was never filled is written as "" rather than
// as a null; empty but non-null text passes through unchanged.
QVariant storedText(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Runs the country list modally; a cancelled list gives no choice, and pickCountry then leaves the
// boxes alone.
std::optional<CountryChoice> pickFromList(TFrm_Data &data, QWidget *parent)
{
    CountryPicker picker(data, parent);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.choice();
}
} // namespace

TFrm_AddContact::TFrm_AddContact(TFrm_Data &data, Mode mode, QWidget *parent)
    : RecordEditor(kContact, parent), m_data(data), m_mode(mode)
{
    setObjectName(QStringLiteral("Frm_AddContact"));
    // The default picker, which setCountryPicker may replace; it reads m_data when it is called,
    // not when it is made.
    m_pickCountry = [this](QWidget *p) { return pickFromList(m_data, p); };

    makeButtons([this] { loadCurrent(); }, [this] { save(); });
    m_nav->setRecordSet(m_data.Qry_Contact);
    offerHistory(m_data.Qry_Contact, m_mode == Mode::Add);
    cancelPendingOnClose(m_data.Qry_Contact);
    layOut(buildBoxes());

    // Add starts from cleared boxes with an unchecked birthday; Edit shows the set's current row.
    showMode(m_mode == Mode::Add, QStringLiteral("新增收件单位"), QStringLiteral("编辑收件单位"));
    if (m_mode == Mode::Add)
        clearBoxes();
    else
        loadCurrent();
}

QWidget *TFrm_AddContact::buildBoxes()
{
    auto *group = new QGroupBox(QStringLiteral("收件单位 "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    auto label = [&](const QString &text, int row, int col) {
        grid->addWidget(new QLabel(text, group), row, col);
    };
    // Boxes are made in tab order, so Qt's default focus chain follows it.
    label(QStringLiteral("收件公司:"), 0, 0);
    // Kept in m_company because loadCurrent overwrites its text with ContactRules::shownCompany.
    grid->addWidget(m_company = addLine("Combo_Cust", "Company"), 0, 1, 1, 3);
    label(QStringLiteral("收件人:"), 1, 0);
    grid->addWidget(addLine("Edit_Name", "ContactName"), 1, 1);
    label(QStringLiteral("办公电话:"), 1, 2);
    grid->addWidget(addLine("Edit_Tel", "Tel"), 1, 3);
    label(QStringLiteral("移动电话:"), 2, 0);
    grid->addWidget(addLine("Edit_Mobile", "Mobile"), 2, 1);
    label(QStringLiteral("传 真:"), 2, 2);
    grid->addWidget(addLine("Edit_Fax", "Fax"), 2, 3);
    label(QStringLiteral("详细地址:"), 3, 0);
    grid->addWidget(addLine("Edit_Address", "Address"), 3, 1, 1, 3);
    label(QStringLiteral("邮  编:"), 4, 0);
    grid->addWidget(addLine("Edit_PostCode", "PostCode"), 4, 1);
    label(QStringLiteral("证件号码:"), 4, 2);
    // The box labelled 证件号码 is bound to the Department column.
    grid->addWidget(addLine("Combo_Depart", "Department"), 4, 3);
    label(QStringLiteral("家庭电话:"), 5, 0);
    grid->addWidget(addLine("Edit_HomeTel", "HomeTel"), 5, 1);
    label(QStringLiteral("国家地区:"), 5, 2);
    auto *country = new QHBoxLayout;
    // Bound to Position; pickCountry fills it with the chosen zw text and the 简码 box with jm.
    country->addWidget(addLine("Combo_zw", "Position"));
    auto *pick = new QToolButton(group);
    pick->setObjectName(QStringLiteral("Btn_Country"));
    pick->setText(QStringLiteral("…"));
    // NoFocus keeps the button out of the tab chain that the box order builds.
    pick->setFocusPolicy(Qt::NoFocus);
    connect(pick, &QToolButton::clicked, this, &TFrm_AddContact::pickCountry);
    country->addWidget(pick);
    grid->addLayout(country, 5, 3);
    label(QStringLiteral("简码:"), 6, 0);
    grid->addWidget(addLine("Edit1", "jm"), 6, 1);
    label(QStringLiteral("电子信箱:"), 6, 2);
    grid->addWidget(m_email = addLine("Edit_Email", "Email"), 6, 3);
    QFont mailFont = m_email->font();
    mailFont.setUnderline(true);
    m_email->setFont(mailFont);
    m_email->setStyleSheet(QStringLiteral("color: blue"));
    // The filter turns a double-click on the address into mailTo.
    m_email->installEventFilter(this);
    label(QStringLiteral("备  注"), 7, 0);
    m_memo = new QPlainTextEdit(group);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of typing a tab character, keeping the tab chain intact.
    m_memo->setTabChangesFocus(true);
    grid->addWidget(m_memo, 7, 1, 1, 3);
    // Bound here directly because addLine only makes line edits; the memo is stored in the
    // introduce column.
    m_boxes.bind(m_memo, QStringLiteral("introduce"));

    // The birthday is kept with the row but not shown here.
    auto *hidden = new QGroupBox(QStringLiteral("生日"), group);
    hidden->setObjectName(QStringLiteral("GroupBox2"));
    // Although hidden, this editor is still filled by clearBoxes and loadCurrent and read by
    // typedRow.
    m_birthday = new TickDateEdit(hidden);
    m_birthday->setObjectName(QStringLiteral("DateTimePicker1"));
    hidden->setVisible(false);
    return group;
}

QLineEdit *TFrm_AddContact::addLine(const char *name, const char *column)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    // bind registers the box under its column, so load, clearAll, text and setText reach it by
    // column name, and it returns the same box.
    return m_boxes.bind(e, QLatin1String(column));
}

void TFrm_AddContact::clearBoxes()
{
    m_boxes.clearAll();
    // A new row's birthday starts at today but unchecked.
    m_birthday->setDate(Clock::today());
    m_birthday->setChecked(false);
    m_boxes.markClean();
}

void TFrm_AddContact::loadCurrent()
{
    RecordSet *set = m_data.Qry_Contact;
    // With the set closed or without a current row, the boxes keep what they show.
    if (!set->isOpen() || set->currentRow() < 0)
        return;
    m_boxes.load(*set);
    // When the recipient's own company is blank, the customer's company is shown; because this box
    // is bound to Company, saving then writes that text into the recipient row.
    m_company->setText(
        ContactRules::shownCompany(set->value(QStringLiteral("Company")).toString(),
                                   m_data.Qry_Cust->value(QStringLiteral("Company")).toString()));
    const QDate birthday = set->value(QStringLiteral("Birthday")).toDate();
    // An invalid or null Birthday keeps the previous date but unchecks it; a valid one is shown
    // and checked.
    if (birthday.isValid())
        m_birthday->setDate(birthday);
    m_birthday->setChecked(birthday.isValid());
    // Only disables OK; save() then refuses without touching the set.
    if (!ContactRules::mayChange(m_data.op(), set->value(QStringLiteral("F_User")).toString()))
        m_ok->setEnabled(false);
    m_boxes.markClean();
}

ContactStore::Row TFrm_AddContact::typedRow() const
{
    ContactStore::Row row;
    // One entry per bound box, memo included, in binding order; ContactStore picks them out by
    // column in its own order.
    for (const BoxBinding::Box &box : m_boxes.boxes())
        row.typed.append({box.column, storedText(m_boxes.text(box))});
    // Customer code and company come from the customer set's current row, not from the contact
    // set.
    row.custCode = m_data.Qry_Cust->value(QStringLiteral("CustCode"));
    row.custCompany = m_data.Qry_Cust->value(QStringLiteral("Company"));
    row.birthday = m_birthday->checkedDate();
    // ContactStore writes the owner only for a new row, so editing never changes F_User.
    row.owner = m_data.op().name();
    return row;
}

bool TFrm_AddContact::store()
{
    QString why;
    // On failure the boxes keep what was typed; the set goes back to the stored row.
    if (!ContactStore::save(*m_data.Qry_Contact, m_mode == Mode::Add, typedRow(), &why)) {
        refuseSave(*m_data.Qry_Contact, QStringLiteral("错误"), QStringLiteral("保存失败：") + why,
                   [this] { loadCurrent(); });
        return false;
    }
    m_boxes.markClean();
    // The new row is stored and current: saving again, by any button, edits it.
    if (m_mode == Mode::Add) {
        m_mode = Mode::Edit;
        showMode(false, QStringLiteral("新增收件单位"), QStringLiteral("编辑收件单位"));
    }
    return true;
}

bool TFrm_AddContact::save()
{
    // A disabled OK refuses without storing; accept() runs only after store succeeds, so a failure
    // leaves the dialog open.
    if (!m_ok->isEnabled() || !store())
        return false;
    accept();
    return true;
}

void TFrm_AddContact::pickCountry()
{
    const std::optional<CountryChoice> choice = m_pickCountry(this);
    if (!choice)
        return;
    // setText finds the boxes by column name, so the picker writes into the Position and jm boxes.
    m_boxes.setText(QStringLiteral("Position"), choice->zw);
    m_boxes.setText(QStringLiteral("jm"), choice->jm);
}

void TFrm_AddContact::mailTo()
{
    // The address is trimmed before it is joined to "mailto:".
    Prompt::open(this, QUrl(QStringLiteral("mailto:") + m_email->text().trimmed()));
}

bool TFrm_AddContact::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the double-click, so the line edit does not also handle it.
    if (watched == m_email && event->type() == QEvent::MouseButtonDblClick) {
        mailTo();
        return true;
    }
    // Every other event goes through QDialog's normal filtering.
    return QDialog::eventFilter(watched, event);
}
