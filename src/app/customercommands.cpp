/*
 * Wires the customer commands, the two category trees and the customer workspace into the main
 * window. The workspace is registered with a factory that builds and opens it and routes its count
 * text to status panel 1. Other handlers find it through customerWorkspace, which yields null
 * while it is closed, and update it after searches, deletions and category edits.
 */
#include "customercommands.h"

#include "customers/categoryeditor.h"
#include "customers/customerdeletion.h"
#include "customers/customerentry.h"
#include "customers/emailexport.h"
#include "customers/searchdialog.h"
#include "customers/workspace.h"
#include "mainwindow.h"
#include "model/commandnames.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "widgets/seams.h"

#include <QLabel>
#include <QPointer>

namespace {

const QString kWorkspace = QStringLiteral("customers");
const QString kCategoryTable = QStringLiteral("Dict_Cust_Category");

void showCount(TFrm_Main &main, const QString &text)
{
    // statusPanel can yield null, and then the text is simply dropped.
    if (QLabel *panel = main.statusPanel(1))
        panel->setText(text);
}

std::optional<QString> pickSearchCategory(TFrm_Data &data, QWidget *parent)
{
    TFrm_Tree tree(data, kCategoryTable, QStringLiteral("客户分组"), parent);
    tree.setPurpose(TFrm_Tree::PickForSearch);
    // Stays empty when the tree closes without a pick, so the caller can tell a cancel from a
    // chosen code.
    std::optional<QString> code;
    QObject::connect(&tree, &TFrm_Tree::picked, &tree,
                     [&code](const QString &picked, const QString &) { code = picked; });
    tree.exec();
    return code;
}

void search(TFrm_Main &main)
{
    TFrm_Data &data = main.data();
    TFrm_S_Cust dlg(data, &main);
    dlg.setCategoryPicker([&data](QWidget *parent) { return pickSearchCategory(data, parent); });
    // searched brings the finished count text. An open workspace then re-lays out its customers
    // and drops its quick filter.
    QObject::connect(&dlg, &TFrm_S_Cust::searched, &main, [&main](const QString &count) {
        showCount(main, count);
        if (TFrm_Custom *w = customerWorkspace(main)) {
            w->layoutCustomers();
            w->forgetQuickFilter();
        }
    });
    dlg.exec();
}

void deleteCustomers(TFrm_Main &main)
{
    TFrm_Custom *w = customerWorkspace(main);
    // With the workspace closed, the current customer of the list is the one meant.
    CustomerDeletion::DelCust(main.data(), &main, w ? w->selectedCustomers() : QList<int>{});
    // The count comes from the shared customer query, and is updated only while that query is
    // open.
    if (main.data().Qry_Cust->isOpen())
        showCount(main, CustomerList::countText(main.data().Qry_Cust->rowCount()));
}

// " 客户管理 ": the workspace, its contact and activity pages linked, and the list reloaded.
void customerManagement(TFrm_Main &main)
{
    TFrm_Data &data = main.data();
    // A null or differently typed child stops the command here.
    auto *w = qobject_cast<TFrm_Custom *>(main.ShowChildWindow(kWorkspace));
    if (!w)
        return;
    data.contactLink()->setActive(true);
    data.scheduleLink()->setActive(true);
    w->loadCustomers(
        CustomerList::all().scopedTo(data.db(), data.op(), CustomerList::kToolBarAllRight));
    w->forgetQuickFilter();
}

} // namespace

TFrm_Custom *customerWorkspace(const TFrm_Main &main)
{
    return qobject_cast<TFrm_Custom *>(main.childWindow(kWorkspace));
}

void installCustomerCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.registerChild(kWorkspace, [](TFrm_Main *owner) {
        auto *w = new TFrm_Custom(owner->data(), owner->commands());
        // A QPointer, so a panel destroyed before the workspace turns later count updates into
        // no-ops.
        QPointer<QLabel> panel = owner->statusPanel(1);
        QObject::connect(w, &TFrm_Custom::countChanged, owner, [panel](const QString &text) {
            if (panel)
                panel->setText(text);
        });
        w->open();
        return w;
    });
    main.setHandler(CommandName::AddCust, [m] {
        // The flag goes into the entry call and comes back possibly changed; it is written back
        // even when nothing was saved.
        bool on = m->autoNumbering();
        if (addCustomer(m->data(), m, on))
            Prompt::status(m, QStringLiteral("已保存"));
        m->setAutoNumbering(on);
    });
    main.setHandler(CommandName::EditCust, [m] {
        bool on = m->autoNumbering();
        if (editCurrentCustomer(m->data(), m, on))
            Prompt::status(m, QStringLiteral("已保存"));
        m->setAutoNumbering(on);
    });
    main.setHandler(CommandName::DelCust, [m] { deleteCustomers(*m); });
    main.setHandler(CommandName::SearchCust, [m] { search(*m); });
    main.setHandler(CommandName::Cust_Category, [m] {
        TFrm_Tree tree(m->data(), kCategoryTable, QStringLiteral("客户分类"), m);
        tree.setPurpose(TFrm_Tree::Maintain);
        tree.exec();
        // Only an open workspace reloads its category tree after maintenance.
        if (TFrm_Custom *w = customerWorkspace(*m))
            w->refreshTree();
    });
    main.setHandler(CommandName::Goods_Category, [m] {
        TFrm_Tree tree(m->data(), QStringLiteral("Goods_Category"), QStringLiteral("商品分类"), m);
        tree.setPurpose(TFrm_Tree::Maintain);
        tree.exec();
    });
    main.setHandler(CommandName::ExportEmail, [m] {
        TFrm_Email dlg(m->data(), m);
        dlg.exec();
    });
    main.setHandler(CommandName::TB_Nav, [m] { customerManagement(*m); });
}
