#pragma once
#include "platform/db/AttachmentDependent.h"
#include "platform/db/Handle.h"
#include "platform/db/MessageLayout.h"
#include "platform/db/NamedParameters.h"
#include <QHash>
#include <QVariant>
#include <firebird/Interface.h>

namespace fb {

class Attachment;
class Transaction;

// What a statement holds besides its attachment: moved as a whole.
struct StatementFields
{
    Transaction *transaction_;
    bool namedParameters_;
    QString sql_{};
    NamedParameters parsed_{};
    QHash<QString, int> paramIndex_{};
    std::vector<QVariant> params_{};
    mutable qsizetype nextParam_ = 0; // the name tried first by the next lookup

    Handle<Firebird::IStatement> statement_{};
    Handle<Firebird::IMessageMetadata> inMetadata_{};
    Handle<Firebird::IMessageMetadata> outMetadata_{};
    Handle<Firebird::IResultSet> cursor_{};
    unsigned preparedGeneration_ = 0;
    unsigned cursorGeneration_ = 0;
    bool pendingRow_ = false;
    bool rowReady_ = false;
    unsigned type_ = 0;
    MessageLayout in_{};
    MessageLayout out_{};
    QHash<QString, int> fieldIndex_{};
    std::vector<unsigned char> inBuffer_{};
    std::vector<unsigned char> outBuffer_{};
};

// One SQL statement, prepared once and run as often as needed. Parameters are bound by
// name (:NAME); values come and go as QVariant (see ValueCodec for the types).
//
//     Statement insert(db, tr, "insert into T (ID, NAME) values (:ID, :NAME)");
//     insert.setParam("ID", 1); insert.setParam("NAME", "Анальгин"); insert.execute();
//     Statement select(db, tr, "select NAME from T where ID = :ID");
//     select.setParam("ID", 1); select.execute();
//     while (select.next()) use(select.value("NAME"));
//
// Movable without throwing: the new object carries on (prepared, with its open cursor);
// the moved-from one has no text until setSql().
class Statement final : public AttachmentDependent, private StatementFields
{
public:
    enum class Parameters {
        Named,
        None
    }; // None: the text goes to the engine unchanged
    enum class Kind {
        Select,
        Insert,
        Update,
        Delete,
        ExecuteProcedure,
        Ddl,
        Other
    };

    Statement(Attachment &attachment, Transaction &transaction, const QString &sql = {}, Parameters parameters = Parameters::Named);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept; // frees this one's prepared statement first

    void setSql(const QString &sql); // parameters are cleared
    const QString &sql() const { return sql_; }
    void setTransaction(Transaction &transaction);
    Transaction &transaction() const { return *transaction_; }

    void prepare(); // done by execute() when needed
    bool isPrepared() const;
    Kind kind();

    const QStringList &paramNames() const { return parsed_.names; }
    bool hasParam(const QString &name) const;
    void setParam(const QString &name, const QVariant &value); // unknown name: fb::Error
    QVariant param(const QString &name) const;
    void clearParams(); // all NULL

    // Runs the statement in its transaction (started when needed). A select opens its
    // cursor; EXECUTE PROCEDURE and singleton EXECUTE BLOCK give their one row to next().
    void execute();
    bool next();           // to the next row; false at the end
    void close() noexcept; // closes the cursor
    bool hasRows() const { return cursor_ || pendingRow_; }
    qint64 rowsAffected();

    int fieldCount();
    QString fieldName(int index);
    int fieldIndex(const QString &name); // -1 when there is none
    const FieldInfo &field(int index);
    QVariant value(int index);           // of the current row
    QVariant value(const QString &name); // unknown name: fb::Error
    // Executes and returns the first column of the first row (a NULL QVariant when none).
    QVariant executeScalar();

    void releaseBeforeDetach() override;

private:
    void ensurePrepared();
    void bindParams();
    void releaseHandles() noexcept;
    int indexOfParam(const QString &name) const;
};

} // namespace fb
