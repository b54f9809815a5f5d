#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class TFrm_Data;
struct DictionaryKind;

// "查找国家" / "查找员工": narrows the list's shared set as the operator types. The filter
// stays in force in the list after the dialog closes.
class DictionarySearchDialog : public QDialog
{
    Q_OBJECT
public:
    DictionarySearchDialog(TFrm_Data &data, const DictionaryKind &kind, QWidget *parent = nullptr);

    QStringList texts() const;
    // Reopens the list on the boxes' conditions; false (after a message) on failure.
    bool search();

signals:
    // After each search that reopened the list.
    void searched();

private:
    void find();

    TFrm_Data &m_data;
    const DictionaryKind &m_kind;
    QList<QLineEdit *> m_boxes;
};
