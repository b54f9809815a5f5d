#pragma once

#include <QDialog>

#include <optional>

class DataGrid;
class QLineEdit;
class QStatusBar;
class RecordSet;
class TFrm_Data;

// A country as the editors take it: short code, English and Chinese name.
struct CountryChoice
{
    QString jm;
    QString name;
    QString zw;
};

// "请选择国家": the country list in picking mode, narrowed by short code, English and
// Chinese name. It reads through a set of its own, so the country list keeps its filter.
class CountryPicker : public QDialog
{
    Q_OBJECT
public:
    explicit CountryPicker(TFrm_Data &data, QWidget *parent = nullptr);
    ~CountryPicker() override;

    RecordSet *countries() const { return m_set; }
    DataGrid *grid() const { return m_grid; }
    std::optional<CountryChoice> choice() const { return m_choice; }

    // Reopens the list on the three boxes; false (after a message) on failure.
    bool search();
    // "刷新&R": every country again; the boxes keep their texts.
    bool refresh();
    // "选择&S" or a double-click: takes the current row and closes.
    bool choose();

protected:
    void done(int result) override;

private:
    bool load(const QString &sql, const QVariantList &params);

    TFrm_Data &m_data;
    RecordSet *m_set;
    DataGrid *m_grid;
    QList<QLineEdit *> m_boxes;
    QStatusBar *m_bar;
    std::optional<CountryChoice> m_choice;
};
