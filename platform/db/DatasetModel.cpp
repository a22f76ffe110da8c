/*
 * Adapts a Dataset to Qt's table model. The constructor forwards each of the dataset's reset,
 * insert, remove and change signals to the matching begin/end model calls, so views follow the
 * rows the dataset loads or writes. data and headerData read through to the dataset on every call;
 * captions and read-only marks live here, keyed by upper-cased field name. An edit needs flags to
 * allow it, which takes a field the dataset can write back and that is not marked read-only;
 * setData then hands a one-field change to updateRow and turns a thrown Error into writeFailed.
 */
#include "platform/db/DatasetModel.h"
#include "platform/db/Dataset.h"
#include "platform/db/Decimal.h"
#include "platform/db/Error.h"
#include "platform/db/FieldRoles.h"
#include <QDateTime>
#include <QLocale>

namespace fb {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent), dataset_(dataset)
{
    // Each begin call here must be closed by the end call of the paired signal, as
    // QAbstractTableModel requires, so the dataset has to emit them in pairs.
    connect(dataset, &Dataset::aboutToBeReset, this, [this] { beginResetModel(); });
    connect(dataset, &Dataset::wasReset, this, [this] { endResetModel(); });
    connect(dataset, &Dataset::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataset, &Dataset::rowInserted, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    // The whole row is reported as changed; qMax keeps the right edge at 0 instead of -1 when the
    // dataset has no fields.
    connect(dataset, &Dataset::rowChanged, this, [this](int row) { emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1))); });
}

int DatasetModel::column(const QString &field) const { return dataset_->fieldIndex(field); }

QString DatasetModel::field(int column) const { return dataset_->fieldName(column); }

void DatasetModel::setCaption(const QString &field, const QString &caption)
{
    // The caption is stored even when the field is not in the dataset yet, since headerData looks
    // it up by name on each call; the header signal is only emitted for a field that exists now.
    captions_.insert(field.toUpper(), caption);
    const int section = column(field);
    if (section >= 0)
        emit headerDataChanged(Qt::Horizontal, section, section);
}

void DatasetModel::setReadOnly(const QString &field, bool readOnly)
{
    // Kept upper-cased so that flags matches the field whatever case the caller used.
    if (readOnly)
        readOnly_.insert(field.toUpper());
    else
        readOnly_.remove(field.toUpper());
}

// A flat table: any valid parent has no children.
int DatasetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : dataset_->rowCount(); }

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : dataset_->fieldCount(); }

QString DatasetModel::displayText(const QVariant &value)
{
    // Null and invalid values both show as empty text.
    if (value.isNull() || !value.isValid())
        return {};
    const QLocale locale;
    // Decimal is checked before the switch because it is a user type with no fixed type id; e.g.
    // {1250, 2} gives "12.50", which becomes "12,50" in a locale with a comma separator, keeping
    // all scale digits.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString().replace(u'.', locale.decimalPoint());
    switch (value.typeId()) {
    // Shortest digits that read back as the same double, with group separators removed; e.g.
    // 1234.5 in a locale grouping with a space and using a comma gives "1 234,5", then "1234,5".
    case QMetaType::Double: return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest).remove(locale.groupSeparator());
    // Dates and times use fixed formats, whatever the locale.
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: return value.toString();
    }
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Roles other than display and edit return an empty QVariant.
    const QVariant value = dataset_->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return displayText(value);
    case Qt::EditRole: return value;
    default: return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the fields fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString name = field(section);
    switch (role) {
    // The caption set for the field, else the field's own name.
    case Qt::DisplayRole: return captions_.value(name.toUpper(), name);
    case FieldNameRole: return name;
    case FieldTypeRole: return dataset_->fieldTypeId(section);
    case FieldDisplayWidthRole: {
        const int length = dataset_->fieldTextLength(section);
        // Non-text fields report length 0, which becomes an invalid QVariant so that a view can
        // tell that there is no length.
        return length > 0 ? QVariant(length) : QVariant();
    }
    default: return QAbstractTableModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const QString name = field(index.column());
    if (index.isValid() && dataset_->canUpdate(name) && !readOnly_.contains(name.toUpper()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags is checked again so that a direct call cannot write a read-only or unwritable field.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        // One-field change; by the dataset's contract a thrown Error leaves the row as it was.
        dataset_->updateRow(index.row(), {{field(index.column()), value}});
        return true;
    } catch (const Error &error) {
        // Only fb::Error is caught; any other exception reaches the caller.
        emit writeFailed(error.message());
        return false;
    }
}

} // namespace fb
