/*
 * Supplies the add, edit and delete handlers for the current customer's recipients, paired with
 * their command names by contactCommands. Adding needs a current customer and the recipient detail
 * set opened for it before the editor opens in Add mode. Editing opens the editor on the current
 * recipient. Deleting checks ownership, asks for confirmation and removes the row. Each handler
 * returns false when it stops early.
 */
#include "contactentry.h"

#include "contacteditor.h"
#include "contactrules.h"
#include "model/commandnames.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "widgets/editorentry.h"
#include "widgets/seams.h"
#include "widgets/showrefusal.h"

using EditorEntry::hasCurrentRow;

namespace {

bool addContact(TFrm_Data &data, QWidget *parent)
{
    // With the workspace closed the recipients may not have been read yet.
    return hasCurrentRow(*data.Qry_Cust) &&
           EditorEntry::detailsOpen(*data.contactLink(), *data.Qry_Contact, parent) &&
           EditorEntry::open<TFrm_AddContact>(*data.Qry_Cust, data, TFrm_AddContact::Mode::Add,
                                              parent);
}

bool editCurrentContact(TFrm_Data &data, QWidget *parent)
{
    return EditorEntry::open<TFrm_AddContact>(*data.Qry_Contact, data, TFrm_AddContact::Mode::Edit,
                                              parent);
}

bool deleteCurrentContact(TFrm_Data &data, QWidget *parent)
{
    // Without a current recipient nothing is shown or asked.
    if (!hasCurrentRow(*data.Qry_Contact))
        return false;
    RecordSet *set = data.Qry_Contact;
    // A refusal from the owner check is shown before any question, so the confirmation is skipped.
    if (const auto r =
            ContactRules::checkDelete(data.op(), set->value(QStringLiteral("F_User")).toString())) {
        showRefusal(parent, *r);
        return false;
    }
    if (!Prompt::askDangerous(parent, ContactRules::kCaption, ContactRules::kConfirmDelete))
        return false;
    // A failed removal reports the set's own error text.
    if (set->removeCurrent())
        return true;
    Prompt::error(parent, QStringLiteral("错误"), QStringLiteral("删除失败：") + set->lastError());
    return false;
}

} // namespace

EditorEntry::Commands contactCommands()
{
    // The three names come first, then the three handlers in the same order; the positions pair
    // them.
    return {CommandName::AddContact, CommandName::EditContact, CommandName::DelContact, addContact,
            editCurrentContact,      deleteCurrentContact};
}
