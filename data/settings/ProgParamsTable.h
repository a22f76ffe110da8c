#pragma once
#include "data/settings/ISettingsTable.h"
#include "platform/db/Statement.h"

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

private:
    fb::Attachment &db_;
    fb::Transaction &tr_;
    fb::Statement SQLGetParams;
    fb::Statement SQLSAvePArams;
};
