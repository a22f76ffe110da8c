#pragma once
#include <QAbstractTableModel>
#include <QList>

// One row of the editor's working table: a grid column's settings.
struct ColumnParamsRow
{
    int NUM_COLUMN = 0; // position from 1
    QString NAME_FIELD;
    QString CAPTION_COLUMN;
    QString DISPLAY_FORMAT;
    bool VISIBLE_COLUMN = true;
    int WIDTH_COLUMN = 40;
    bool IS_READ_ONLY = true;
    QString NAME_FONT;
    int COLOR_FONT = 0;
    int SIZE_FONT = 11;
    bool FONT_IS_BOLD = false;
    bool FONT_IS_ITALIC = false;
    bool CHECK_BOXES = false;
    bool SUM_BY_COLUMN = false;
    int COUNT_EDIT_BUTTONS = 0;
    QString ADDITIONAL_BUTTONS; // ",name1,name2," or empty
};

// The editor's in-memory table TblMemColumnsParams, one row per grid column.
// Its columns are the editor grid's fields; "ColorFont" shows no text and
// paints the row's font colour.
class ColumnParamsModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Field {
        NumColumn,
        CaptionColumn,
        NameField,
        DisplayFormat,
        VisibleColumn,
        WidthColumn,
        IsReadOnly,
        NameFont,
        ColorFont,
        SizeFont,
        FontIsBold,
        FontIsItalic,
        CheckBoxes,
        SumByColumn,
        CountEditButtons,
        FieldCount
    };

    explicit ColumnParamsModel(QObject *parent = nullptr);

    void setRows(const QList<ColumnParamsRow> &rows);
    const QList<ColumnParamsRow> &rows() const { return rows_; }
    ColumnParamsRow &row(int index) { return rows_[index]; }
    // Tells the views that a row changed outside setData.
    void rowChanged(int index);
    void allRowsChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString fieldName(int field);

private:
    QList<ColumnParamsRow> rows_;
};
