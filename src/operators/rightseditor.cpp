/*
 * Runs a dialog that adds an operator, edits an operator, or edits a role's rights, chosen by
 * Mode. The constructor builds the widgets, fills the role list and, when editing, loads the
 * operator or role while m_loading is set, so the role box filling up does not trigger roleChosen.
 * A failed load clears m_loaded, which disables 保存 and makes save() refuse. Saving passes the
 * boxes and the tree's tick states to Operators and Rights functions. After an edit is saved,
 * finishSave emits saved, reapplies the cost-column right of the logged-in operator and closes the
 * dialog; adding only emits saved and stays open.
 */
#include "rightseditor.h"

#include "model/datamodule.h"
#include "model/schema.h"
#include "operatorstore.h"
#include "widgets/passwordbox.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"
#include "widgets/textlimitbox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kWarn = QStringLiteral("警告");
const QString kHint = QStringLiteral("提示");
const QString kFailed = QStringLiteral("失败");

// Every plain notice here, refused input included, is an information box with a single Ok button;
// database failures go through Prompt::error instead.
void tell(QWidget *parent, const QString &caption, const QString &text)
{
    Seams::current().message(parent, caption, text, Seams::Icon::Information, Seams::Ok);
}
} // namespace

TFrm_UserLimit::TFrm_UserLimit(TFrm_Data &data, Mode mode, int id, QWidget *parent)
    : QDialog(parent), m_data(data), m_mode(mode), m_id(id)
{
    setObjectName(QStringLiteral("Frm_UserLimit"));
    buildUi();
    // While this is true, the currentIndexChanged raised by fillRoles and loadOperator is ignored,
    // so an operator's own rights tree is not replaced by his role's.
    m_loading = true;
    if (m_mode == Mode::EditRole) {
        m_nameLabel->setText(QStringLiteral("角色名称"));
        m_remarkLabel->setText(QStringLiteral("角色描述"));
        for (QWidget *w : {static_cast<QWidget *>(m_passLabel), static_cast<QWidget *>(m_pass),
                           static_cast<QWidget *>(m_roleLabel), static_cast<QWidget *>(m_role)})
            w->hide();
        // A role's description is not saved here, so it is not offered for typing.
        m_remark->setReadOnly(true);
        // A failed read clears m_loaded here, before fillRoles runs.
        loadRole(id);
    }
    // Ends with no role selected, so adding starts with an empty role box and checkNew refuses
    // with RoleEmpty until one is picked.
    fillRoles();
    switch (m_mode) {
    case Mode::AddOperator:
        setWindowTitle(QStringLiteral("新增操作员"));
        break;
    case Mode::EditOperator:
        setWindowTitle(QStringLiteral("编辑操作员"));
        // The name cannot change when editing: saveOperator sends m_ownerName, not the box's text.
        m_name->setEnabled(false);
        m_pass->setPlaceholderText(QStringLiteral("不修改密码请留空"));
        // Must come after fillRoles so findText can match the stored role against the listed ones.
        loadOperator(id);
        break;
    case Mode::EditRole:
        setWindowTitle(QStringLiteral("编辑角色"));
        m_name->setEnabled(false);
        break;
    }
    m_loading = false;
    // m_loaded starts true and only a failed load clears it, so adding always enables 保存.
    m_save->setEnabled(m_loaded);
}

void TFrm_UserLimit::buildUi()
{
    auto *info = new QGroupBox(QStringLiteral("操作员信息"), this);
    auto *grid = new QGridLayout(info);
    auto label = [&](const char *name, const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), info);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_nameLabel = label("Label1", "用户名称");
    m_passLabel = label("Label2", "初始密码");
    m_roleLabel = label("Label3", "用户权限");
    m_remarkLabel = label("Label4", "用户描述");
    m_name = new QLineEdit(info);
    m_name->setObjectName(QStringLiteral("Edit_Name"));
    // The name box is tied to the stored length of admin.UserName.
    TextLimit::apply(m_name,
                     Schema::maxLength(QStringLiteral("admin"), QStringLiteral("UserName")));
    m_pass = new QLineEdit(info);
    m_pass->setObjectName(QStringLiteral("Edit_Pass"));
    hideAsStars(m_pass);
    m_role = new QComboBox(info);
    m_role->setObjectName(QStringLiteral("Combo_User"));
    m_remark = new QPlainTextEdit(info);
    m_remark->setObjectName(QStringLiteral("Memo_User"));
    m_remark->setFixedHeight(60);
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_passLabel, 1, 0);
    grid->addWidget(m_pass, 1, 1);
    grid->addWidget(m_roleLabel, 2, 0);
    grid->addWidget(m_role, 2, 1);
    grid->addWidget(m_remarkLabel, 3, 0, Qt::AlignTop);
    grid->addWidget(m_remark, 3, 1);

    auto *rights = new QGroupBox(QStringLiteral("操作权限"), this);
    auto *rightsLayout = new QVBoxLayout(rights);
    m_tree = new QTreeWidget(rights);
    m_tree->setObjectName(QStringLiteral("RzCheckTree1"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    rightsLayout->addWidget(m_tree);

    auto *note = new QLabel(QStringLiteral("设置权限重新登录即可生效"), this);
    note->setObjectName(QStringLiteral("Label5"));
    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    addSaveShortcut(m_save);
    m_save->setObjectName(QStringLiteral("btSave"));
    auto *close = new QPushButton(QStringLiteral("退出(&Q)"), this);
    close->setObjectName(QStringLiteral("btClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(note);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(close);

    auto *top = new QVBoxLayout(this);
    top->addWidget(info);
    top->addWidget(rights, 1);
    top->addLayout(buttons);
    resize(420, 560);

    // save()'s result is dropped here; other callers can call save() directly and read it.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_role, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            roleChosen();
    });
}

void TFrm_UserLimit::fillRoles()
{
    Database &db = m_data.db();
    // Names are trimmed because the stored names may carry padding. On a read failure the box
    // stays empty and the dialog still opens.
    QSqlQuery q = db.query(QStringLiteral("SELECT PartName FROM T_Part ORDER BY PartID"));
    if (!q.isActive()) {
        Prompt::error(this, kWarn, QStringLiteral("读取角色失败：") + db.lastError());
        return;
    }
    while (q.next())
        m_role->addItem(q.value(0).toString().trimmed());
    m_role->setCurrentIndex(-1);
}

void TFrm_UserLimit::loadOperator(int userId)
{
    Database &db = m_data.db();
    QSqlQuery q = db.query(
        QStringLiteral("SELECT UserName, PartName, Remark FROM admin WHERE UserID = ?"), {userId});
    // Tells a failed query (the database's reason is shown) from a UserID with no row, such as an
    // operator deleted after the list was shown.
    if (!q.isActive() || !q.next()) {
        m_loaded = false;
        Prompt::error(this, kWarn,
                      q.isActive() ? QStringLiteral("该操作员已不存在，请刷新操作员列表。")
                                   : QStringLiteral("读取操作员失败：") + db.lastError());
        return;
    }
    m_ownerName = q.value(0).toString().trimmed();
    const QString role = q.value(1).toString().trimmed();
    m_name->setText(m_ownerName);
    m_remark->setPlainText(q.value(2).toString());
    // Releases the result set before showTree runs its own queries.
    q.finish();
    int index = m_role->findText(role);
    // A stored role missing from T_Part is appended as the last item and selected. An empty stored
    // role leaves index -1, so no role is shown.
    if (index < 0 && !role.isEmpty()) {
        // A role that is no longer listed stays his until another is chosen.
        m_role->addItem(role);
        index = m_role->count() - 1;
    }
    m_role->setCurrentIndex(index);
    // Shows the operator's own rows, not his role's. m_loading is still set, so the
    // setCurrentIndex above did not trigger roleChosen.
    showTree(RightsOwner::user(m_ownerName));
}

void TFrm_UserLimit::loadRole(int partId)
{
    Database &db = m_data.db();
    QSqlQuery q =
        db.query(QStringLiteral("SELECT PartName, Remark FROM T_Part WHERE PartID = ?"), {partId});
    if (!q.isActive() || !q.next()) {
        m_loaded = false;
        Prompt::error(this, kWarn,
                      q.isActive() ? QStringLiteral("该角色已不存在。")
                                   : QStringLiteral("读取角色失败：") + db.lastError());
        return;
    }
    m_ownerName = q.value(0).toString().trimmed();
    m_name->setText(m_ownerName);
    m_remark->setPlainText(q.value(1).toString());
    q.finish();
    showTree(RightsOwner::role(m_ownerName));
}

void TFrm_UserLimit::showTree(const RightsOwner &owner)
{
    QString error;
    // BuildRightsTree clears the tree first, so a failure leaves it empty; expandAll still runs.
    if (!BuildRightsTree(m_tree, m_data.db(), owner, &error))
        Prompt::error(this, kWarn, QStringLiteral("读取权限失败：") + error);
    m_tree->expandAll();
}

// The tree previews the chosen role's own rights; when editing an operator, saving writes
// what it shows into his rows.
void TFrm_UserLimit::roleChosen()
{
    // No role chosen, or a blank one, empties the tree rather than reading rows for an empty name.
    const QString role = m_role->currentText().trimmed();
    if (role.isEmpty())
        m_tree->clear();
    else
        showTree(RightsOwner::role(role));
}

bool TFrm_UserLimit::save()
{
    // Guards direct calls as well, since the disabled button does not stop them.
    if (!m_loaded)
        return false;
    switch (m_mode) {
    case Mode::AddOperator:
        return saveNewOperator();
    case Mode::EditOperator:
        return saveOperator();
    case Mode::EditRole:
        return saveRole();
    }
    return false;
}

bool TFrm_UserLimit::saveNewOperator()
{
    // The name is passed as typed; checkNew and add deal with surrounding blanks. The remark is
    // trimmed first, so trailing blanks do not count towards its length.
    const OperatorInput in{m_name->text(), m_pass->text(), m_role->currentText(),
                           m_remark->toPlainText().trimmed()};
    Database &db = m_data.db();
    QString error;
    const Operators::Refusal refusal = Operators::checkNew(db, in, &error);
    if (refusal != Operators::Refusal::None) {
        // NameEmpty, NameTooLong and NameTaken all put the focus back on the name box.
        tell(this, kWarn, Operators::refusalText(refusal));
        if (refusal == Operators::Refusal::RoleEmpty)
            m_role->setFocus();
        else if (refusal == Operators::Refusal::RemarkTooLong)
            m_remark->setFocus();
        else
            m_name->setFocus();
        return false;
    }
    // checkNew returns None but fills error when its look-up of the name fails; that case is
    // reported as a failed add and add is not tried. add returns 0 on failure.
    if (!error.isEmpty() || !Operators::add(db, in, &error)) {
        Prompt::error(this, kFailed, QStringLiteral("添加操作员失败：") + error);
        return false;
    }
    // Unlike an edit, a successful add neither closes the dialog nor reapplies the cost-column
    // right.
    tell(this, kHint, QStringLiteral("添加操作员成功"));
    emit saved();
    return true;
}

bool TFrm_UserLimit::saveOperator()
{
    const OperatorInput in{m_ownerName, m_pass->text(), m_role->currentText(),
                           m_remark->toPlainText().trimmed()};
    // Editing does not go through checkNew, so the remark's length limit is checked here. A limit
    // of 0 or below skips the check.
    const int remarkMax = Schema::maxLength(QStringLiteral("admin"), QStringLiteral("Remark"));
    if (remarkMax > 0 && TextLimit::count(in.remark) > remarkMax) {
        tell(this, kWarn, Operators::refusalText(Operators::Refusal::RemarkTooLong));
        m_remark->setFocus();
        return false;
    }
    QString error;
    // The tree may show the newly chosen role's rights instead of the operator's own; whatever it
    // shows is what gets written.
    if (!Operators::update(m_data.db(), m_id, in, Rights::states(m_tree), &error)) {
        Prompt::error(this, kFailed, QStringLiteral("保存失败：") + error);
        return false;
    }
    return finishSave();
}

bool TFrm_UserLimit::saveRole()
{
    QString error;
    if (!Rights::save(m_data.db(), RightsOwner::role(m_ownerName), Rights::states(m_tree),
                      &error)) {
        Prompt::error(this, kFailed, QStringLiteral("保存失败：") + error);
        return false;
    }
    return finishSave();
}

// The order is: notice, then the saved signal so the list can reload, then the cost-column update,
// then the dialog closes.
bool TFrm_UserLimit::finishSave()
{
    tell(this, kHint, QStringLiteral("保存成功"));
    emit saved();
    afterRightsSaved();
    accept();
    return true;
}

// The cost columns follow right 0813 of whoever saved, for every operator.
void TFrm_UserLimit::afterRightsSaved()
{
    QString error;
    // Uses the logged-in operator's name, not the edited one. A failure only warns; the rights are
    // already saved.
    if (!Rights::applyCostColumnRight(m_data.db(), m_data.op().name(), &error))
        Prompt::error(this, kWarn, QStringLiteral("更新成本价格列的显示失败：") + error);
}
