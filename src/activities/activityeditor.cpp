/*
 * Provides a dialog that adds activity rows for the current customer one after another, or changes
 * one existing row and then closes. The constructor builds the boxes and fills the subject list.
 * It then either clears the boxes for a new entry or loads the current row of m_set. Saving goes
 * from save to store, which gathers boxValues, runs ActivityRules::check, and writes through
 * ActivityStore insert or update. m_loading is set around every change the code makes to the
 * boxes, so the start-date handler records only the operator's own edits. Together with
 * m_startUnread and m_unreadStart, this lets an unreadable stored StartDate be written back
 * unchanged.
 */
#include "activityeditor.h"

#include "activityrules.h"
#include "activitystore.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/dropdowncombo.h"
#include "widgets/recordnavigator.h"
#include "widgets/seams.h"
#include "widgets/showrefusal.h"
#include "widgets/tickdateedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The table name is handed to RecordEditor.
const QString kTable = QStringLiteral("T_Schedule");

QStringList namesOf(Database &db, const QString &sql, const QVariantList &params = {})
{
    // Takes the first column of each row, trimmed. No rows give an empty list.
    QStringList out;
    const auto rows = db.rows(sql, params);
    for (const QVariantList &r : rows)
        out << r.value(0).toString().trimmed();
    return out;
}

} // namespace

// Edit mode with a given set uses that set. Add mode, or edit mode without a set, uses the data
// module's activity list.
TFrm_AddSchedule::TFrm_AddSchedule(TFrm_Data &data, Mode mode, RecordSet *set, QWidget *parent)
    : RecordEditor(kTable, parent), m_data(data), m_mode(mode),
      m_set(mode == Mode::Edit && set ? set : data.Qry_Schedule)
{
    setObjectName(QStringLiteral("Frm_AddSchedule"));
    makeButtons([this] { loadCurrent(); }, [this] { save(); });
    // Adding walks nothing; an edit walks the list it was opened on.
    m_nav->setRecordSet(m_mode == Mode::Edit ? m_set : nullptr);
    offerHistory(m_set, m_mode == Mode::Add);
    layOut(buildBoxes(), 1);
    resize(520, 400);

    fillSubjects();
    if (m_mode == Mode::Add) {
        // The customer code is taken once at opening. Every activity added in this session goes to
        // that customer, even if the customer list moves.
        m_custCode = data.currentCustCode();
        resetBoxes();
        // The company box is disabled, so it only shows the current customer. resetBoxes leaves it
        // alone, so it stays filled across successive adds.
        m_company->setEditText(data.Qry_Cust->value(QStringLiteral("Company")).toString());
        // Marked clean again so that filling the company does not count as an unsaved change.
        m_boxes.markClean();
    } else {
        loadCurrent();
    }
    showMode(m_mode == Mode::Add, QStringLiteral("新增联系活动"), QStringLiteral("编辑联系活动"));
}

QWidget *TFrm_AddSchedule::buildBoxes()
{
    auto *group = new QGroupBox(QStringLiteral(" 联系活动 "), this);
    auto *g = new QGridLayout(group);
    auto label = [group](const char *t) { return new QLabel(QString::fromUtf8(t), group); };
    Database &db = m_data.db();

    m_subject = new DropDownCombo(group);
    m_subject->setObjectName(QStringLiteral("Combo_Subject"));
    m_boxes.bind(m_subject, QStringLiteral("Subject"));
    m_subject->setSource(
        [&db] { return namesOf(db, QStringLiteral("SELECT Name FROM Dict_lx ORDER BY id")); });
    m_type = new DropDownCombo(group);
    m_type->setObjectName(QStringLiteral("Combo_Type"));
    m_boxes.bind(m_type, QStringLiteral("Type"));
    m_type->setSource(
        [&db] { return namesOf(db, QStringLiteral("SELECT Name FROM Dict_unit ORDER BY id")); });
    m_company = new QComboBox(group);
    m_company->setObjectName(QStringLiteral("Combo_Company"));
    m_company->setEditable(true);
    m_company->setEnabled(false);
    m_boxes.bind(m_company, QStringLiteral("Company"), BoxBinding::Trim::AsTyped,
                 BoxBinding::Width::None);
    m_contact = new QLineEdit(group);
    m_contact->setObjectName(QStringLiteral("Combo_Contact"));
    m_boxes.bind(m_contact, QStringLiteral("Contact"));
    m_start = new QDateEdit(group);
    m_start->setObjectName(QStringLiteral("DateTimePicker1"));
    m_start->setCalendarPopup(true);
    m_start->setDisplayFormat(ActivityRules::kShortDateFormat);
    // dateChanged also fires on setDate calls from resetBoxes and loadCurrent. The m_loading guard
    // makes only the operator's changes set m_startTouched.
    connect(m_start, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            m_startTouched = true;
    });
    m_awokeDate = new TickDateEdit(group);
    m_awokeDate->setObjectName(QStringLiteral("DateTimePicker2"));
    m_awoke = new QCheckBox(QStringLiteral("需要提醒"), group);
    m_awoke->setObjectName(QStringLiteral("CB_Awoke"));
    // Only the operator's click carries over; loading sets both boxes on its own.
    connect(m_awokeDate->tick(), &QCheckBox::clicked, m_awoke, &QCheckBox::setChecked);
    m_memo = new QPlainTextEdit(group);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setTabChangesFocus(true);
    m_boxes.bind(m_memo, QStringLiteral("Memo"));

    g->addWidget(label("活动主题"), 0, 0);
    g->addWidget(m_subject, 0, 1);
    g->addWidget(label("活动方式"), 0, 2);
    g->addWidget(m_type, 0, 3);
    g->addWidget(label("相关客户"), 1, 0);
    g->addWidget(m_company, 1, 1, 1, 3);
    g->addWidget(label("活动联系人"), 2, 0);
    g->addWidget(m_contact, 2, 1);
    g->addWidget(label("联系时间"), 2, 2);
    g->addWidget(m_start, 2, 3);
    g->addWidget(label("提醒时间"), 3, 0);
    g->addWidget(m_awokeDate, 3, 1);
    g->addWidget(m_awoke, 3, 3);
    g->addWidget(label("活动描述"), 4, 0, Qt::AlignTop);
    g->addWidget(m_memo, 4, 1, 1, 3);
    g->setRowStretch(4, 1);

    // These three have no column binding: boxValues reads them directly. They are only watched for
    // changes.
    for (QWidget *w : {static_cast<QWidget *>(m_start), static_cast<QWidget *>(m_awokeDate),
                       static_cast<QWidget *>(m_awoke)})
        m_boxes.watch(w);
    const QList<QWidget *> order = {m_subject,
                                    m_type,
                                    m_company,
                                    m_contact,
                                    m_start,
                                    m_awokeDate->tick(),
                                    m_awokeDate->dateEdit(),
                                    m_awoke,
                                    m_memo};
    // Chains the tab order pairwise through the list. The reminder picker's tick and its date edit
    // are separate stops.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return group;
}

void TFrm_AddSchedule::fillSubjects()
{
    Database &db = m_data.db();
    // The category is matched case-insensitively, with the value bound as a parameter.
    m_subject->addItems(namesOf(db,
                                QStringLiteral("SELECT Name FROM T_Other WHERE %1 ORDER BY ID")
                                    .arg(db.equalsNoCase(QStringLiteral("cataid"))),
                                {QStringLiteral("subject")}));
    // Filling an empty list selects its first item; the box itself starts empty.
    m_subject->setCurrentIndex(-1);
}

void TFrm_AddSchedule::resetBoxes()
{
    // Raised so that resetting the start date is not taken as an operator edit. The company box is
    // not cleared here.
    m_loading = true;
    m_subject->setEditText(QString());
    m_type->setEditText(QString());
    m_contact->clear();
    m_start->setDate(Clock::today());
    m_awokeDate->setDate(Clock::today());
    m_awokeDate->setChecked(false);
    m_memo->clear();
    m_loading = false;
    m_boxes.markClean();
}

void TFrm_AddSchedule::loadCurrent()
{
    const int row = m_set->currentRow();
    // With no current row nothing is loaded, and the boxes and OK button keep their previous
    // state.
    if (row < 0)
        return;
    // The lock is never cleared while the dialog is open. Walking on to one's own row after
    // meeting another's still leaves OK disabled.
    if (!ActivityRules::mayChange(m_data.op(), ActivityStore::owner(*m_set, row)))
        m_ownerLocked = true;
    m_ok->setEnabled(!m_ownerLocked);

    // The key is kept so that store can find the row again by key rather than by position.
    m_loadedKey = m_set->value(row, m_set->keyField());
    const ActivityValues v = ActivityStore::read(*m_set, row);
    m_loading = true;
    m_awoke->setChecked(v.awoke);
    m_subject->setEditText(v.subject);
    m_type->setEditText(v.type);
    m_company->setEditText(v.company);
    m_contact->setText(v.contact);
    const QDate start = ActivityRules::readStartDate(v.startDate);
    // An unreadable StartDate is shown as today, but its stored text is kept in m_unreadStart.
    m_startUnread = !start.isValid();
    m_unreadStart = v.startDate;
    m_startTouched = false;
    m_start->setDate(m_startUnread ? Clock::today() : start);
    // The reminder tick follows whether a date is stored. Without one the picker shows today,
    // unticked.
    m_awokeDate->setChecked(v.awokeDate.isValid());
    m_awokeDate->setDate(v.awokeDate.isValid() ? v.awokeDate : Clock::today());
    m_memo->setPlainText(v.memo);
    m_loading = false;
    m_boxes.markClean();
}

ActivityValues TFrm_AddSchedule::boxValues() const
{
    ActivityValues v;
    v.awoke = m_awoke->isChecked();
    v.subject = m_subject->currentText();
    v.type = m_type->currentText();
    v.company = m_company->currentText();
    v.contact = m_contact->text();
    // If the stored StartDate could not be read and the operator never changed the date, the
    // stored text goes back as it was. This includes an empty one. Otherwise the picker's date is
    // written in the yyyy-MM-dd format.
    v.startDate = m_startUnread && !m_startTouched ? m_unreadStart
                                                   : ActivityRules::startDateText(m_start->date());
    v.awokeDate = m_awokeDate->checkedDate();
    v.memo = m_memo->toPlainText();
    return v;
}

void TFrm_AddSchedule::save()
{
    // A disabled OK button, for example because of the owner lock, blocks saving here too. A
    // failed store keeps the dialog open with the boxes as they are.
    if (!m_ok->isEnabled() || !store())
        return;
    if (m_mode == Mode::Edit) {
        accept();
        return;
    }
    // In add mode the dialog stays open and clears for the next activity. The company and customer
    // code stay the same.
    resetBoxes();
    m_subject->setFocus();
}

bool TFrm_AddSchedule::store()
{
    const ActivityValues values = boxValues();
    // The checks run before anything is written, and the first refusal is shown.
    if (const auto refusal = ActivityRules::check(values)) {
        showRefusal(this, *refusal);
        return false;
    }
    QString error;
    // The owner is always the current operator. An edit by someone allowed to change another's
    // activity writes his own name into F_User.
    const QString owner = m_data.op().name();
    bool saved = false;
    if (m_mode == Mode::Add) {
        saved = ActivityStore::insert(*m_set, m_custCode, values, owner, &error);
    } else if (const int row = m_set->locate(m_set->keyField(), m_loadedKey); row >= 0) {
        saved = ActivityStore::update(*m_set, row, values, owner, &error);
    } else {
        error = QStringLiteral("这条联系活动已不在列表中（可能已被删除）。");
    }
    if (!saved) {
        refuseSave(*m_set, QStringLiteral("失败"), QStringLiteral("保存联系活动失败：\n") + error,
                   [this] { loadCurrent(); });
        return false;
    }
    // savedCount counts each successful save. The entry functions report success when it is above
    // zero.
    ++m_saved;
    m_boxes.markClean();
    return true;
}
