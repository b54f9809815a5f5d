/*
 * The bill entry dialog adds or edits a transaction and its cargo lines. The constructor builds
 * four form blocks and a button column, binding each box through m_boxes to a T_sale column, plus
 * a grid on the shared Qry_billDetail record set. openLines then either clears and numbers a new
 * bill or loads the current Qry_BILL row. Line changes and fee edits feed updateTotal, which
 * rewrites the line sums, the freight and the grand total. save runs checked, gathers header
 * values in BillStore's column order and inserts or updates, renumbering on a duplicate code. done
 * drops unsaved lines, recomputes the stored totals and restores the detail link's earlier state.
 */
#include "billeditor.h"

#include "billchecks.h"
#include "bills/cargochargehandler.h"
#include "bills/docnumber.h"
#include "bills/money.h"
#include "bills/nextdoccode.h"
#include "billstore.h"
#include "contacts/recipientpicker.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "model/writeconflict.h"
#include "widgets/columnchooser.h"
#include "widgets/datagrid.h"
#include "widgets/documentmailer.h"
#include "widgets/dropdowncombo.h"
#include "widgets/gridsettings.h"
#include "widgets/historywindow.h"
#include "widgets/numbervalidator.h"
#include "widgets/reportprinter.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"
#include "widgets/showrefusal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QUuid>
#include <QVBoxLayout>

namespace {
// Key under which the grid's column layout is saved and read back.
const QString kGridKey = QStringLiteral("BillDetail");
// Returns no rows but gives the line set T_SaleDetail's columns for a new bill.
const QString kNoLines = QStringLiteral("SELECT * FROM T_SaleDetail WHERE 1 = 0");
// Boxes holding numbers: shown in general form, written as numbers.
const QStringList kNumberBoxes = {"edit_bao", "edit_tihuo", "Edit_bj",   "Edit_je",
                                  "Edit_za",  "Edit_ys",    "Edit_zong", "Edit1",
                                  "Edit2",    "Edit3",      "Edit4",     "Edit5"};
// Boxes added to the freight for the grand total; typing in any of them refreshes it.
const QStringList kFeeBoxes = {"edit_bao", "edit_tihuo", "Edit_bj", "Edit_za"};
// The consignee block in the order a Recipient hands it over: caption, box, T_sale column.
struct RecipientBox
{
    const char *caption, *name, *column;
};
// Order matters: pickRecipient copies a Recipient's values by index into these columns, and
// buildRecipient lays them out four pairs per row.
const RecipientBox kRecipient[] = {
    {"收件公司", "Edit_User", "F_User"},     {"收 件 人", "Edit_oldbill", "oldbill"},
    {"证件号码", "Memo1", "Note"},           {"联系电话", "Edit_tel", "tel"},
    {"移动电话", "Edit_mobile", "mobile"},   {"传    真", "Edit_fax", "fax"},
    {"地    址", "Edit_address", "address"}, {"邮    编", "Edit_PostCode", "yb"}};

// Columns in kRecipient order; used to clear the block and to map picked values by index.
QStringList recipientColumns()
{
    QStringList out;
    for (const RecipientBox &r : kRecipient)
        out << QLatin1String(r.column);
    return out;
}

// Bold and red, enlarged by extraPoints on top of the widget's current point size.
void emphasise(QWidget *w, int extraPoints = 0)
{
    QFont f = w->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + extraPoints);
    w->setFont(f);
    w->setStyleSheet(QStringLiteral("color: red"));
}

} // namespace

TFrm_AddBill::TFrm_AddBill(TFrm_Data &data, Mode mode, const QString &viewCode, QWidget *parent)
    : QDialog(parent), m_data(data), m_mode(mode), m_boxes(QStringLiteral("T_sale"))
{
    setObjectName(QStringLiteral("Frm_AddBill"));
    // Wide enough for a whole company name, address and account; fits a 1366-pixel screen.
    setFixedSize(1250, 564);
    // Opens the recipient chooser modally and returns its choice, an empty optional when none was
    // made.
    m_pickRecipient = [this](QWidget *p) -> std::optional<Recipient> {
        TFrm_Selectsjr picker(m_data, p);
        picker.exec();
        return picker.choice();
    };
    m_pickBank = [this](QWidget *p) { return ::pickBank(m_data, p); };

    auto *upper = new QWidget(this);
    auto *upperRow = new QHBoxLayout(upper);
    auto *forms = new QVBoxLayout;
    forms->addWidget(buildHeader());
    forms->addWidget(buildRecipient());
    forms->addWidget(buildTransport());
    forms->addWidget(buildCharges());
    upperRow->addLayout(forms, 1);
    upperRow->addWidget(buildButtons());
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setEditable(true);
    m_grid->setFooterVisible(true);
    // Volumes are worked out from the measures; typing over them would round them.
    m_grid->setReadOnlyFields({QStringLiteral("tiji"), QStringLiteral("caiji")});
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chooser rebuilds the columns after a choice; "刷新" rebuilds them from the saved layout
    // without choosing.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("设置列显示"), this, [this] {
            TFrm_Field::choose(m_data.db(), kGridKey, this, [this] {
                BuildGridColumns(m_grid, m_data.Qry_billDetail, kGridKey);
            });
        });
        menu.addAction(QStringLiteral("保存列属性"), this,
                       [this] { SaveGridLayout(m_grid, kGridKey, true); });
        menu.addAction(QStringLiteral("刷新"), this,
                       [this] { BuildGridColumns(m_grid, m_data.Qry_billDetail, kGridKey); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(upper);
    split->addWidget(m_grid);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(split);

    // Works on the shared line set; it stays enabled for the dialog's life and is disabled again
    // in done.
    m_charges = new CargoChargeHandler(*m_data.Qry_billDetail, this);
    m_charges->setEnabled(true);
    // The running total follows the lines as they change.
    RecordSet *lines = m_data.Qry_billDetail;
    // Row edits, removals, a reset after reopening and single-field changes all refresh the sums
    // and totals.
    connect(lines, &RecordSet::rowChanged, this, &TFrm_AddBill::updateTotal);
    connect(lines, &RecordSet::rowsRemoved, this, &TFrm_AddBill::updateTotal);
    connect(lines, &RecordSet::wasReset, this, &TFrm_AddBill::updateTotal);
    connect(lines, &RecordSet::fieldChanged, this, &TFrm_AddBill::updateTotal);
    const CurrentOperator &op = m_data.op();
    // The buttons are found by objectName, so these lines rely on buildButtons having created them
    // above. Rights 31 and 32 gate the statement, request and label buttons.
    for (const char *name : {"SpeedButton14", "SpeedButton15"})
        findChild<QWidget *>(QLatin1String(name))->setEnabled(op.right(31));
    findChild<QWidget *>(QStringLiteral("SpeedButton6"))->setEnabled(op.right(32));
    // The customer comes from the current customer row when there is one; loadCurrent skips
    // CustCode, so this value stays.
    if (m_data.Qry_Cust->isOpen() && m_data.Qry_Cust->currentRow() >= 0) {
        setText(QStringLiteral("edit_code"), m_data.currentCustCode());
        setText(QStringLiteral("Combo_Cust"),
                m_data.Qry_Cust->value(QStringLiteral("Company")).toString());
    }
    // The bill code current when the dialog opens.
    m_shownCode = m_data.Qry_BILL->value(QStringLiteral("BillCode")).toString();
    // Runs last, once every box, the grid and the charge handler exist.
    openLines(viewCode);
}

TFrm_AddBill::~TFrm_AddBill() = default;

QWidget *TFrm_AddBill::buildHeader()
{
    auto *w = new QWidget(this);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("发货日期"), w));
    m_date = new QDateEdit(w);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    row->addWidget(m_date);
    row->addWidget(new QLabel(QStringLiteral("客户代码："), w));
    row->addWidget(box("edit_code", "CustCode", true));
    row->addWidget(new QLabel(QStringLiteral("客户名称："), w));
    row->addWidget(box("Combo_Cust", "CustName", true), 1);
    // Captions name these columns in m_boxes, with spaces and colons dropped by caption().
    caption("CustCode", "客户代码");
    caption("CustName", "客户名称");
    caption("BillCode", "单据编号");
    // The customer boxes are read-only and drawn frameless on the dialog's background, so they
    // read as labels.
    for (const char *name : {"edit_code", "Combo_Cust"}) {
        auto *e = findChild<QLineEdit *>(QLatin1String(name));
        e->setFrame(false);
        e->setStyleSheet(QStringLiteral("background: transparent"));
    }
    findChild<QLineEdit *>(QStringLiteral("Combo_Cust"))->setMinimumWidth(240);
    row->addWidget(new QLabel(QStringLiteral("单据编号"), w));
    QLineEdit *code = box("Edit_Bill", "BillCode", true);
    emphasise(code, 2);
    code->setMinimumWidth(220);
    row->addWidget(code);
    return w;
}

QWidget *TFrm_AddBill::buildRecipient()
{
    auto *g = new QGroupBox(QStringLiteral("收件人信息"), this);
    auto *grid = new QGridLayout(g);
    int i = 0;
    for (const RecipientBox &r : kRecipient) {
        // i / 4 is the grid row and (i % 4) * 2 the label column, so the eight boxes fill two rows
        // of four label-box pairs. For example, i = 5 lands in row 1, columns 2 and 3.
        grid->addWidget(new QLabel(QString::fromUtf8(r.caption), g), i / 4, (i % 4) * 2);
        grid->addWidget(box(r.name, r.column, true), i / 4, (i % 4) * 2 + 1);
        caption(r.column, r.caption);
        ++i;
    }
    // Company and address hold the longest texts.
    for (const char *name : {"Edit_User", "Edit_address"})
        findChild<QLineEdit *>(QLatin1String(name))->setMinimumWidth(200);
    auto *choose = new QPushButton(QStringLiteral("选择"), g);
    choose->setObjectName(QStringLiteral("SpeedButton4"));
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &TFrm_AddBill::pickRecipient);
    // Column 8 is right of the fourth pair on the first row.
    grid->addWidget(choose, 0, 8);
    return g;
}

QWidget *TFrm_AddBill::buildTransport()
{
    auto *g = new QGroupBox(QStringLiteral("货物运输资料"), this);
    auto *grid = new QGridLayout(g);
    TFrm_Data &data = m_data;
    // Each source is a function given to the combo and reads its dictionary table when called; it
    // holds m_data by reference, which outlives the dialog.
    auto names = [&data](const char *table) {
        return [&data, table] {
            return data.nameList(QLatin1String(table), TFrm_Data::NameOrder::AsEntered);
        };
    };
    auto countries = [&data] { return data.countryNames(); };
    const struct
    {
        const char *label, *name, *column;
        std::function<QStringList()> source;
    } lists[] = {{"始发地", "Combo_shifa", "shifa", countries},
                 {"目的地", "Combo_md", "mudi", countries},
                 {"仓   库", "Combo_ck", "ck", names("Dict_department")},
                 {"进仓方式", "Combo_jc", "jingcang", names("Dict_fs")},
                 {"运输方式", "Combo_yunshu", "yunshu", names("Dict_ys")},
                 {"付款单位", "Combo_fukuan", "fukuan", names("Dict_dw")},
                 {"付款方式", "Combo_fs", "fangshi", names("Dict_fk")},
                 {"结算币种", "Combo_bz", "jiesuan", names("Dict_js")}};
    int i = 0;
    for (const auto &l : lists) {
        grid->addWidget(new QLabel(QString::fromUtf8(l.label), g), i / 4, (i % 4) * 2);
        grid->addWidget(list(l.name, l.column, l.source), i / 4, (i % 4) * 2 + 1);
        caption(l.column, l.label);
        ++i;
    }
    // A change of payment method shows or hides the bank row.
    connect(findChild<QComboBox *>(QStringLiteral("Combo_fs")), &QComboBox::currentTextChanged,
            this, &TFrm_AddBill::paymentChanged);
    const char *totals[] = {"总件数：", "总数量：", "总体积：", "总材积：", "总重量："};
    const char *columns[] = {"js", "sl", "tj", "cj", "zl"};
    // Edit1 to Edit5 go on row 2 as read-only boxes bound to js, sl, tj, cj and zl, each starting
    // at "0". For example, t = 2 gives Edit3 bound to tj in columns 4 and 5.
    for (int t = 0; t < 5; ++t) {
        grid->addWidget(new QLabel(QString::fromUtf8(totals[t]), g), 2, t * 2);
        QLineEdit *e =
            box(QStringLiteral("Edit%1").arg(t + 1).toLatin1().constData(), columns[t], true);
        e->setText(QStringLiteral("0"));
        grid->addWidget(e, 2, t * 2 + 1);
    }
    return g;
}

QWidget *TFrm_AddBill::buildCharges()
{
    auto *g = new QGroupBox(QStringLiteral("收费信息"), this);
    auto *grid = new QGridLayout(g);
    const char *labels[] = {"包装费", "提货费",   "保价费",  "保价金额",
                            "杂费",   "应收运费", "费用总计"};
    const char *names[] = {"edit_bao", "edit_tihuo", "Edit_bj",  "Edit_je",
                           "Edit_za",  "Edit_ys",    "Edit_zong"};
    const char *columns[] = {"baozhuang", "tihuo", "baojia", "baojia1", "zafei", "ys", "hj"};
    // i >= 5 makes Edit_ys and Edit_zong read-only, since updateTotal fills them. i = 4 to 6 fall
    // on row 1, columns 0 to 5, leaving columns 6 to 8 for the remarks.
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), g), i / 4, (i % 4) * 2);
        QLineEdit *e = box(names[i], columns[i], i >= 5);
        grid->addWidget(e, i / 4, (i % 4) * 2 + 1);
        // Edit_je, the insured value, is not a fee and does not refresh the total; textEdited
        // fires on typing, not on setText.
        if (kFeeBoxes.contains(QLatin1String(names[i])))
            connect(e, &QLineEdit::textEdited, this, &TFrm_AddBill::updateTotal);
    }
    emphasise(findChild<QLineEdit *>(QStringLiteral("Edit_je")));
    grid->addWidget(new QLabel(QStringLiteral("备  注"), g), 1, 6);
    // Remarks run to several lines.
    auto *remark = new QPlainTextEdit(g);
    remark->setObjectName(QStringLiteral("Memo2"));
    remark->setTabChangesFocus(true);
    // Three text lines tall, plus 10 pixels for the frame.
    remark->setFixedHeight(remark->fontMetrics().lineSpacing() * 3 + 10);
    // Remarks keep what was typed; a text too long for beizhu is refused at save.
    grid->addWidget(m_boxes.bind(remark, QStringLiteral("beizhu"), BoxBinding::Trim::AsTyped,
                                 BoxBinding::Width::CheckAtSave),
                    1, 7, 1, 2);
    caption("beizhu", "备注");
    const char *bankLabels[] = {"银 行：", "账号：", "户名：", "币种："};
    const char *bankNames[] = {"Edit_yh", "Edit_zh", "Edit_khr", "Edit_bz"};
    const char *bankColumns[] = {"kaihu", "zh", "kaihuren", "bz"};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromUtf8(bankLabels[i]), g);
        QLineEdit *e = box(bankNames[i], bankColumns[i], true);
        caption(bankColumns[i], bankLabels[i]);
        grid->addWidget(label, 2, i * 2);
        grid->addWidget(e, 2, i * 2 + 1);
        // Labels and boxes are kept together so paymentChanged can hide or show the whole row.
        m_bankBlock << label << e;
    }
    for (const char *name : {"Edit_yh", "Edit_zh", "Edit_khr"})
        findChild<QLineEdit *>(QLatin1String(name))->setMinimumWidth(150);
    auto *choose = new QPushButton(QStringLiteral("选择"), g);
    choose->setObjectName(QStringLiteral("SpeedButton5"));
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &TFrm_AddBill::pickBank);
    grid->addWidget(choose, 2, 8);
    // Hidden with the bank row it fills.
    m_bankBlock << choose;
    return g;
}

QWidget *TFrm_AddBill::buildButtons()
{
    auto *w = new QWidget(this);
    auto *col = new QVBoxLayout(w);
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), w);
        b->setObjectName(QLatin1String(name));
        // No button becomes the dialog's default, so Enter in a box presses none of them.
        b->setAutoDefault(false);
        col->addWidget(b);
        return b;
    };
    m_save = button("Btn_ok", "保 存");
    // Gives the save button its keyboard shortcut.
    addSaveShortcut(m_save);
    connect(m_save, &QPushButton::clicked, this, &TFrm_AddBill::save);
    connect(button("tuichu", "退 出"), &QPushButton::clicked, this, &TFrm_AddBill::leave);
    // The statement and the payment request print the lines this window holds.
    const auto held = ReportPrinter::Lines::AsHeld;
    connect(button("SpeedButton14", "对账单"), &QPushButton::clicked, this, [this, held] {
        ReportPrinter::printWithAmountInWords(this, QStringLiteral("frx_dz"), held);
    });
    connect(button("SpeedButton15", "请款单"), &QPushButton::clicked, this, [this, held] {
        ReportPrinter::printWithAmountInWords(this, QStringLiteral("frx_Bills"), held);
    });
    // Both menu entries go through mailDocument, which refuses a bill that is unsaved or changed.
    QPushButton *mail = button("Btn_Mail", "发送邮件");
    auto *mailMenu = new QMenu(mail);
    mailMenu->addAction(QStringLiteral("对账单"), this,
                        [this] { mailDocument(QStringLiteral("frx_dz")); });
    mailMenu->addAction(QStringLiteral("请款单"), this,
                        [this] { mailDocument(QStringLiteral("frx_Bills")); });
    mail->setMenu(mailMenu);
    connect(button("Btn_History", "修改记录"), &QPushButton::clicked, this,
            &TFrm_AddBill::showHistory);
    connect(button("SpeedButton1", "增 行"), &QPushButton::clicked, this, &TFrm_AddBill::addLine);
    connect(button("SpeedButton2", "删 行"), &QPushButton::clicked, this,
            &TFrm_AddBill::deleteLine);
    auto *help = new QLabel(QStringLiteral("增行：增加新一行货品记录.\n删行：删除选中的货品记录.\n"
                                           "复制：选中要复制的货品记录,\n按ctrl+c进行复制，\n"
                                           "按ctrl+v进行粘贴即可"),
                            w);
    help->setStyleSheet(QStringLiteral("color: blue"));
    col->addWidget(help);
    col->addWidget(new QLabel(QStringLiteral("选择此条计费方式"), w));
    auto *basis = new QComboBox(w);
    basis->setObjectName(QStringLiteral("ComboBox1"));
    basis->addItems({QStringLiteral("体积"), QStringLiteral("材积"), QStringLiteral("重量")});
    // No basis is shown at first. textActivated fires on every pick, even of the same item, so
    // picking the current basis again still reprices the line.
    basis->setCurrentIndex(-1);
    connect(basis, &QComboBox::textActivated, this, &TFrm_AddBill::chooseBasis);
    col->addWidget(basis);
    connect(button("SpeedButton6", "标签打印"), &QPushButton::clicked, this, [this, held] {
        ReportPrinter::previewReport(this, QStringLiteral("frx_EnveLabel"), held);
    });
    col->addStretch();
    return w;
}

QLineEdit *TFrm_AddBill::box(const char *name, const char *column, bool readOnly)
{
    // Every box gets an objectName, which the checks and refusals use to find it and give it the
    // focus.
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    // Pickers and stored bills fill these boxes: nothing is cut, a text too long for its
    // column is refused at save.
    const bool number = kNumberBoxes.contains(e->objectName());
    // Only editable number boxes get the validator. Number boxes are bound without a width check
    // and are shown in general form by loadCurrent; all others are width-checked at save.
    if (number && !readOnly)
        NumberValidator::apply(e);
    return m_boxes.bind(e, QLatin1String(column), BoxBinding::Trim::AsTyped,
                        number ? BoxBinding::Width::None : BoxBinding::Width::CheckAtSave);
}

void TFrm_AddBill::caption(const char *column, const char *label)
{
    // Spaces and full-width colons are dropped, so "仓   库" becomes "仓库" and "银 行：" becomes "银行".
    QString text = QString::fromUtf8(label);
    text.remove(u' ').remove(u'：');
    m_boxes.setCaption(QLatin1String(column), text);
}

QComboBox *TFrm_AddBill::list(const char *name, const char *column,
                              std::function<QStringList()> source)
{
    auto *c = new DropDownCombo(this);
    c->setObjectName(QLatin1String(name));
    c->setSource(std::move(source));
    return m_boxes.bind(c, QLatin1String(column), BoxBinding::Trim::AsTyped,
                        BoxBinding::Width::CheckAtSave);
}

QString TFrm_AddBill::text(const QString &name) const
{
    // A name with no bound box gives an empty string.
    const BoxBinding::Box *b = m_boxes.named(name);
    return b ? m_boxes.text(*b) : QString();
}

void TFrm_AddBill::setText(const QString &name, const QString &value)
{
    // A name with no bound box is ignored.
    if (const BoxBinding::Box *b = m_boxes.named(name))
        BoxBinding::setTextOf(b->widget, value);
}

// The stored bill's history with its lines'; a bill being added has none until it is saved.
void TFrm_AddBill::showHistory()
{
    // In Edit mode the code comes from the stored row; in Add mode it is the generated code, which
    // exists in the database only once saved.
    const QString code = m_mode == Mode::Edit
                             ? m_data.Qry_BILL->value(QStringLiteral("BillCode")).toString()
                             : billCode();
    if (code.isEmpty() || !BillStore::exists(m_data.db(), code)) {
        Prompt::info(this, QStringLiteral("提示"), QStringLiteral("该单据尚未保存，没有修改记录"));
        return;
    }
    showRecordHistory(this, m_data.db(), QStringLiteral("T_sale"), code,
                      QStringLiteral("单据 ") + code);
}

QString TFrm_AddBill::billCode() const
{
    return text(QStringLiteral("Edit_Bill"));
}

void TFrm_AddBill::openLines(const QString &viewCode)
{
    RecordSet *bills = m_data.Qry_BILL;
    RecordSet *lines = m_data.Qry_billDetail;
    DetailLink *link = m_data.billDetailLink();
    // Remembered so done can restore the link as it was found.
    m_linesWereLinked = link->isActive();
    if (m_mode == Mode::Add) {
        setWindowTitle(QStringLiteral("新增交易记录"));
        // A fresh key per entry session, handed to BillStore::insert.
        m_entryKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        clearForm();
        // With the link off, the line set no longer follows Qry_BILL's current row, so the empty
        // set below stays empty.
        link->setActive(false);
        lines->open(kNoLines);
        number();
    } else {
        // A view code selects the first bill whose code starts with it and disables saving. Saving
        // is disabled even when nothing matches and the current row stays.
        if (!viewCode.isEmpty()) {
            for (int row = 0; row < bills->rowCount(); ++row)
                if (bills->value(row, QStringLiteral("BillCode")).toString().startsWith(viewCode)) {
                    bills->setCurrentRow(row);
                    break;
                }
            m_save->setEnabled(false);
        }
        setWindowTitle(QStringLiteral("保存交易记录"));
        loadCurrent();
        link->setActive(true);
    }
    // A line set that failed to open is reported, but the dialog still opens.
    if (!lines->isOpen())
        Prompt::error(this, QStringLiteral("错误"), lines->lastError());
    BuildGridColumns(m_grid, lines, kGridKey);
    m_boxes.watch(m_date);
    updateTotal();
    // Marked clean after filling, so opening alone never counts as a change in hasChanges.
    m_boxes.markClean();
}

void TFrm_AddBill::clearForm()
{
    m_date->setDate(Clock::today());
    m_boxes.clear(recipientColumns() + QStringList{"BillCode", "shifa", "mudi", "fangshi", "ck",
                                                   "jingcang", "yunshu", "fukuan", "jiesuan",
                                                   "kaihu", "zh", "kaihuren", "bz", "beizhu"});
    // The money boxes start at "0", so the insurance pair in BillChecks::header reads as unset.
    for (const char *name :
         {"edit_bao", "edit_tihuo", "Edit_bj", "Edit_je", "Edit_za", "Edit_ys", "Edit_zong"})
        setText(QLatin1String(name), QStringLiteral("0"));
}

void TFrm_AddBill::loadCurrent()
{
    RecordSet *bills = m_data.Qry_BILL;
    // With no current bill the boxes keep whatever they held.
    if (!bills->isOpen() || bills->currentRow() < 0)
        return;
    for (const BoxBinding::Box &b : m_boxes.boxes()) {
        if (b.column == QLatin1String("CustCode"))
            continue; // the customer's code, as shown on opening
        const QVariant v = bills->value(b.column);
        // Width::None marks the number boxes: a null shows as 0, and a value such as 12.50 shows
        // in general form.
        BoxBinding::setTextOf(b.widget, b.mode == BoxBinding::Width::None
                                            ? formatGeneral(v.isNull() ? 0.0 : v.toDouble())
                                            : v.toString());
    }
    const QDate day = bills->value(QStringLiteral("SaleDate")).toDate();
    m_date->setDate(day.isValid() ? day : Clock::today());
    // The row version read here lets update detect a bill changed by someone else since.
    m_readVersion = bills->value(QStringLiteral("RowVersion"));
}

void TFrm_AddBill::number(qint64 minSequence)
{
    QString why;
    const QString code = nextDocCode(m_data.db(), DocKind::Bill, m_data.currentCustCode(),
                                     Clock::today(), &why, minSequence);
    // An empty code is reported and still written, so Edit_Bill is left empty.
    if (code.isEmpty())
        Prompt::error(this, QStringLiteral("错误"), QStringLiteral("无法生成单据编号：") + why);
    setText(QStringLiteral("Edit_Bill"), code);
}

void TFrm_AddBill::showLineSums(const RecordSet &lines)
{
    // As the totals stored when the window closes: pieces and quantity as summed, volumes and
    // weight rounded to 0.01.
    struct Sum
    {
        const char *box;
        const char *column;
        bool rounded;
    };
    // Volumes and weight are rounded to 0.01 after summing; for example, tiji values 0.333 and
    // 0.334 show as 0.67.
    static const Sum sums[] = {{"Edit1", "Number", false},
                               {"Edit2", "zong", false},
                               {"Edit3", "tiji", true},
                               {"Edit4", "caiji", true},
                               {"Edit5", "zzl", true}};
    for (const Sum &s : sums) {
        double v = 0;
        // A closed line set gives zeros.
        for (int row = 0; lines.isOpen() && row < lines.rowCount(); ++row)
            v += lines.value(row, QLatin1String(s.column)).toDouble();
        setText(QLatin1String(s.box), formatGeneral(s.rounded ? roundTo2(v) : v));
    }
}

void TFrm_AddBill::updateTotal()
{
    // The same sums, in the same order, as the totals stored when the window closes: freight
    // from the lines rounded to 0.01, then the fees.
    Money freight;
    const RecordSet *lines = m_data.Qry_billDetail;
    // Money sums the amounts before a single rounding at the end.
    for (int row = 0; lines->isOpen() && row < lines->rowCount(); ++row)
        freight += Money::fromVariant(lines->value(row, QStringLiteral("SaleMoney")));
    const double ys = roundTo2(freight.toDouble());
    showLineSums(*lines);
    double total = ys;
    for (const QString &name : kFeeBoxes) {
        bool ok = false;
        total += text(name).toDouble(&ok);
        if (!ok)
            return; // a box that is no number yet leaves the total as it was
    }
    setText(QStringLiteral("Edit_ys"), formatGeneral(ys));
    setText(QStringLiteral("Edit_zong"), formatGeneral(total));
}

void TFrm_AddBill::paymentChanged(const QString &method)
{
    // Methods other than these three leave the bank row as it is.
    if (method == QStringLiteral("现结")) {
        for (QWidget *w : std::as_const(m_bankBlock))
            w->setVisible(false);
    } else if (method == QStringLiteral("汇款") || method == QStringLiteral("转账")) {
        for (QWidget *w : std::as_const(m_bankBlock))
            w->setVisible(true);
    }
}

void TFrm_AddBill::addLine()
{
    m_data.Qry_billDetail->append();
}

void TFrm_AddBill::deleteLine()
{
    RecordSet *lines = m_data.Qry_billDetail;
    // Nothing is removed when there are no lines.
    if (lines->rowCount() > 0)
        lines->removeCurrent();
}

void TFrm_AddBill::chooseBasis(const QString &basis)
{
    RecordSet *lines = m_data.Qry_billDetail;
    // With no line yet, one is appended so the basis has a row to go to.
    if (lines->rowCount() == 0)
        lines->append();
    lines->setValue(QStringLiteral("jifei"), basis);
    // The same basis again reprices too: a hand-typed amount gives way to price × quantity.
    m_charges->recomputeAmount(lines->currentRow());
    // Posted at once, so the row leaves edit state.
    lines->post();
}

void TFrm_AddBill::pickRecipient()
{
    const std::optional<Recipient> r = m_pickRecipient(this);
    if (!r)
        return;
    const QStringList columns = recipientColumns();
    // A Recipient with fewer values fills the remaining columns with empty strings.
    for (qsizetype i = 0; i < columns.size(); ++i)
        m_boxes.setText(columns[i], r->values.value(i));
}

void TFrm_AddBill::pickBank()
{
    const std::optional<BankChoice> bank = m_pickBank(this);
    if (!bank)
        return;
    m_boxes.setText(QStringLiteral("kaihu"), bank->bank);
    m_boxes.setText(QStringLiteral("zh"), bank->account);
    m_boxes.setText(QStringLiteral("kaihuren"), bank->holder);
    m_boxes.setText(QStringLiteral("bz"), bank->currency);
}

bool TFrm_AddBill::headerValues(QVariantList *values)
{
    const QStringList moneyColumns = {"baozhuang", "tihuo", "baojia", "baojia1",
                                      "zafei",     "ys",    "hj"};
    // Values follow BillStore's header columns in order, matched case-insensitively. The sale date
    // is sent as the start of its day and gly as the operator's name.
    for (const QString &col : BillStore::headerColumns()) {
        const QString lower = col.toLower();
        if (lower == QLatin1String("saledate")) {
            *values << m_date->date().startOfDay();
        } else if (lower == QLatin1String("gly")) {
            *values << m_data.op().name();
        } else if (moneyColumns.contains(lower) || lower == QLatin1String("js")) {
            const QString t = m_boxes.text(col).trimmed();
            // An empty or non-numeric money or js text returns false, and save then reports a
            // generic failure.
            bool ok = !t.isEmpty();
            const double v = ok ? t.toDouble(&ok) : 0.0;
            if (!ok)
                return false;
            *values << v;
        } else {
            *values << m_boxes.text(col);
        }
    }
    return true;
}

// Order: numbers with empty boxes allowed (with the lines), the header, column widths, the current
// line, and finally numbers again with empty boxes refused. For example, a blank 杂费 passes every
// step but the last.
bool TFrm_AddBill::checked()
{
    QHash<QString, QString> texts;
    // Keyed by objectName, which is what BillChecks looks up.
    for (const BoxBinding::Box &b : m_boxes.boxes())
        texts.insert(b.widget->objectName(), m_boxes.text(b));
    RecordSet *lines = m_data.Qry_billDetail;
    int badRow = -1;
    if (const auto bad = BillChecks::numbers(texts, lines, false, &badRow)) {
        refuseNumber(*bad, badRow);
        return false;
    }
    std::optional<Refusal> r = BillChecks::header(texts);
    if (!r)
        r = m_boxes.tooLong(QStringLiteral("警告"));
    if (!r)
        r = BillChecks::line(*lines, lines->currentRow());
    if (r) {
        showRefusal(this, *r);
        return false;
    }
    // An empty fee box that the checks above let through.
    if (const auto empty = BillChecks::numbers(texts, nullptr, true)) {
        refuseNumber(*empty, -1);
        return false;
    }
    return true;
}

void TFrm_AddBill::refuseNumber(const Refusal &r, int row)
{
    showRefusal(this, r);
    // The grid cursor moves to the offending line.
    if (row >= 0)
        m_data.Qry_billDetail->setCurrentRow(row);
}

void TFrm_AddBill::renumberAfterDuplicate()
{
    Prompt::info(this, QStringLiteral("提醒"),
                 QStringLiteral("单据编号有重复，程序将自动生成新的编号!"));
    // Asks for a sequence one past the clashing code's under today's prefix: if the clash had
    // sequence 7, the new code starts at 8. The operator must save again.
    const QString prefix = docCodePrefix(m_data.currentCustCode(), Clock::today());
    number(docSequence(billCode(), prefix) + 1);
}

void TFrm_AddBill::refreshBills(const QString &code)
{
    RecordSet *bills = m_data.Qry_BILL;
    // After the refresh, a code that is not found leaves the current row wherever the refresh put
    // it.
    m_data.billLink()->refresh();
    const int row = bills->locate(QStringLiteral("BillCode"), code, true);
    if (row >= 0)
        bills->setCurrentRow(row);
}

bool TFrm_AddBill::save()
{
    // A disabled save button (view mode) makes save refuse silently.
    if (!m_save->isEnabled() || !checked())
        return false;
    RecordSet *lines = m_data.Qry_billDetail;
    // The line under the cursor may still be in edit: it goes with the others.
    lines->post();
    QVariantList values;
    QString why;
    WriteConflict conflict;
    BillStore::Result r = BillStore::Result::Failed;
    if (headerValues(&values)) {
        // An update is keyed by the stored row's code and the version read by loadCurrent.
        const QString original = m_data.Qry_BILL->value(QStringLiteral("BillCode")).toString();
        r = m_mode == Mode::Add ? BillStore::insert(m_data.db(), values, *lines, &why, m_entryKey)
                                : BillStore::update(m_data.db(), original, m_readVersion, values,
                                                    *lines, &why, &conflict);
    }
    // A duplicate code keeps the dialog open with a new number; nothing was stored.
    if (r == BillStore::Result::Duplicate) {
        renumberAfterDuplicate();
        return false;
    }
    if (r != BillStore::Result::Saved) {
        refuseSave(int(r), conflict, why);
        return false;
    }
    // On success the stored bill becomes current before the dialog closes.
    refreshBills(billCode());
    accept();
    return true;
}

void TFrm_AddBill::refuseSave(int result, const WriteConflict &conflict, const QString &why)
{
    // Everything typed stays on screen, so the operator can put it right and save again.
    const Database &db = m_data.db();
    // Connection loss and a lock take precedence over the result and get their own standard texts.
    if (db.lastFailureWasConnectionLoss() || db.lastFailureWasLock()) {
        Prompt::info(this, QStringLiteral("提示"),
                     db.lastFailureWasLock() ? Database::kLockedByOther
                                             : Database::kWriteCutByLoss);
        return;
    }
    QString text = QStringLiteral("数据出错,单据不能保存!");
    if (result != int(BillStore::Result::Conflict)) {
        Prompt::info(this, QStringLiteral("提示"), text);
        return;
    }
    // The conflict's own text is used when there is one, otherwise BillStore's reason.
    text += u'\n' + (conflict.isConflict() ? conflict.text() : why);
    if (conflict.kind != WriteConflict::Kind::Changed) {
        Prompt::info(this, QStringLiteral("提示"), text);
        return;
    }
    text += QStringLiteral("。\n是否重新读取该单据？（选\"否\"保留您的输入）");
    // Only a record changed by someone else offers a reload; "否" keeps the typed input.
    if (Prompt::ask(this, QStringLiteral("提示"), text))
        reload();
}

// The bill and its lines as stored now; what was typed is dropped.
void TFrm_AddBill::reload()
{
    const QString code = m_data.Qry_BILL->value(QStringLiteral("BillCode")).toString();
    // Pending line edits are cancelled before the refresh, so none of them is written back.
    m_data.Qry_billDetail->cancelUpdates();
    refreshBills(code);
    loadCurrent();
    // Rereads the lines of the bill now current.
    m_data.billDetailLink()->refresh();
    updateTotal();
    m_boxes.markClean();
}

void TFrm_AddBill::leave()
{
    // Goes through reject, which asks before discarding changes.
    reject();
}

void TFrm_AddBill::mailDocument(const QString &report)
{
    // What goes out, and the activity that notes it, name a bill as it is stored.
    if (m_mode == Mode::Add || hasChanges()) {
        Prompt::warn(this, QStringLiteral("发送邮件"), QStringLiteral("请先保存单据，再发送邮件"));
        return;
    }
    DocumentMailer::mailReport(this, report, DocumentMailer::Lines::AsHeld);
}

bool TFrm_AddBill::hasChanges() const
{
    const RecordSet *lines = m_data.Qry_billDetail;
    // A view-only dialog (save disabled) never reports changes.
    return m_save->isEnabled() && (m_boxes.changed() || lines->hasPendingUpdates() ||
                                   lines->state() != RecordSet::State::Browse);
}

void TFrm_AddBill::reject()
{
    // SafeDefault makes No the default button; any answer but Yes keeps the dialog open.
    if (hasChanges() &&
        Seams::current().message(
            this, QStringLiteral("警告"), QStringLiteral("确定要退出以前 点击保存按钮！"),
            Seams::Icon::Information, Seams::Yes | Seams::No | Seams::SafeDefault) != Seams::Yes)
        return;
    QDialog::reject();
}

// Runs for both accept and reject.
void TFrm_AddBill::done(int result)
{
    SaveGridLayout(m_grid, kGridKey, false);
    m_charges->setEnabled(false);
    RecordSet *lines = m_data.Qry_billDetail;
    // Lines of a bill that was not saved are dropped, never written later.
    if (lines->hasPendingUpdates() || lines->state() != RecordSet::State::Browse)
        lines->cancelUpdates();
    const QString code = m_data.Qry_BILL->value(QStringLiteral("BillCode")).toString();
    // The current bill's stored totals are recomputed from its lines; a failure is shown, and
    // closing goes on.
    if (!code.isEmpty()) {
        if (!BillStore::recomputeTotals(m_data.db(), code))
            Prompt::error(this, QStringLiteral("错误"),
                          QStringLiteral("单据合计未能更新：") + m_data.db().lastError());
        refreshBills(code);
    }
    // Restores the link as openLines found it, so the line set follows Qry_BILL again only if it
    // did before.
    m_data.billDetailLink()->setActive(m_linesWereLinked);
    QDialog::done(result);
}
