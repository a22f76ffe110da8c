/*
 * Keeps a select's rows in memory and writes changes back through optional insert, update, delete
 * and refresh statements on the update transaction. open runs the select and reads every row, then
 * rebuilds field names, an upper-case index, types and text lengths between the reset signals.
 * Each edit binds parameters from the new row, or from the old row for names starting with OLD_,
 * executes, merges returned values and commits retaining when autoCommit_ is set. Only then does
 * it change rows_ and emit the row signals. Without a full update statement, updates are built and
 * cached per set of changed columns.
 */
#include "platform/db/Dataset.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/ValueCodec.h"

namespace fb {

Dataset::Dataset(Attachment &attachment, Transaction &transaction, QObject *parent)
    : QObject(parent), attachment_(attachment), transaction_(transaction), updateTransaction_(&transaction)
{}

Dataset::~Dataset() = default;

void Dataset::setUpdateTransaction(Transaction &transaction)
{
    updateTransaction_ = &transaction;
    // Statements that already exist move to the new transaction, and ones made later pick it up
    // from updateTransaction_.
    for (auto *statement : {&insert_, &update_, &delete_, &refresh_}) {
        if (*statement)
            (*statement)->setTransaction(transaction);
    }
    for (auto &[columns, statement] : columnUpdates_)
        statement->setTransaction(transaction);
}

void Dataset::setStatement(std::unique_ptr<Statement> &statement, const QString &sql)
{
    // Blank SQL removes the statement: appending and deleting then throw, and refreshRow does
    // nothing.
    if (sql.trimmed().isEmpty())
        statement.reset();
    else if (statement)
        statement->setSql(sql);
    else
        statement = std::make_unique<Statement>(attachment_, *updateTransaction_, sql);
}

void Dataset::setInsertSql(const QString &sql) { setStatement(insert_, sql); }
void Dataset::setUpdateSql(const QString &sql) { setStatement(update_, sql); }
void Dataset::setDeleteSql(const QString &sql) { setStatement(delete_, sql); }
void Dataset::setRefreshSql(const QString &sql) { setStatement(refresh_, sql); }

void Dataset::setUpdateColumns(const QString &table, const QStringList &columns, const QString &where)
{
    // Every full and cached per-column update statement is dropped here, since its SQL no longer
    // matches the new table, columns or condition.
    update_.reset();
    columnUpdates_.clear();
    updateTable_ = table;
    updateWhere_ = where;
    updateColumns_.clear();
    for (const QString &column : columns)
        updateColumns_ << column.toUpper();
}

bool Dataset::canUpdate(const QString &field) const { return update_ != nullptr || updateColumns_.contains(field.toUpper()); }

// The update statement of a change: the dataset's own, or one that sets the changed
// columns alone (in the order they were given, so that each set is prepared once).
Statement &Dataset::updateStatement(const QVariantMap &changes)
{
    if (update_)
        return *update_;
    QStringList changed;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!updateColumns_.contains(it.key().toUpper()))
            throw Error(QStringLiteral("Поле %1 не сохраняется в базе данных").arg(it.key()));
        changed << it.key().toUpper();
    }
    QStringList columns;
    for (const QString &column : updateColumns_) {
        if (changed.contains(column))
            columns << column;
    }
    // The key follows updateColumns_ order, not the order of the changes. For example, with
    // columns NAME,PRICE, changes to price and name give the key "NAME,PRICE" and share one
    // statement.
    const QString key = columns.join(u',');
    std::unique_ptr<Statement> &statement = columnUpdates_[key];
    if (!statement) {
        QStringList assignments;
        for (const QString &column : columns)
            assignments << QStringLiteral("%1 = :%1").arg(column);
        const QString sql = QStringLiteral("update %1 set %2 where %3").arg(updateTable_, assignments.join(QStringLiteral(", ")), updateWhere_);
        statement = std::make_unique<Statement>(attachment_, *updateTransaction_, sql);
    }
    return *statement;
}

void Dataset::bind(Statement &statement, const Row *current, const Row *old)
{
    for (const QString &name : statement.paramNames()) {
        const bool wantsOld = name.startsWith(QLatin1String("OLD_"));
        const Row *source = wantsOld ? old : current;
        // OLD_PRICE reads PRICE from the old row. A name that matches no field, or that has no row
        // given, falls back to params_.
        const int field = fieldIndex(wantsOld ? name.mid(4) : name);
        if (source && field >= 0 && size_t(field) < source->size())
            statement.setParam(name, (*source)[size_t(field)]);
        else
            statement.setParam(name, params_.value(name));
    }
}

Dataset::Row Dataset::readRow(Statement &statement)
{
    Row row(size_t(statement.fieldCount()));
    for (int i = 0; i < statement.fieldCount(); ++i)
        row[size_t(i)] = statement.value(i);
    return row;
}

void Dataset::open()
{
    // The select is expanded on every open, and the statement gets new SQL only when the text
    // differs.
    const QString sql = select_.expand();
    if (!selectStatement_)
        selectStatement_ = std::make_unique<Statement>(attachment_, transaction_, sql);
    else if (selectStatement_->sql() != sql)
        selectStatement_->setSql(sql);
    bind(*selectStatement_, nullptr, nullptr);
    selectStatement_->execute();
    // All rows are fetched before the reset, so a failing fetch leaves the old rows and fields in
    // place.
    std::vector<Row> rows;
    while (selectStatement_->next())
        rows.push_back(readRow(*selectStatement_));
    selectStatement_->close();

    emit aboutToBeReset();
    fields_.clear();
    fieldIndex_.clear();
    fieldTypes_.clear();
    fieldTextLengths_.clear();
    for (int i = 0; i < selectStatement_->fieldCount(); ++i) {
        fields_ << selectStatement_->fieldName(i);
        fieldIndex_.insert(fields_.last().toUpper(), i);
        fieldTypes_ << ValueCodec::valueTypeId(selectStatement_->field(i));
        fieldTextLengths_ << ValueCodec::textLength(selectStatement_->field(i));
    }
    rows_ = std::move(rows);
    open_ = true;
    emit wasReset();
}

void Dataset::close()
{
    emit aboutToBeReset();
    rows_.clear();
    open_ = false;
    emit wasReset();
}

void Dataset::checkRow(int row) const
{
    if (row < 0 || row >= rowCount())
        throw Error(QStringLiteral("Нет строки %1 в наборе данных").arg(row));
}

int Dataset::fieldIndex(const QString &name) const
{
    // Names usually come upper-case already, as the engine gives them.
    const auto found = fieldIndex_.constFind(name);
    // The name as given is tried first, to skip toUpper; an unknown name gives -1.
    return found != fieldIndex_.constEnd() ? found.value() : fieldIndex_.value(name.toUpper(), -1);
}

QVariant Dataset::value(int row, int field) const
{
    // Unlike checkRow, out-of-range indexes give an invalid QVariant instead of throwing.
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    return rows_[size_t(row)][size_t(field)];
}

QVariant Dataset::value(int row, const QString &field) const { return value(row, fieldIndex(field)); }

QVariantMap Dataset::rowValues(int row) const
{
    QVariantMap values;
    // Keys are the names the engine gave, so a duplicate name keeps the value of its last field.
    for (int i = 0; i < fieldCount(); ++i)
        values.insert(fields_[i], value(row, i));
    return values;
}

int Dataset::find(const QString &field, const QVariant &value) const
{
    const int index = fieldIndex(field);
    for (int row = 0; index >= 0 && row < rowCount(); ++row) {
        // The first equal row wins, and an unknown field also gives -1.
        if (rows_[size_t(row)][size_t(index)] == value)
            return row;
    }
    return -1;
}

Dataset::Row Dataset::withChanges(const Row &row, const QVariantMap &changes) const
{
    Row changed = row;
    // The row is resized to the current field count, padding with nulls or cutting extra entries.
    changed.resize(size_t(fieldCount()));
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const int field = fieldIndex(it.key());
        if (field < 0)
            throw Error(QStringLiteral("Поле %1 не найдено в наборе данных").arg(it.key()));
        changed[size_t(field)] = it.value();
    }
    return changed;
}

// Values the statement gives back (RETURNING) go into the row's fields of that name.
void Dataset::mergeOutputs(Statement &statement, Row &row)
{
    // When no row comes back, the row keeps its own values.
    if (!statement.next())
        return;
    takeFields(statement, row);
    statement.close();
}

void Dataset::write(Statement &statement, const Row *current, const Row *old)
{
    bind(statement, current, old);
    statement.execute();
}

int Dataset::appendRow(const QVariantMap &values)
{
    if (!insert_)
        throw Error(QStringLiteral("Набор данных не допускает добавления"));
    // The new row starts all null and then takes the given values; an unknown name throws before
    // anything is written.
    Row row = withChanges(Row(size_t(fieldCount())), values);
    write(*insert_, &row, nullptr);
    mergeOutputs(*insert_, row);
    // The commit comes before rows_ changes, so a commit that throws leaves the model as it was.
    if (autoCommit_)
        updateTransaction_->commitRetaining();
    const int index = rowCount();
    emit aboutToInsertRow(index);
    rows_.push_back(std::move(row));
    emit rowInserted(index);
    // refreshRow removes the row again if the refresh statement returns nothing.
    if (refresh_)
        refreshRow(index);
    return index;
}

void Dataset::updateRow(int row, const QVariantMap &changes)
{
    checkRow(row);
    if (!canUpdate())
        throw Error(QStringLiteral("Набор данных не допускает изменения"));
    // With column updates only, an empty change set writes nothing, whereas a full update
    // statement still runs.
    if (changes.isEmpty() && !update_)
        return;
    Row changed = withChanges(rows_[size_t(row)], changes);
    Statement &update = updateStatement(changes);
    // The stored row is passed as old, so OLD_ parameters see the values from before this change.
    write(update, &changed, &rows_[size_t(row)]);
    mergeOutputs(update, changed);
    if (autoCommit_)
        updateTransaction_->commitRetaining();
    rows_[size_t(row)] = std::move(changed);
    emit rowChanged(row);
    if (refresh_)
        refreshRow(row);
}

bool Dataset::deleteRow(int row)
{
    checkRow(row);
    if (!delete_)
        throw Error(QStringLiteral("Набор данных не допускает удаления"));
    write(*delete_, &rows_[size_t(row)], &rows_[size_t(row)]);
    // The row leaves the model even when no database row was affected; the return value tells
    // which case happened.
    const bool deleted = delete_->rowsAffected() > 0;
    if (autoCommit_)
        updateTransaction_->commitRetaining();
    emit aboutToRemoveRow(row);
    rows_.erase(rows_.begin() + row);
    emit rowRemoved(row);
    return deleted;
}

void Dataset::refreshRow(int row)
{
    checkRow(row);
    if (!refresh_)
        return;
    Row &current = rows_[size_t(row)];
    write(*refresh_, &current, &current);
    if (!refresh_->next()) {
        // The row is gone from the database.
        emit aboutToRemoveRow(row);
        rows_.erase(rows_.begin() + row);
        emit rowRemoved(row);
        return;
    }
    takeFields(*refresh_, current);
    refresh_->close();
    emit rowChanged(row);
}

void Dataset::takeFields(Statement &statement, Row &row)
{
    for (int i = 0; i < statement.fieldCount(); ++i) {
        // A statement with the select's columns in its order is matched without a lookup.
        const QString &name = statement.field(i).name;
        const int field = i < fieldCount() && fields_[i] == name ? i : fieldIndex(name);
        if (field >= 0)
            row[size_t(field)] = statement.value(i);
    }
}

int Dataset::appendRead(Statement &statement)
{
    // Fields the statement does not name stay null.
    Row row(static_cast<size_t>(fieldCount()));
    takeFields(statement, row);
    const int index = rowCount();
    emit aboutToInsertRow(index);
    rows_.push_back(std::move(row));
    emit rowInserted(index);
    return index;
}

void Dataset::assignRead(int row, Statement &statement)
{
    checkRow(row);
    // Only the fields the statement names change; the others keep their values.
    takeFields(statement, rows_[size_t(row)]);
    emit rowChanged(row);
}

} // namespace fb
