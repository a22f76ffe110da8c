#pragma once
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"

#include <QObject>
#include <QString>

namespace fb {
class Attachment;
class SqlTemplate;
class Transaction;
}

// Totals of the working sheet's counted rows (REAL_BALANCE above 0).
struct SheetTotals
{
    double sum = 0;   // REAL_BALANCE × PRICE_ROZN
    double packs = 0; // REAL_BALANCE
    int positions = 0;

    QString sumText() const;  // "%.2f"
    QString hintText() const; // "Упаковок - %.3f", CR LF, "Позиций  - %d"
};

// A table model over the sheet that refuses edits while the sheet is read-only.
class SheetModel final : public fb::DatasetModel
{
    Q_OBJECT
public:
    using fb::DatasetModel::DatasetModel;
    void setEditable(bool editable) { editable_ = editable; }
    bool isEditable() const { return editable_; }
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    bool editable_ = false;
};

// The sheet of a stock count: the working sheet (count 0) or a closed count's
// archive, read through one dataset in the screen's transaction. Rows are written
// to the working sheet only, each committed retaining; the archive, a screen with
// no count running and a user without the edit right get a read-only sheet, on
// which every write below does nothing and answers false.
class InventorySheet final : public QObject
{
    Q_OBJECT
public:
    InventorySheet(fb::Attachment &db, fb::Transaction &tr, QObject *parent = nullptr);

    // Shows a count: 0 the working sheet, any other id that count's archive.
    void show(int countId);
    void close();
    bool isOpen() const { return dataset_.isOpen(); }
    int shownCount() const { return shown_; }
    bool isArchive() const { return shown_ != 0; }

    // Whether the working sheet may be written at all (a count runs and the
    // user has the edit right); the archive stays read-only whatever this says.
    void setWritable(bool writable);
    bool isReadOnly() const { return !model_.isEditable(); }

    // The select's named conditions and the ByTradeNames macro; reopen with show().
    fb::SqlTemplate &select() { return dataset_.select(); }
    void setParam(const QString &name, const QVariant &value) { dataset_.setParam(name, value); }

    fb::Dataset &dataset() { return dataset_; }
    const fb::Dataset &dataset() const { return dataset_; }
    SheetModel &model() { return model_; }

    int rowCount() const { return dataset_.rowCount(); }
    QVariant value(int row, const QString &field) const { return dataset_.value(row, field); }
    int rowOfId(qint64 id) const;
    int rowOf(const QString &field, const QVariant &value) const { return dataset_.find(field, value); }

    // Writes of the working sheet; false (nothing written) while read-only.
    // Database errors are thrown as fb::Error with the row unchanged.
    bool updateRow(int row, const QVariantMap &changes);
    bool appendRow(const QVariantMap &values, int *newRow = nullptr);
    bool deleteRow(int row);
    void refreshRow(int row);
    // Adds `delta` to the row's counted quantity in the database, whatever this copy
    // holds (another workstation may have counted it since), then re-reads the row.
    bool addCounted(int row, double delta);

    // Totals of the working sheet, whichever count is shown.
    SheetTotals totals();

signals:
    // After every open and every single-row refresh or write.
    void changed();

private:
    void applyEditable();

    fb::Attachment &db_;
    fb::Transaction &tr_;
    fb::Dataset dataset_;
    SheetModel model_;
    int shown_ = 0;
    bool writable_ = false;
};
