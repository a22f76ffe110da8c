#pragma once
#include "platform/db/SqlTemplate.h"
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

namespace fb {

class Attachment;
class Statement;
class Transaction;

// Rows of a select held in memory, with the statements that write one row back.
// The select is an SqlTemplate (named conditions, macros); its :NAME parameters come
// from setParam(). Insert, update, delete and refresh statements take their parameters
// from the row: :FIELD is the row's (new) value, :OLD_FIELD the value before the change,
// any other name a parameter set with setParam(). Instead of an update statement the
// dataset may write back column by column (setUpdateColumns): each write then sets only
// the columns its change names, so what another attachment wrote to the others stays.
//
//     Dataset goods(db, tr);
//     goods.setSelectSql("select ID, NAME from GOODS @WHERE@ order by NAME");
//     goods.select().addCondition("BY_NAME", "lower(NAME) like :MASK");
//     goods.setRefreshSql("select ID, NAME from GOODS where ID = :ID");
//     goods.setUpdateSql("update GOODS set NAME = :NAME where ID = :OLD_ID");
//     goods.select().setConditionEnabled("BY_NAME", true);
//     goods.setParam("MASK", "%анальгин%");
//     goods.open();
class Dataset : public QObject
{
    Q_OBJECT
public:
    Dataset(Attachment &attachment, Transaction &transaction, QObject *parent = nullptr);
    ~Dataset() override;

    // Writes go to this transaction (default: the one that reads).
    void setUpdateTransaction(Transaction &transaction);
    // Commit retaining of the update transaction after each written row.
    void setAutoCommit(bool on) { autoCommit_ = on; }

    SqlTemplate &select() { return select_; }
    void setSelectSql(const QString &sql) { select_.setText(sql); }
    void setInsertSql(const QString &sql);
    void setUpdateSql(const QString &sql);
    void setDeleteSql(const QString &sql);
    void setRefreshSql(const QString &sql);
    // Rows are written by "update <table> set C = :C, ... where <where>" built for the
    // columns a change names, each bound from the row; a change of a field outside
    // `columns` is refused. Takes the place of the update statement.
    void setUpdateColumns(const QString &table, const QStringList &columns, const QString &where);
    bool canUpdate() const { return update_ != nullptr || !updateColumns_.isEmpty(); }
    // Whether a change of the field can be written back.
    bool canUpdate(const QString &field) const;

    void setParam(const QString &name, const QVariant &value) { params_.insert(name.toUpper(), value); }
    QVariant param(const QString &name) const { return params_.value(name.toUpper()); }

    void open();  // runs the select and reads every row; throws fb::Error
    void close(); // forgets the rows
    void reopen() { open(); }
    bool isOpen() const { return open_; }

    int rowCount() const { return int(rows_.size()); }
    int fieldCount() const { return int(fields_.size()); }
    const QStringList &fieldNames() const { return fields_; }
    QString fieldName(int field) const { return fields_.value(field); }
    int fieldIndex(const QString &name) const; // -1 when there is none
    // QMetaType id of the field's values (known once opened, also without rows).
    int fieldTypeId(int field) const { return fieldTypes_.value(field, QMetaType::UnknownType); }
    // Characters of a CHAR/VARCHAR field; 0 for other types.
    int fieldTextLength(int field) const { return fieldTextLengths_.value(field, 0); }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    QVariantMap rowValues(int row) const;
    // First row whose field equals value, or -1.
    int find(const QString &field, const QVariant &value) const;

    // Each writes through its statement, then re-reads the row with the refresh statement
    // when there is one. On error the rows stay as they were and fb::Error is thrown.
    int appendRow(const QVariantMap &values); // returns the new row's index
    void updateRow(int row, const QVariantMap &changes);
    // The row leaves the set either way; false when the delete statement found no row
    // to delete (gone, or no longer as its condition expects).
    bool deleteRow(int row);
    void refreshRow(int row);
    // A row as a statement of the caller's read it (its current row; the fields of the
    // dataset's names are taken, the others ignored). Nothing is written.
    int appendRead(Statement &statement); // returns the new row's index
    void assignRead(int row, Statement &statement);

signals:
    void aboutToBeReset();
    void wasReset();
    void rowChanged(int row);
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);

private:
    using Row = std::vector<QVariant>;
    void setStatement(std::unique_ptr<Statement> &statement, const QString &sql);
    void bind(Statement &statement, const Row *current, const Row *old);
    Row readRow(Statement &statement);
    void mergeOutputs(Statement &statement, Row &row);
    void takeFields(Statement &statement, Row &row);
    void write(Statement &statement, const Row *current, const Row *old);
    Row withChanges(const Row &row, const QVariantMap &changes) const;
    void checkRow(int row) const;
    Statement &updateStatement(const QVariantMap &changes);

    Attachment &attachment_;
    Transaction &transaction_;
    Transaction *updateTransaction_;
    bool autoCommit_ = false;
    SqlTemplate select_;
    std::unique_ptr<Statement> selectStatement_;
    std::unique_ptr<Statement> insert_, update_, delete_, refresh_;
    QString updateTable_, updateWhere_;
    QStringList updateColumns_;
    // The column-wise update statements, by their columns.
    std::map<QString, std::unique_ptr<Statement>> columnUpdates_;
    QHash<QString, QVariant> params_;
    QStringList fields_;
    QHash<QString, int> fieldIndex_;
    QList<int> fieldTypes_;
    QList<int> fieldTextLengths_;
    std::vector<Row> rows_;
    bool open_ = false;
};

} // namespace fb
