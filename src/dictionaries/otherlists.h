#pragma once

#include <QDialog>
#include <QList>

class DataGrid;
class QTabWidget;
class RecordSet;
class TFrm_Data;

// "其它管理": the twelve name lists, one page each, edited directly in the grid. All pages
// show the data module's one list set, opened on the current page's table.
class OtherLists : public QDialog
{
    Q_OBJECT
public:
    struct Page
    {
        QString caption;
        QString table;
    };
    // The pages in tab order. Only these tables are ever opened here.
    static const QList<Page> &pages();

    explicit OtherLists(TFrm_Data &data, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    DataGrid *grid(int page) const { return m_grids.value(page); }
    int currentPage() const;
    // Switches to a page; false (after a message, staying where it was) when the row being
    // edited cannot be stored or the table cannot be read.
    bool showPage(int page);

    // "添加": a new row with an empty name, stored at once.
    bool addName();
    // "删除": asks, then deletes the current row.
    bool deleteName();

protected:
    void done(int result) override;

private:
    bool storePending();
    bool openPage(int page);

    TFrm_Data &m_data;
    RecordSet *m_set;
    QTabWidget *m_tabs;
    QList<DataGrid *> m_grids;
    int m_page = -1;
    bool m_switching = false;
};
