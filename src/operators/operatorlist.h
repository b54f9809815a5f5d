#pragma once

#include "rightseditor.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFrm_Data;

// The operator list: operators on one tab, roles on the other. Adding and editing open the
// rights editor; operators can be deleted (except the system administrator), roles only edited.
class TFrm_UserList : public QDialog
{
    Q_OBJECT
public:
    // Item data of the list entries: the row's UserID or PartID, and its image index
    // (0: may log in, 1: may not).
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;

    explicit TFrm_UserList(TFrm_Data &data, QWidget *parent = nullptr);

    // How the rights editor is run; by default modally. Tests drive it instead.
    using EditorRunner = std::function<void(TFrm_UserLimit &)>;
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

    void loadUsers();
    void loadRoles();
    bool onRolesTab() const;

    // What the buttons do.
    void addOperator();
    void editSelected();
    void deleteSelected();

private:
    void tabChanged();
    void runEditor(TFrm_UserLimit::Mode mode, int id);
    static int selectedId(const QTreeWidget *list);

    TFrm_Data &m_data;
    QTabWidget *m_tabs = nullptr;
    QTreeWidget *m_users = nullptr;
    QTreeWidget *m_roles = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_del = nullptr;
    EditorRunner m_runEditor;
};
