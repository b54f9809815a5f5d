#pragma once

#include "customerlist.h"

#include <QWidget>

class Commands;
class DataGrid;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class RecordSet;
class TFrm_Data;

// The customer workspace "客户信息": the category tree, the customer list and the detail pages
// of the current customer. It owns no data: it drives the data module's shared sets.
class TFrm_Custom : public QWidget
{
    Q_OBJECT
public:
    // `commands` are the main window's: the workspace's buttons and menus use its actions.
    TFrm_Custom(TFrm_Data &data, Commands &commands, QWidget *parent = nullptr);
    ~TFrm_Custom() override;

    DataGrid *customerGrid() const { return m_custGrid; }
    DataGrid *grid(const QString &objectName) const;
    QTreeWidget *tree() const { return m_tree; }

    // The opening steps: rights, the customer list, the detail sets, layouts, the tree.
    void open();
    // Loads the customer list; the count goes to the status bar.
    bool loadCustomers(const CustomerFilter &filter, bool writeCount = true);
    void filterByNode(QTreeWidgetItem *item);
    bool quickSearch();
    void refreshCustomers();
    // After a load that is not the quick search or a tree node: the key box and the tree no
    // longer suggest a filter that no longer applies.
    void forgetQuickFilter();
    void refreshTree();
    void layoutCustomers();
    void pageSelected(int index);
    void mailCustomer();
    void openHomePage();
    // Rows marked in the customer grid (the current one when none).
    QList<int> selectedCustomers() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The record-count text for the status bar; empty when the workspace closes.
    void countChanged(const QString &text);

private:
    QWidget *buildTop();
    QWidget *buildDetailPages();
    DataGrid *addDetailPage(QTabWidget *pages, const char *caption, const char *gridName,
                            RecordSet *set, const QStringList &commands,
                            const QStringList &printButtons);
    QMenu *customerMenu();
    void detailMenu(DataGrid *grid, const QStringList &commands, const QString &key,
                    const QStringList &items);
    void applyRights();
    void runIfEnabled(const QString &command);
    QAction *command(const QString &name) const;
    void addCommand(QMenu *menu, const char *name) const;
    // The print buttons of the quotation and bill pages, by caption.
    void printFromButton(const QString &caption);
    // "发送邮件" beside the quotation or the statement and payment request buttons.
    QToolButton *mailButton(QWidget *page, bool quotation);
    void writeCount();

    TFrm_Data &m_data;
    Commands &m_commands;
    QComboBox *m_fieldCombo;
    QLineEdit *m_key;
    QPushButton *m_searchButton;
    QTreeWidget *m_tree;
    DataGrid *m_custGrid;
    QTabWidget *m_pages;
    QMenu *m_exportMenu = nullptr;
    QList<QToolButton *> m_statementButtons; // 对账单, 请款单
    QToolButton *m_labelButton = nullptr;
    bool m_quoteLaidOut = false;
    bool m_billLaidOut = false;
};
