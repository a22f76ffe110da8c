#pragma once
#include "data/settings/ISettingsTable.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
}

// TBL_PROG_PARAMS through the data module's connection and its default
// transaction Tr.
class ProgParamsTable final : public ISettingsTable
{
public:
    ProgParamsTable(fb::Attachment &db, fb::Transaction &tr);

    bool connected() const override;
    std::optional<Row> read(const QString &section, const QString &key) override;
    void write(const QString &section, const QString &key, const QString &value) override;

    // While one lives, reads answer from one read of every row, made at the first read,
    // and writes go to the table and into it: for a load that reads every setting.
    class Snapshot
    {
    public:
        explicit Snapshot(ProgParamsTable &table) : table_(table) { ++table_.snapshots_; }
        ~Snapshot()
        {
            if (--table_.snapshots_ == 0)
                table_.rows_.reset();
        }
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;

    private:
        ProgParamsTable &table_;
    };

private:
    using Rows = QHash<QString, Row>; // by section and key, as the table compares them
    static QString rowKey(const QString &section, const QString &key);
    Rows readAll();

    fb::Attachment &db_;
    fb::Transaction &tr_;
    fb::Statement SQLGetParams;
    fb::Statement SQLSAvePArams;
    int snapshots_ = 0;
    std::optional<Rows> rows_;
};
