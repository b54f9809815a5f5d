#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFrm_Data;

// The category tree editor: shows a category table as a tree, proposes codes for new
// categories, adds, renames and deletes them, and in its picking purposes hands the chosen
// category to its opener through picked().
class TFrm_Tree : public QDialog
{
    Q_OBJECT
public:
    enum Purpose { Maintain = 0, PickForCustomer = 1, PickForSearch = 2 };
    enum class State { Browsing, AddingChild, AddingSibling, Renaming };

    TFrm_Tree(TFrm_Data &data, const QString &table, const QString &rootCaption,
              QWidget *parent = nullptr);

    // Picking purposes start on the category chosen last time, when it is still there.
    void setPurpose(Purpose purpose);
    Purpose purpose() const { return m_purpose; }
    State state() const { return m_state; }
    QTreeWidget *tree() const { return m_tree; }

    void startChild();
    void startSibling();
    void startRename();
    void save();
    void cancelEdit();
    void deleteSelected();
    void refresh();
    void pick();
    // Esc, 退出 and the window's close ask before a typed category is dropped.
    void reject() override;

signals:
    // The chosen category: its code (empty for the root) and its name (the root caption).
    void picked(const QString &code, const QString &name);

private:
    void startAdding(bool child);
    void saveNew();
    void saveRename();
    void showNode(QTreeWidgetItem *item);
    void setState(State state);
    void dbError();
    bool hasTypedInput() const;

    TFrm_Data &m_data;
    QString m_table;
    QString m_rootCaption;
    Purpose m_purpose = Maintain;
    State m_state = State::Browsing;
    QTreeWidget *m_tree;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QToolButton *m_add;
    QToolButton *m_edit;
    QToolButton *m_delete;
    QToolButton *m_save;
    QToolButton *m_cancel;
    QToolButton *m_select;
    QAction *m_addSibling;
    QAction *m_addChild;
};
