#pragma once

#include "designdocument.h"
#include "reportdata.h"
#include "reporttemplate.h"

#include <QDialog>
#include <QHash>

#include <functional>

class BandItem;
class DesignItem;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;
class Report;

// The report designer: the template's bands one under another with their objects; select,
// move and resize objects with the mouse, edit a text object's text, font, alignment, frame
// and place in the panel, add and delete texts, add and delete bands, set a band's height and
// a master band's data set (in the panel, or by dragging a band's lower edge), set up the
// page, insert data set fields from a list, and save to the template's file.
class TFrm_Designer : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Designer(Report &report, QWidget *parent = nullptr);
    ~TFrm_Designer() override;

    QList<DesignItem *> items() const;
    DesignItem *selected() const;
    void select(DesignItem *item);
    // A new text in the selected object's band (the first band, or a new page header, else).
    DesignItem *addText();
    // A new horizontal line in the selected object's band, else in the current band.
    DesignItem *addLine();
    // A rectangle or a bar code (of the bill number) in the current band.
    DesignItem *addBox(ReportObject::Kind kind);
    // A picture from a file chosen through the seams, kept inside the template; null when
    // nothing was chosen or the file is no picture (after saying so).
    DesignItem *addPicture();
    void deleteSelected();

    // The band the panel shows and new objects go into; -1 when there is none.
    int currentBand() const;
    void setCurrentBand(int index);
    // A new band of that type after the bands of its kind; its index.
    int addBand(ReportBand::Type type);
    // Asks first when the band holds objects; false when nothing was deleted.
    bool deleteBand(int index);
    void setBandHeight(int index, double mm);
    // Master bands only.
    void setBandDataSet(int index, const QString &dataSet);
    // The page set-up; false, leaving the page as it was, when it leaves no room to print.
    bool setPage(const ReportPage &page);
    const ReportPage &page() const { return m_tpl.page; }

    // The Chinese captions of fields (T_FieldShow), shown beside their names in the list.
    void setFieldCaptions(const QHash<QString, QString> &captions);
    // "预览": shows the template as designed, unsaved, over the current data.
    void setPreview(std::function<void(const ReportTemplate &)> preview)
    {
        m_preview = std::move(preview);
    }
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    // Fills the field list that inserts [Set."Field"] references.
    void setFieldNames(const ReportData::FieldNames &fields);
    // The field's reference at the cursor of the selected text, else in a new text of the
    // current band; that text.
    DesignItem *insertField(const QString &set, const QString &field);

    // The data set names a master band may repeat for.
    static QStringList dataSetNames();

    // The page as designed, written to the report's file; false, after saying why, on failure.
    bool save();
    ReportTemplate designed() const;

    // The template and its undo steps; the window records each edit there.
    DesignDocument &document() { return *m_doc; }
    void undo();
    void redo();
    // The selected objects as the document names them.
    QList<DesignDocument::Ref> selectedRefs() const;
    void selectRefs(const QList<DesignDocument::Ref> &refs);
    // Arrow keys: the selection moves by the grid (0.1 mm with Ctrl).
    void nudge(QPointF delta);
    void copySelected();
    void cutSelected();
    void pasteCopied();
    void duplicateSelected();
    void alignSelected(DesignDocument::Edge edge);
    void sameSizeSelected(bool width, bool height);
    void setSnapToGrid(bool on);
    // The selected objects into another band, where they keep their place if it has room.
    void moveSelectedToBand(int band);

    // Asks "报表已修改，是否保存？" first when the report changed.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Records the window's state as one undoable step.
    void record(const QString &what, const QString &run = {});
    // Runs a document step and shows its outcome.
    void afterDocumentStep(const QList<DesignDocument::Ref> &select);
    QWidget *buildEditBox();
    QWidget *buildPanel();
    QWidget *buildObjectBox();
    QWidget *buildBandBox();
    QWidget *buildPageBox();
    QWidget *buildFieldBox();
    void insertChosenField();
    void showPage();
    void applyPagePanel();
    void choosePaper(int index);
    void buildScene();
    void drawRulers();
    // Takes the scene's objects into m_tpl, then draws m_tpl afresh.
    void syncFromScene();
    void rebuildScene(int currentBand);
    BandItem *drawBand(int index);
    void showBand();
    QString uniqueBandName(ReportBand::Type type) const;
    QString uniqueObjectName(const QString &stem) const;
    // The band new objects go into, made first when the report has none.
    int targetBand();
    DesignItem *addObject(ReportObject object, int band);
    void showSelection();
    void applyPanel();
    // The printed properties' boxes: one document step on the selected object, shown on its
    // item without drawing the scene afresh (the box being typed into keeps its cursor).
    void editSelected(const std::function<void(const DesignDocument::Ref &)> &step);
    void showSides(const ReportObject &o);
    int sidesChecked() const;
    void renameSelected();

    Report &m_report;
    ReportTemplate m_tpl;
    DesignDocument *m_doc = nullptr;
    bool m_recording = false;
    int m_zoom = 100;
    QHash<QString, QString> m_captions;
    std::function<void(const ReportTemplate &)> m_preview;
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
    QList<BandItem *> m_bandItems;
    bool m_showing = false;
    QPlainTextEdit *m_text = nullptr;
    QLineEdit *m_family = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QComboBox *m_valign = nullptr;
    QCheckBox *m_frame = nullptr;
    QCheckBox *m_stretch = nullptr;
    QComboBox *m_align = nullptr;
    QDoubleSpinBox *m_geometry[4] = {};
    QLineEdit *m_name = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_fill = nullptr;
    QCheckBox *m_sides[4] = {};
    QDoubleSpinBox *m_lineWidth = nullptr;
    QComboBox *m_barcode = nullptr;
    QComboBox *m_condition = nullptr;
    QCheckBox *m_newPage = nullptr;
    QDoubleSpinBox *m_columnWidth = nullptr;
    QComboBox *m_band = nullptr;
    QComboBox *m_moveTo = nullptr;
    QComboBox *m_bandType = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_dataSet = nullptr;
    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_paperSize[2] = {};
    QCheckBox *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    QSpinBox *m_columns = nullptr;
    QTreeWidget *m_fields = nullptr;
};
