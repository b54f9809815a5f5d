#pragma once

#include "reporttemplate.h"

#include <QDialog>

class DesignItem;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QLineEdit;
class Report;

// The report designer: the template's bands one under another with their objects; select,
// move and resize objects with the mouse, edit a text object's text, font, alignment, frame
// and place in the panel, add and delete texts, and save to the template's file.
class TFrm_Designer : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Designer(Report &report, QWidget *parent = nullptr);

    QList<DesignItem *> items() const;
    DesignItem *selected() const;
    void select(DesignItem *item);
    // A new text in the selected object's band (the first band, or a new page header, else).
    DesignItem *addText();
    void deleteSelected();
    // The page as designed, written to the report's file; false, after saying why, on failure.
    bool save();
    ReportTemplate designed() const;

private:
    QWidget *buildPanel();
    void buildScene();
    QGraphicsRectItem *addBand(int index);
    void showSelection();
    void applyPanel();

    Report &m_report;
    ReportTemplate m_tpl;
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
    QList<QGraphicsRectItem *> m_bandItems;
    bool m_showing = false;
    QLineEdit *m_text = nullptr;
    QLineEdit *m_family = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_frame = nullptr;
    QComboBox *m_align = nullptr;
    QDoubleSpinBox *m_geometry[4] = {};
};
