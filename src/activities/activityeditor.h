#pragma once

#include "widgets/recordeditor.h"

#include <QList>
#include <QVariant>

class DropDownCombo;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class RecordSet;
class TFrm_Data;
class TickDateEdit;
struct ActivityValues;

// The activity editor: adds activities for the current customer one after another (add
// mode), or changes one activity row and closes (edit mode).
class TFrm_AddSchedule : public RecordEditor
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    // Add mode appends to the data module's activity list. Edit mode works on the current row
    // of `set` (the activity list when null, or the reminder list) and its navigator walks it.
    TFrm_AddSchedule(TFrm_Data &data, Mode mode, RecordSet *set = nullptr,
                     QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    RecordSet *recordSet() const { return m_set; }
    // Number of activities saved while open.
    int savedCount() const { return m_saved; }

    void save();

private:
    QWidget *buildBoxes();
    void fillSubjects();
    void resetBoxes();
    void loadCurrent();
    ActivityValues boxValues() const;
    bool store() override;

    TFrm_Data &m_data;
    Mode m_mode;
    RecordSet *m_set;
    QString m_custCode;
    // Edit mode saves the row it loaded, found by key: the list may be re-read meanwhile.
    QVariant m_loadedKey;
    int m_saved = 0;
    // Once an ordinary user meets another's activity, saving stays off for this opening.
    bool m_ownerLocked = false;
    // A stored StartDate that cannot be read is shown as today and kept unless changed.
    QString m_unreadStart;
    bool m_startUnread = false;
    bool m_startTouched = false;
    bool m_loading = false;

    DropDownCombo *m_subject;
    DropDownCombo *m_type;
    QComboBox *m_company;
    QLineEdit *m_contact;
    QDateEdit *m_start;
    TickDateEdit *m_awokeDate;
    QCheckBox *m_awoke;
    QPlainTextEdit *m_memo;
};
