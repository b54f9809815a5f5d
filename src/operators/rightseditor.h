#pragma once

#include "rightstree.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TFrm_Data;

// The rights editor: adds an operator with the rights of a role, edits an operator's role,
// description, password and rights, or edits a role's rights. Rights take effect at the
// operator's next login.
//
// The password box never shows the stored password (it is a hash): it starts empty, and an
// operator's password changes only when something is typed there.
class TFrm_UserLimit : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { AddOperator, EditOperator, EditRole };

    // `id` is the operator's UserID or the role's PartID; unused when adding.
    TFrm_UserLimit(TFrm_Data &data, Mode mode, int id = 0, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // False when the operator or role to edit could not be read.
    bool isLoaded() const { return m_loaded; }

    // What "保存" does; true when something was saved.
    bool save();

signals:
    // After every successful save, so the operator list can reload.
    void saved();

private:
    void buildUi();
    void fillRoles();
    void loadOperator(int userId);
    void loadRole(int partId);
    void roleChosen();
    void showTree(const RightsOwner &owner);
    bool saveNewOperator();
    bool saveOperator();
    bool saveRole();
    bool finishSave();
    void afterRightsSaved();

    TFrm_Data &m_data;
    Mode m_mode;
    int m_id = 0;
    QString m_ownerName; // the edited operator's or role's stored name
    bool m_loaded = true;
    bool m_loading = false;

    QLabel *m_nameLabel = nullptr;
    QLabel *m_passLabel = nullptr;
    QLabel *m_roleLabel = nullptr;
    QLabel *m_remarkLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_pass = nullptr;
    QComboBox *m_role = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_save = nullptr;
};
