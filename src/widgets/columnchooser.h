#pragma once

#include <QDialog>

#include <functional>

class Database;
class DataGrid;
class QListWidget;
class QPushButton;

// The column chooser "选择显示的字段": which columns of a grid key are shown.
//
// Controls (objectName):
//   ListBox1    "未选择的字段", names with Show=0
//   ListBox2    "已选择的字段", names with Show=1
//   Btn_Add     ">"   moves the selected name to the right (also a double-click on the left)
//   Btn_AddAll  ">>"  moves every name to the right
//   Btn_Del     "<"   moves the selected name to the left (also a double-click on the right)
//   Btn_DelAll  "<<"  moves every name to the left
//   Btn_OK      "确定(&Y)" writes Show for every name, says "修改完成！" and closes
//   Btn_Cancel  "取消(&C)" closes without writing
// At most one chooser exists at a time.
class TFrm_Field : public QDialog
{
    Q_OBJECT
public:
    TFrm_Field(Database &db, const QString &key, QWidget *parent = nullptr);
    ~TFrm_Field() override;

    // The chooser that is open, if any.
    static TFrm_Field *active();
    // Opens a chooser for the key modally; does nothing (false) while one is open. After
    // "确定(&Y)" calls `relayout` so the calling grid shows the change at once.
    static bool choose(Database &db, const QString &key, QWidget *parent,
                       const std::function<void()> &relayout = {});

    QString key() const { return m_key; }
    QStringList unselectedNames() const;
    QStringList selectedNames() const;

signals:
    // Show was written for the key.
    void applied();

private:
    void fill();
    void moveSelected(QListWidget *from, QListWidget *to);
    void moveAll(QListWidget *from, QListWidget *to);
    void updateButtons();
    void accept() override;

    Database &m_db;
    QString m_key;
    QListWidget *m_left;
    QListWidget *m_right;
    QPushButton *m_add;
    QPushButton *m_addAll;
    QPushButton *m_del;
    QPushButton *m_delAll;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The same chooser under the name the statistics screens use.
using TFrm_FieldShow = TFrm_Field;

// Opens the chooser for the grid's key; after "确定(&Y)" the grid is laid out again.
bool chooseGridColumns(DataGrid *grid);
