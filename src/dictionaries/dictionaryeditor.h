#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class RecordSet;
class TFrm_Data;
struct DictionaryKind;

// The add/edit dialog of a country, employee or bank ("添加国家", "编辑银行", …). It writes
// through the list's shared set, so the list shows the change at once.
class DictionaryEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    DictionaryEditor(TFrm_Data &data, const DictionaryKind &kind, Mode mode,
                     QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    QStringList texts() const;
    // Btn_OK: stores the boxes and closes; on failure says why and keeps the boxes.
    bool save();
    // The navigator: 0 first, 1 prior, 2 next, 3 last.
    void move(int how);

private:
    void loadCurrent();
    void updateNavigator();

    TFrm_Data &m_data;
    const DictionaryKind &m_kind;
    RecordSet *m_set;
    Mode m_mode;
    QList<QLineEdit *> m_boxes;
    QList<QPushButton *> m_nav;
    QPushButton *m_ok;
};
