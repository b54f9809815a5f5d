/*
 * Edits the display names of six text fields, read and written through SettingsStore. The six
 * boxes sit two per row, each after its label. save sends their texts in box order and leaves the
 * dialog open.
 */
#include "customfieldsdialog.h"

#include "dialogbuttons.h"
#include "model/database.h"
#include "model/schema.h"
#include "settingsstore.h"
#include "widgets/seams.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrm_option::TFrm_option(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Frm_option"));
    setWindowTitle(QStringLiteral("自定义选项"));
    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("自定义项目"));
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("客户信息中自定义项目,根据您的需要,您可以定义自己的字"
                                              "段名称."),
                               page),
                    0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("字符项1--字符项6为文本型"), page), 1, 0, 1, 4);
    const QStringList names = SettingsStore::customFieldNames(db);
    const int width = Schema::maxLength(QStringLiteral("T_FieldShow"), QStringLiteral("Name"));
    for (int i = 0; i < 6; ++i) {
        // names.value gives an empty string when fewer than six names are stored, so missing names
        // start blank.
        auto *box = new QLineEdit(names.value(i), page);
        box->setObjectName(QStringLiteral("field%1").arg(i + 1));
        if (width > 0)
            box->setMaxLength(width);
        // Boxes go at row 2 + i/2, with the label in column (i%2)*2 and the box beside it. Items 1
        // and 2 share row 2, and item 5 lands in row 4 in columns 0 and 1.
        grid->addWidget(new QLabel(QStringLiteral("字符项%1").arg(i + 1), page), 2 + i / 2,
                        (i % 2) * 2);
        grid->addWidget(box, 2 + i / 2, (i % 2) * 2 + 1);
        m_boxes << box;
    }
    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = okCloseRow(this, QStringLiteral("确定(&S)"), &ok);
    connect(ok, &QPushButton::clicked, this, &TFrm_option::save);
    auto *top = new QVBoxLayout(this);
    top->addWidget(pages);
    top->addLayout(buttons);
}

bool TFrm_option::save()
{
    QStringList names;
    for (QLineEdit *box : std::as_const(m_boxes))
        names << box->text();
    // On failure the database's last error is shown and the boxes keep what was typed.
    if (!SettingsStore::saveCustomFieldNames(m_db, names)) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("修改失败：") + m_db.lastError());
        return false;
    }
    Prompt::info(this, QStringLiteral("提示"), QStringLiteral("修改成功"));
    return true;
}
