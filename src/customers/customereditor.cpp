/*
 * Builds and runs the customer dialog. Its three tab pages hold boxes that are each bound to a
 * Custom column in m_boxes, and loading, clearing, reading and marking clean all go through that
 * binding. In edit mode the boxes show the current row of the shared list Qry_Cust, and the
 * navigator moves that row and reloads them. In add mode the dialog starts cleared with a proposed
 * code. A save checks the required keys, stores the 自动 choice, then writes a column/value list
 * through CustomerStore on Qry_Cust.
 */
#include "customereditor.h"

#include "categoryeditor.h"
#include "customercode.h"
#include "customerrules.h"
#include "customerstore.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/writeconflict.h"
#include "pinyin.h"
#include "widgets/dropdowncombo.h"
#include "widgets/historywindow.h"
#include "widgets/recordnavigator.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"
#include "widgets/showrefusal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Table name of the customers: it is handed to RecordEditor and matched against
// T_FieldShow.TableName when the custom captions are read.
const QString kCustom = QStringLiteral("Custom");
const QString kOtherSection = QStringLiteral("Other");
// Ini key in the Other section holding the code the next add dialog proposes; the constructor
// reads it and done() writes it.
const QString kNextCodeKey = QStringLiteral("custCode");
// Country put into the country box whenever the form is cleared for a new customer.
const QString kDefaultCountry = QStringLiteral("中国");

// A null string becomes an empty string, so an untouched box is written as empty text rather than
// as a null value; a non-null string passes unchanged.
QVariant storedText(const QString &s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Red asterisk placed after a required box, matching the blue hint at the bottom of the dialog.
QLabel *star(QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("*"), parent);
    l->setStyleSheet(QStringLiteral("color: red"));
    return l;
}
} // namespace

// Order matters here: the pages are built first so that the tab order, the custom captions and the
// combo refills can find their widgets by object name. The boxes are filled last, and markClean
// then takes that filled state as unchanged.
TFrm_AddCust::TFrm_AddCust(TFrm_Data &data, Mode mode, bool autoNumbering, QWidget *parent)
    : RecordEditor(kCustom, parent), m_data(data), m_mode(mode), m_autoNumbering(autoNumbering)
{
    setObjectName(QStringLiteral("Frm_AddCust"));
    // Tall enough that 公司简介 shows several lines.
    setFixedSize(670, 500);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Object names of the pages, given in the same order as the captions below.
    const char *pageNames[] = {"TabSheet1", "TabSheet2", "TabSheet3"};
    const QString pageCaptions[] = {QStringLiteral("客户基本信息"), QStringLiteral("客户详细信息"),
                                    QStringLiteral("自定义名称")};
    QWidget *pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget(m_pages);
        pages[i]->setObjectName(QLatin1String(pageNames[i]));
        m_pages->addTab(pages[i], pageCaptions[i]);
    }
    buildBasicPage(pages[0]);
    buildDetailPage(pages[1]);
    buildCustomPage(pages[2]);

    auto *hint = new QLabel(QStringLiteral("提示：后面带有红星号的不能为空"), this);
    hint->setStyleSheet(QStringLiteral("color: blue"));
    // The hint keeps a line of its own so the buttons never squeeze it.
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_nav = new RecordNavigator(this);
    // Adding customers walks nothing; only an edit moves through the list.
    m_nav->setRecordSet(m_mode == Mode::Edit ? m_data.Qry_Cust : nullptr);
    // Each move of the navigator reloads every box from the new current row.
    connect(m_nav, &RecordNavigator::moved, this, &TFrm_AddCust::loadCurrent);
    bottom->addWidget(m_nav);
    m_ok = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    addSaveShortcut(m_ok);
    // Auto-default is off on every button, so pressing Enter in a box does not press a button just
    // because it has focus.
    m_ok->setAutoDefault(false);
    auto *history = new QPushButton(QStringLiteral("修改记录"), this);
    history->setObjectName(QStringLiteral("Btn_History"));
    history->setAutoDefault(false);
    // Only edit mode has a loaded customer whose history can be shown; the handler dereferences
    // Qry_Cust.
    history->setEnabled(m_mode == Mode::Edit);
    connect(history, &QPushButton::clicked, this,
            [this] { showRecordHistory(this, *m_data.Qry_Cust, windowTitle()); });
    bottom->addWidget(history);
    auto *cancel = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    cancel->setAutoDefault(false);
    bottom->addWidget(m_ok);
    bottom->addWidget(cancel);
    connect(m_ok, &QPushButton::clicked, this, &TFrm_AddCust::save);
    guard(m_nav, m_ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QVBoxLayout(this);
    top->addWidget(m_pages);
    top->addWidget(hint);
    top->addLayout(bottom);

    // Within each page the tab key walks the boxes row by row.
    const QList<QStringList> tabOrder = {
        {"Edit_Code", "cb_Auto", "Edit_Category", "Btn_Category", "Combo_CustType",
         "Combo_CustLevel", "Edit_CustName", "Edit_Main", "Edit_Income", "Edit_tel", "Edit_Mobile",
         "Edit_Fax", "Edit_Address", "Edit_Zip", "Edit_Url", "Edit_Email", "Edit_OtherInfo",
         "Combo_User", "Memo1"},
        {"Combo_Country", "Combo_Province", "Combo_city", "Combo_CustFrom", "DateEdit1", "Memo2",
         "Memo3"},
        {"edit_other1", "Edit_other2", "Edit_other3", "edit_other4", "Edit_other5", "Edit_other6"}};
    // Links each consecutive pair of names, so a list of n names makes n-1 links; the custom
    // page's six boxes get five. The pages are not linked to one another.
    for (const QStringList &names : tabOrder)
        for (qsizetype i = 1; i < names.size(); ++i)
            QWidget::setTabOrder(findChild<QWidget *>(names[i - 1]),
                                 findChild<QWidget *>(names[i]));

    // Captions are applied before the combos are refilled, and both run only after all three pages
    // exist.
    applyCustomCaptions();
    for (const char *name : {"Combo_CustType", "Combo_CustLevel", "Combo_CustFrom", "Combo_User"})
        findChild<DropDownCombo *>(QLatin1String(name))->refill();

    // In edit mode the code box is disabled because saveEdit never writes the code; the key checks
    // use the loaded code instead.
    if (m_mode == Mode::Edit) {
        setWindowTitle(QStringLiteral("编辑客户信息"));
        m_code->setEnabled(false);
        loadCurrent();
    } else {
        setWindowTitle(QStringLiteral("新增客户信息"));
        // In add mode the form starts cleared, dated today and owned by the current operator. With
        // auto-numbering on it proposes the code kept in the ini file; otherwise the code box
        // starts empty.
        clearForNext();
        m_date->setDate(Clock::today());
        findChild<QComboBox *>(QStringLiteral("Combo_User"))->setEditText(m_data.op().name());
        m_code->setText(m_autoNumbering ? m_data.ini().value(kOtherSection, kNextCodeKey)
                                        : QString());
        m_ok->setText(QStringLiteral("保存新增"));
    }
    // The category and date widgets are not bound to columns, so they are registered with watch
    // only. markClean is called afterwards so that the start values do not count as changes.
    m_boxes.watch(m_category);
    m_boxes.watch(m_date);
    m_boxes.markClean();
}

// Creates a line edit named for lookups by findChild and text(), and binds it to the column with
// trimming; the bound widget is returned.
QLineEdit *TFrm_AddCust::addLine(const char *name, const char *column)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return m_boxes.bind(e, QLatin1String(column), BoxBinding::Trim::Trimmed);
}

DropDownCombo *TFrm_AddCust::addCombo(const char *name, const char *column)
{
    auto *c = new DropDownCombo(this);
    c->setObjectName(QLatin1String(name));
    return m_boxes.bind(c, QLatin1String(column), BoxBinding::Trim::Trimmed);
}

// Tab moves focus instead of inserting a tab character. `trimmed` decides whether surrounding
// whitespace is dropped when the text is read; every memo in this dialog passes false.
QPlainTextEdit *TFrm_AddCust::addMemo(const char *name, const char *column, bool trimmed)
{
    auto *m = new QPlainTextEdit(this);
    m->setObjectName(QLatin1String(name));
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setTabChangesFocus(true);
    return m_boxes.bind(m, QLatin1String(column),
                        trimmed ? BoxBinding::Trim::Trimmed : BoxBinding::Trim::AsTyped);
}

// Returns the first column of each result row, trimmed; a query with no rows gives an empty list.
QStringList TFrm_AddCust::listOf(const QString &sql, const QVariantList &params)
{
    QStringList out;
    const auto rows = m_data.db().rows(sql, params);
    for (const QVariantList &r : rows)
        out << r.value(0).toString().trimmed();
    return out;
}

void TFrm_AddCust::buildBasicPage(QWidget *page)
{
    auto *g = new QGridLayout(page);
    auto label = [page](const QString &t) { return new QLabel(t, page); };
    int row = 0;

    m_code = addLine("Edit_Code", "CustCode");
    m_code->setToolTip(QStringLiteral("客户编号不能为空，且客户编号不能重复"));
    m_auto = new QCheckBox(QStringLiteral("自动"), page);
    m_auto->setObjectName(QStringLiteral("cb_Auto"));
    // The 自动 box starts ticked; storeAutoNumbering reads it on every save.
    m_auto->setChecked(true);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code);
    codeRow->addWidget(star(page));
    codeRow->addWidget(m_auto);
    g->addWidget(label(QStringLiteral("客户代码:")), row, 0);
    g->addLayout(codeRow, row, 1);

    // The category box is read-only. Its text and m_categoryCode change together, either in
    // loadCurrent or through the picker.
    m_category = new QLineEdit(page);
    m_category->setObjectName(QStringLiteral("Edit_Category"));
    m_category->setReadOnly(true);
    auto *pickButton = new QToolButton(page);
    pickButton->setObjectName(QStringLiteral("Btn_Category"));
    pickButton->setText(QStringLiteral("..."));
    connect(pickButton, &QToolButton::clicked, this, &TFrm_AddCust::openCategoryPicker);
    auto *catRow = new QHBoxLayout;
    catRow->addWidget(m_category);
    catRow->addWidget(pickButton);
    g->addWidget(label(QStringLiteral("客户分类:")), row, 2);
    g->addLayout(catRow, row, 3);
    ++row;

    // Returns a source that runs its query when the combo refills, not when the page is built. The
    // table name goes into the SQL text, so only fixed names are passed here.
    auto dictionary = [this](const char *table) {
        const QString sql =
            QStringLiteral("SELECT Name FROM %1 ORDER BY id").arg(QLatin1String(table));
        return [this, sql] { return listOf(sql); };
    };
    auto *type = addCombo("Combo_CustType", "CustType");
    type->setSource(dictionary("Dict_custType"));
    auto *level = addCombo("Combo_CustLevel", "CustLevel");
    level->setSource(dictionary("Dict_CustLevel"));
    g->addWidget(label(QStringLiteral("客户类型:")), row, 0);
    g->addWidget(type, row, 1);
    g->addWidget(label(QStringLiteral("客户级别:")), row, 2);
    g->addWidget(level, row, 3);
    ++row;

    auto *name = addLine("Edit_CustName", "Company");
    name->setToolTip(QStringLiteral("客户名称不能为空，且客户名称不能重复"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(name);
    nameRow->addWidget(star(page));
    g->addWidget(label(QStringLiteral("客户名称:")), row, 0);
    g->addLayout(nameRow, row, 1, 1, 3);
    ++row;

    // Label, box, label, box: two boxes a row (the address a row of its own), created in the
    // order the tab key walks them.
    const struct
    {
        const char *caption;
        const char *name;
        const char *column;
    } lines[] = {{"主联系人", "Edit_Main", "MainContact"}, {"证件号码:", "Edit_Income", "income"},
                 {"联系电话:", "Edit_tel", "tel"},         {"手机号码:", "Edit_Mobile", "Mobile"},
                 {"传真号码:", "Edit_Fax", "fax"},         {"通讯地址:", "Edit_Address", "address"},
                 {"邮  编:", "Edit_Zip", "postcode"},      {"公司网址:", "Edit_Url", "url"},
                 {"电子信箱:", "Edit_Email", "email"}};
    // Places the label/box pairs at column 0 or 2. For example, Fax leaves col at 2, so Address
    // starts a new row, spans columns 1–3 and closes that row. Email ends alone at column 0, and
    // the check after the loop moves on to the next row.
    int col = 0;
    for (const auto &l : lines) {
        QLineEdit *e = addLine(l.name, l.column);
        const bool wide = QLatin1String(l.name) == QLatin1String("Edit_Address");
        if (wide && col == 2) {
            ++row;
            col = 0;
        }
        g->addWidget(label(QString::fromUtf8(l.caption)), row, col);
        g->addWidget(e, row, col + 1, 1, wide ? 3 : 1);
        if (wide || col == 2) {
            ++row;
            col = 0;
        } else {
            col = 2;
        }
    }
    if (col == 2)
        ++row;
    findChild<QLineEdit *>(QStringLiteral("Edit_Url"))
        ->setToolTip(QStringLiteral("双击文本框，即可打开网站"));
    findChild<QLineEdit *>(QStringLiteral("Edit_Email"))
        ->setToolTip(QStringLiteral("双击文本框，即可发送电子邮件"));
    // Double-clicks on these two boxes reach eventFilter, which opens the site or a mail.
    findChild<QLineEdit *>(QStringLiteral("Edit_Url"))->installEventFilter(this);
    findChild<QLineEdit *>(QStringLiteral("Edit_Email"))->installEventFilter(this);

    auto *other = addLine("Edit_OtherInfo", "OtherInfo");
    auto *user = addCombo("Combo_User", "F_User");
    // The manager combo lists only admin rows flagged as users, in UserID order.
    user->setSource([this] {
        return listOf(
            QStringLiteral("SELECT UserName FROM admin WHERE IsUser = 1 ORDER BY UserID"));
    });
    g->addWidget(label(QStringLiteral("其它信息:")), row, 0);
    g->addWidget(other, row, 1);
    g->addWidget(label(QStringLiteral("管理员:")), row, 2);
    g->addWidget(user, row, 3);
    ++row;

    auto *memo = addMemo("Memo1", "introduce", false);
    g->addWidget(label(QStringLiteral("公司简介:")), row, 0, Qt::AlignTop);
    g->addWidget(memo, row, 1, 1, 3);
    // The memo row takes the spare height of the page.
    g->setRowStretch(row, 1);
}

void TFrm_AddCust::buildDetailPage(QWidget *page)
{
    auto *g = new QGridLayout(page);
    auto label = [page](const QString &t) { return new QLabel(t, page); };
    auto *country = addCombo("Combo_Country", "country");
    country->setSource([this] { return m_data.countryNames(); });
    auto *province = addCombo("Combo_Province", "province");
    // Lists each province once, ordered by the lowest ID it occurs under.
    province->setSource([this] {
        return listOf(QStringLiteral("SELECT spro FROM citytel GROUP BY spro ORDER BY MIN(ID)"));
    });
    auto *city = addCombo("Combo_city", "city");
    // Read on each refill from the province text at that moment. It matches cities whose spro
    // begins with that text, without regard to case.
    city->setSource([this, province] {
        Database &db = m_data.db();
        return listOf(QStringLiteral("SELECT scity FROM citytel WHERE %1 ORDER BY ID")
                          .arg(db.likeNoCase(QStringLiteral("spro"))),
                      {Database::startsPattern(province->currentText().trimmed())});
    });
    auto *from = addCombo("Combo_CustFrom", "CustFrom");
    from->setSource(
        [this] { return listOf(QStringLiteral("SELECT Name FROM Dict_custfrom ORDER BY id")); });
    m_date = new QDateEdit(page);
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The lowest date stands for "no date" and shows as a blank.
    m_date->setMinimumDate(QDate(1752, 9, 14));
    // At the minimum date the edit shows a single space, so a missing date looks blank.
    m_date->setSpecialValueText(QStringLiteral(" "));

    g->addWidget(label(QStringLiteral("国家:")), 0, 0);
    g->addWidget(country, 0, 1);
    g->addWidget(label(QStringLiteral("省份:")), 0, 2);
    g->addWidget(province, 0, 3);
    g->addWidget(label(QStringLiteral("城市:")), 1, 0);
    g->addWidget(city, 1, 1);
    g->addWidget(label(QStringLiteral("客户来源:")), 1, 2);
    g->addWidget(from, 1, 3);
    g->addWidget(label(QStringLiteral("添加时间:")), 2, 0);
    g->addWidget(m_date, 2, 1);
    g->addWidget(label(QStringLiteral("备注:")), 3, 0, Qt::AlignTop);
    g->addWidget(addMemo("Memo2", "memo2", false), 3, 1, 1, 3);
    g->addWidget(label(QStringLiteral("竞争对手:")), 4, 0, Qt::AlignTop);
    g->addWidget(addMemo("Memo3", "memo3", false), 4, 1, 1, 3);
}

// Builds six label/box pairs. The labels are named field1…field6 so applyCustomCaptions can rename
// them, and the boxes bind to the columns field1…field6.
void TFrm_AddCust::buildCustomPage(QWidget *page)
{
    auto *g = new QGridLayout(page);
    const char *boxes[] = {"edit_other1", "Edit_other2", "Edit_other3",
                           "edit_other4", "Edit_other5", "Edit_other6"};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(QStringLiteral("字符项%1:").arg(i + 1), page);
        l->setObjectName(QStringLiteral("field%1").arg(i + 1));
        // Builds the column name as Latin-1 bytes; this array lives until the end of the
        // iteration, which covers the addLine call.
        const QByteArray column = QStringLiteral("field%1").arg(i + 1).toLatin1();
        QLineEdit *e = addLine(boxes[i], column.constData());
        g->addWidget(l, i, 0);
        g->addWidget(e, i, 1);
    }
    g->setRowStretch(6, 1);
}

// For each T_FieldShow row of Custom, every label whose object name equals Field, ignoring case,
// gets Name as its text. Rows with an empty Field are skipped.
void TFrm_AddCust::applyCustomCaptions()
{
    const auto rows =
        m_data.db().rows(QStringLiteral("SELECT Field, Name FROM T_FieldShow WHERE %1 ORDER BY ID")
                             .arg(m_data.db().equalsNoCase(QStringLiteral("TableName"))),
                         {kCustom});
    const QList<QLabel *> labels = findChildren<QLabel *>();
    for (const QVariantList &r : rows) {
        const QString field = r.value(0).toString().trimmed();
        for (QLabel *l : labels)
            if (!field.isEmpty() && l->objectName().compare(field, Qt::CaseInsensitive) == 0)
                l->setText(r.value(1).toString().trimmed());
    }
}

// Reads a bound box by object name, trimmed or not according to its binding; an unbound name gives
// a null string.
QString TFrm_AddCust::text(const char *name) const
{
    const BoxBinding::Box *b = m_boxes.named(QLatin1String(name));
    return b ? m_boxes.text(*b) : QString();
}

// Fills the boxes from the current row of Qry_Cust. It keeps the code, the company and RowVersion
// as loaded, because saveEdit keys on the code and guards its write with that version.
void TFrm_AddCust::loadCurrent()
{
    RecordSet *list = m_data.Qry_Cust;
    m_boxes.load(*list);
    m_loadedCode = list->value(QStringLiteral("CustCode")).toString();
    m_loadedCompany = list->value(QStringLiteral("Company")).toString();
    m_readVersion = list->value(QStringLiteral("RowVersion"));
    m_categoryCode = list->value(QStringLiteral("Category")).toString().trimmed();
    m_category->setText(
        m_categoryCode.isEmpty()
            ? QString()
            : m_data.db()
                  .value(QStringLiteral("SELECT Name FROM Dict_Cust_Category WHERE trim(Code) = ?"),
                         {m_categoryCode})
                  .toString()
                  .trimmed());
    const QDate added = list->value(QStringLiteral("AddDate")).toDate();
    // A missing or invalid AddDate shows as the blank minimum date.
    m_date->setDate(added.isValid() ? added : m_date->minimumDate());
    m_boxes.markClean();
}

void TFrm_AddCust::clearForNext()
{
    // Type, level, source, category, operator, date and the custom items stay for the next
    // customer of a series.
    m_boxes.clear({"Company", "MainContact", "Mobile", "OtherInfo", "city", "address", "postcode",
                   "tel", "fax", "income", "url", "email", "introduce", "memo2", "memo3",
                   "province"});
    // The country is set back to the default, while the other unlisted boxes keep their values.
    findChild<QComboBox *>(QStringLiteral("Combo_Country"))->setEditText(kDefaultCountry);
}

// The picker deletes itself on close. A pick sets the code that is saved and the name that is
// shown.
void TFrm_AddCust::openCategoryPicker()
{
    auto *picker = new TFrm_Tree(m_data, QStringLiteral("Dict_Cust_Category"),
                                 QStringLiteral("客户分类"), this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setPurpose(TFrm_Tree::PickForCustomer);
    connect(picker, &TFrm_Tree::picked, this, [this](const QString &code, const QString &name) {
        m_categoryCode = code.trimmed();
        m_category->setText(name);
    });
    picker->open();
}

// A double-click on the URL or email box is consumed even when the box is empty, so the line edit
// does not also handle it. fromUserInput adds a scheme to a bare host name.
bool TFrm_AddCust::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched->objectName() == QLatin1String("Edit_Url")) {
            const QString url = text("Edit_Url");
            if (!url.isEmpty())
                Prompt::open(this, QUrl::fromUserInput(url));
            return true;
        }
        if (watched->objectName() == QLatin1String("Edit_Email")) {
            const QString mail = text("Edit_Email");
            if (!mail.isEmpty())
                Prompt::open(this, QUrl(QStringLiteral("mailto:") + mail));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_AddCust::refuse(const Refusal &r)
{
    // A check's message comes with the first page in front; a failed write leaves the page.
    if (r.icon != Refusal::Icon::Error)
        m_pages->setCurrentIndex(0);
    // The refusal's box name, such as Edit_Code, is passed on along with its text.
    showRefusal(this, r);
}

// Writes the 自动 state to T_SoftInfo on every save attempt. A failed write shows an error but the
// save goes on; the signal is sent only when the state differs from before.
void TFrm_AddCust::storeAutoNumbering()
{
    const bool on = m_auto->isChecked();
    // Kept even when a later check refuses the save.
    if (!m_data.db().exec(QStringLiteral("UPDATE T_SoftInfo SET F_custCode = ?"), {on ? 1 : 0}))
        Prompt::error(this, CustomerRules::kCaption, m_data.db().lastError());
    if (on != m_autoNumbering) {
        m_autoNumbering = on;
        emit autoNumberingChanged(on);
    }
}

// The required fields are checked before anything is written. In edit mode the code key comes from
// the loaded row, because the code box is disabled. The boxes are marked clean only after a
// successful write.
bool TFrm_AddCust::save()
{
    const CustomerKeys keys{m_mode == Mode::Edit ? m_loadedCode.trimmed() : text("Edit_Code"),
                            text("Edit_CustName"), text("Edit_tel"), text("Edit_Mobile"),
                            text("Edit_Fax")};
    if (auto r = CustomerRules::checkRequired(keys)) {
        refuse(*r);
        return false;
    }
    storeAutoNumbering();
    const bool saved = m_mode == Mode::Add ? saveNew() : saveEdit();
    if (saved)
        m_boxes.markClean();
    return saved;
}

// typedCode keeps the code as typed, so the operator can be told if the stored code differs. The
// numbering check runs first, and the duplicate check runs only if it passes.
bool TFrm_AddCust::saveNew()
{
    CustomerKeys keys{text("Edit_Code"), text("Edit_CustName"), text("Edit_tel"),
                      text("Edit_Mobile"), text("Edit_Fax")};
    const QString typedCode = keys.code;
    std::optional<Refusal> r = CustomerRules::checkNumbering(keys, m_autoNumbering);
    if (!r) {
        r = CustomerRules::checkDuplicates(m_data.db(), keys, QString());
        // With 自动 ticked the operator did not choose the code: a taken one gives way to the
        // next free one. A code typed by hand is refused.
        if (r && r->text == CustomerRules::kDuplicateCode && m_autoNumbering) {
            // An empty result means no free code was found, and the duplicate refusal stands.
            const QString free = nextFreeCustomerCode(m_data.db(), keys.code);
            if (!free.isEmpty()) {
                keys.code = free;
                r = CustomerRules::checkDuplicates(m_data.db(), keys, QString());
            }
        }
    }
    if (r) {
        refuse(*r);
        return false;
    }

    CustomerValues values;
    // Every bound box is written. The code column takes keys.code, which may have been moved to a
    // free code, rather than the box text.
    for (const BoxBinding::Box &b : m_boxes.boxes())
        values.append(
            {b.column, b.widget == m_code ? QVariant(keys.code) : storedText(m_boxes.text(b))});
    values.append({QStringLiteral("Category"), storedText(m_categoryCode)});
    // The blank minimum date is stored as null; any other date is stored as the start of that day.
    values.append({QStringLiteral("AddDate"), m_date->date() == m_date->minimumDate()
                                                  ? QVariant()
                                                  : QVariant(m_date->date().startOfDay())});
    // The company's pinyin initials are stored so that the quick search on Company can also match
    // them.
    values.append({QStringLiteral("pinyin"), storedText(PinyinInitials(keys.company))});

    CustomerStore::FreeCode freeCode;
    // Only with auto-numbering does insert get a way to pick another code if the code is taken at
    // write time; without it a taken code ends as DuplicateCode.
    if (m_autoNumbering)
        freeCode = [this](const QString &taken) {
            return nextFreeCustomerCode(m_data.db(), taken);
        };
    QString error;
    switch (CustomerStore::insert(*m_data.Qry_Cust, values, &error, freeCode)) {
    case CustomerStore::Result::Saved:
        break;
    case CustomerStore::Result::DuplicateCode:
        refuse(Refusal{CustomerRules::kCaption, CustomerRules::kDuplicateCode,
                       QStringLiteral("Edit_Code")});
        return false;
    case CustomerStore::Result::Failed:
        refuse(Refusal{CustomerRules::kCaption,
                       CustomerRules::kSaveFailed + u'\n' + error,
                       {},
                       Refusal::Icon::Error});
        return false;
    }
    ++m_saved;
    // Reads back the code that insert actually stored. For example, if C001 was typed but taken
    // and C002 was stored, the operator is told so; codes that differ only in case are not
    // reported.
    const QString stored = m_data.Qry_Cust->value(QStringLiteral("CustCode")).toString();
    if (stored.compare(typedCode.trimmed(), Qt::CaseInsensitive) != 0)
        Prompt::info(this, CustomerRules::kCaption,
                     QStringLiteral("客户编号 %1 已被其他客户使用，本客户已保存为 %2")
                         .arg(typedCode.trimmed(), stored));
    // The form clears for the next customer, and with auto-numbering the next code after the
    // stored one is proposed.
    clearForNext();
    m_code->setText(m_autoNumbering ? nextCustomerCode(stored) : QString());
    return true;
}

bool TFrm_AddCust::saveEdit()
{
    const CustomerKeys keys{m_loadedCode.trimmed(), text("Edit_CustName"), text("Edit_tel"),
                            text("Edit_Mobile"), text("Edit_Fax")};
    // The loaded code is passed as the customer's own code, so that its existing values do not
    // count as duplicates of itself.
    if (auto r = CustomerRules::checkDuplicates(m_data.db(), keys, m_loadedCode.trimmed())) {
        refuse(*r);
        return false;
    }

    CustomerValues values;
    for (const BoxBinding::Box &b : m_boxes.boxes())
        if (b.widget != m_code) // the code cannot change here
            values.append({b.column, storedText(m_boxes.text(b))});
    values.append({QStringLiteral("Category"), storedText(m_categoryCode)});
    values.append({QStringLiteral("pinyin"), storedText(PinyinInitials(keys.company))});
    // Written only over the customer as loaded, however often the list has read it since.
    if (m_readVersion.isValid())
        values.append({QStringLiteral("RowVersion"), m_readVersion});

    QString error;
    if (CustomerStore::update(*m_data.Qry_Cust, values, m_loadedCompany, keys.company, &error) !=
        CustomerStore::Result::Saved) {
        refuseSave(error);
        return false;
    }
    ++m_saved;
    // The stored company and version become the new baseline, so a second save from this dialog
    // does not conflict with the first.
    m_loadedCompany = keys.company;
    m_readVersion = m_data.Qry_Cust->value(QStringLiteral("RowVersion"));
    return true;
}

void TFrm_AddCust::refuseSave(const QString &why)
{
    // Another workstation deleted or changed the customer: the message says so.
    const WriteConflict conflict = m_data.Qry_Cust->lastConflict();
    // Only a Changed conflict whose text is exactly the error returned by the update leads to the
    // reload question; every other failure is only reported.
    const bool changed = conflict.kind == WriteConflict::Kind::Changed && why == conflict.text();
    // The reason is told: another workstation's lock, a lost connection, the driver's words.
    const QString text =
        why.isEmpty() ? CustomerRules::kSaveFailed : CustomerRules::kSaveFailed + u'\n' + why;
    if (!changed) {
        Prompt::info(this, CustomerRules::kCaption, text);
        return;
    }
    // The operator's input stays unless he asks for the stored customer.
    if (Prompt::ask(this, CustomerRules::kCaption,
                    text + QStringLiteral("。\n是否重新读取该客户？（选\"否\"保留您的输入）")))
        loadCurrent();
}

// Runs on accept and reject alike, so the code left in the box is remembered however the add
// dialog closes.
void TFrm_AddCust::done(int result)
{
    // The proposal after the last save is where the next add dialog starts.
    if (m_mode == Mode::Add && m_autoNumbering)
        m_data.ini().setValue(kOtherSection, kNextCodeKey, m_code->text());
    RecordEditor::done(result);
}
