/*
 * A fixed-column table model of label rows to print: load fills it from a statement, appendRow and
 * setData add or edit rows, and each value passes through converted to match its column's declared
 * type. The QNT column sets how many copies of a row FillPrintTable puts into the report dataset;
 * setAllCounts and addToAllCounts adjust that column across all rows.
 */
#include "data/printlist/PrintListTable.h"
#include "data/text/TextUtils.h"
#include "platform/db/Statement.h"

#include <QDate>
#include <QDateTime>

namespace {

QDate dateOf(const QVariant &value)
{
    // Date and date-time values pass directly; text tries the dotted day-first form, then the ISO
    // form, and anything else gives an invalid date.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    for (const QString &format : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

const QVector<PrintListTable::Field> &PrintListTable::fields()
{
    // This order is the model's column order, and it is the index that value, setValue and
    // qntColumn use; the third member is the text length cap, omitted for non-text columns.
    static const QVector<Field> list{
        {QStringLiteral("TRADE_NAME"), QMetaType::QString, 250},  {QStringLiteral("FABR_NAME"), QMetaType::QString, 150},
        {QStringLiteral("PRICE_ROZN"), QMetaType::Double},        {QStringLiteral("EAN_EXTERNAL"), QMetaType::QString, 13},
        {QStringLiteral("EAN_INTERNAL"), QMetaType::QString, 50}, {QStringLiteral("QNT_TO_PRINT"), QMetaType::Int},
        {QStringLiteral("DISTRIB_NAME"), QMetaType::QString, 50}, {QStringLiteral("DISTRIB_DOC"), QMetaType::QString, 30},
        {QStringLiteral("DISTRIB_DATA"), QMetaType::QDate},       {QStringLiteral("QNT"), QMetaType::Int},
        {QStringLiteral("SERIES_TOVAR"), QMetaType::QString, 50}, {QStringLiteral("GDATE"), QMetaType::QDate},
    };
    return list;
}

QStringList PrintListTable::fieldNames()
{
    QStringList names;
    for (const Field &f : fields())
        names << f.name;
    return names;
}

PrintListTable::PrintListTable(QObject *parent) : QAbstractTableModel(parent) {}

QVariant PrintListTable::converted(const Field &field, const QVariant &value)
{
    // A null value, or blank text for a non-text column, becomes an empty value; blank text for a
    // text column stays text.
    if (value.isNull() || (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty() && field.type != QMetaType::QString))
        return {};
    switch (field.type) {
    case QMetaType::QString: return value.toString().left(field.length);
    case QMetaType::Int: {
        bool ok = false;
        // Text such as " 3 " is parsed after trimming; otherwise QVariant's own toInt is used,
        // which gives 0 for what it cannot convert.
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? QVariant(n) : QVariant(value.toInt());
    }
    case QMetaType::Double:
        if (value.metaType().id() == QMetaType::QString)
            return StrToFloatAnySep(value.toString());
        return value.toDouble();
    case QMetaType::QDate: {
        const QDate d = dateOf(value);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default: return value;
    }
}

void PrintListTable::load(fb::Statement &list)
{
    beginResetModel();
    rows_.clear();
    const QVector<Field> &f = fields();
    // Maps each model column to its statement column once; a column the statement lacks (index -1)
    // stays null in every row.
    QVector<int> source(f.size());
    for (int i = 0; i < f.size(); ++i)
        source[i] = list.fieldIndex(f[i].name);
    while (list.next()) {
        QVariantList row;
        row.reserve(f.size());
        for (int i = 0; i < f.size(); ++i)
            row << (source[i] < 0 ? QVariant() : converted(f[i], list.value(source[i])));
        rows_.append(row);
    }
    endResetModel();
}

void PrintListTable::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void PrintListTable::appendRow(const QVariantList &values)
{
    const QVector<Field> &f = fields();
    QVariantList row;
    for (int i = 0; i < f.size(); ++i)
        row << converted(f[i], values.value(i));
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(row);
    endInsertRows();
}

QVariant PrintListTable::value(int row, const QString &field) const
{
    // Looks the column up by name on each call; an unknown name or an out-of-range row gives an
    // empty value.
    const int column = fieldNames().indexOf(field);
    if (row < 0 || row >= rows_.size() || column < 0)
        return {};
    return rows_[row][column];
}

void PrintListTable::setValue(int row, const QString &field, const QVariant &value)
{
    const int column = fieldNames().indexOf(field);
    // Goes through setData, so the value is converted and dataChanged is emitted; an unknown name
    // is ignored.
    if (column >= 0)
        setData(index(row, column), value);
}

int PrintListTable::qntColumn() const { return fieldNames().indexOf(QStringLiteral("QNT")); }

void PrintListTable::setAllCounts(int count)
{
    // QNT is in the field list, so c is a valid column for every row.
    const int c = qntColumn();
    for (QVariantList &row : rows_)
        row[c] = count;
    if (!rows_.isEmpty())
        emit dataChanged(index(0, c), index(int(rows_.size()) - 1, c));
}

void PrintListTable::addToAllCounts(int delta)
{
    const int c = qntColumn();
    for (QVariantList &row : rows_)
        row[c] = row[c].toInt() + delta;
    if (!rows_.isEmpty())
        emit dataChanged(index(0, c), index(int(rows_.size()) - 1, c));
}

std::shared_ptr<report::MemoryDataset> PrintListTable::FillPrintTable() const
{
    auto table = std::make_shared<report::MemoryDataset>(fieldNames());
    const int c = qntColumn();
    for (const QVariantList &row : rows_) {
        // Each row is added QNT times: a count of 3 gives three identical rows, and 0 or a
        // negative count gives none.
        for (int copy = 0; copy < row[c].toInt(); ++copy)
            table->addRow(row);
    }
    return table;
}

int PrintListTable::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PrintListTable::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(fields().size()); }

QVariant PrintListTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= fields().size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return rows_[index.row()][index.column()];
    return {};
}

bool PrintListTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size() || index.column() >= fields().size())
        return false;
    // Edits are converted to the column type, so e.g. "abc" entered in QNT is stored as 0.
    rows_[index.row()][index.column()] = converted(fields()[index.column()], value);
    emit dataChanged(index, index);
    return true;
}

QVariant PrintListTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fields().size())
        return fields()[section].name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Every cell is editable; setData then enforces the column type.
Qt::ItemFlags PrintListTable::flags(const QModelIndex &index) const { return QAbstractTableModel::flags(index) | Qt::ItemIsEditable; }
