#pragma once

#include <QList>
#include <QString>

class RecordSet;
class TFrm_Data;

// One box of a dictionary screen: the column it edits and its labels.
struct DictionaryField
{
    QString column;
    QString editorLabel;
    QString editorBox;   // objectName of the editor's box
    QString searchLabel; // empty: not searchable
    QString searchBox;   // objectName of the search dialog's box
};

// What differs between the country, employee and bank lists, which share one set of screens.
struct DictionaryKind
{
    enum Id { Countries, Employees, Banks };

    Id id;
    QString table;
    QString noun;       // 国家, 员工, 银行
    QString listName;   // objectName of the list screen
    QString editorName; // objectName of the editor
    QString searchName; // objectName of the search dialog; empty: none
    QString gridKey;    // T_FieldShow key
    QList<DictionaryField> fields;
    QString addCommand, editCommand, deleteCommand;
    bool sortable = false;
    bool rightsGated = false; // Excel 12, print 13, search or pick 15
    bool pickable = false;
    QString pickCaption; // the picker button's text

    QString listCaption() const { return noun + QStringLiteral("管理"); }
    QString printTitle() const { return noun + QStringLiteral("列表"); }
    QString addCaption() const { return QStringLiteral("添加") + noun; }
    QString editCaption() const { return QStringLiteral("编辑") + noun; }
    QString groupCaption() const { return noun + QStringLiteral("信息"); }
    QString searchCaption() const { return QStringLiteral("查找") + noun; }
    QString deleteQuestion() const
    {
        return QStringLiteral("您确定要删除这条%1记录吗？").arg(noun);
    }
    QString countText(int count) const
    {
        return QStringLiteral("当前共有 %1 条%2记录").arg(count).arg(noun);
    }
    // Every row of the table, oldest first.
    QString openStatement() const
    {
        return QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table);
    }
    QStringList columns() const;

    // The data module's shared set of this list.
    RecordSet *set(TFrm_Data &data) const;

    static const DictionaryKind &get(Id id);
};
