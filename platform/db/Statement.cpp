/*
 * Wraps one engine statement handle with its parsed parameters, message layouts and buffers.
 * setSql parses the text and drops any prepared handle; execute prepares when needed, binds
 * params_ into inBuffer_, then opens a cursor for a select or runs the statement and keeps its
 * single output row pending. next and value read rows out of outBuffer_. Attachment and
 * transaction generations are compared before handles are freed, so handles of an earlier
 * connection or an ended transaction are only dropped.
 */
#include "platform/db/Statement.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"
#include "platform/db/ValueCodec.h"
#include <type_traits>

namespace fb {

// The moves of a statement move these as they are.
static_assert(std::is_nothrow_move_constructible_v<StatementFields> && std::is_nothrow_move_assignable_v<StatementFields>);

Statement::Statement(Attachment &attachment, Transaction &transaction, const QString &sql, Parameters parameters)
    : AttachmentDependent(attachment), StatementFields{&transaction, parameters == Parameters::Named}
{
    setSql(sql);
}

Statement::~Statement() { releaseHandles(); }

Statement::Statement(Statement &&other) noexcept : AttachmentDependent(other), StatementFields(std::move(other))
{
    // The row flags are cleared so the moved-from statement reports no current row.
    other.pendingRow_ = other.rowReady_ = false;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this == &other)
        return *this;
    releaseHandles(); // through the engine; what is left moves as it is
    AttachmentDependent::operator=(other);
    StatementFields::operator=(std::move(other));
    other.pendingRow_ = other.rowReady_ = false;
    return *this;
}

void Statement::setSql(const QString &sql)
{
    // The prepared handle belongs to the old text, so it goes before the text changes.
    releaseHandles();
    sql_ = sql;
    if (namedParameters_) {
        parsed_ = NamedParameters::parse(sql);
    } else {
        // Without named parameters the text stays as given and there are no names, so params_ ends
        // up empty.
        parsed_ = NamedParameters{sql, {}, {}};
    }
    paramIndex_.clear();
    for (int i = 0; i < parsed_.names.size(); ++i)
        paramIndex_.insert(parsed_.names[i], i);
    params_.assign(parsed_.names.size(), QVariant());
    nextParam_ = 0;
}

void Statement::setTransaction(Transaction &transaction)
{
    // An open cursor belongs to the old transaction, so it is closed first.
    close();
    transaction_ = &transaction;
}

bool Statement::isPrepared() const { return statement_ && preparedGeneration_ == attachment().generation(); }

void Statement::prepare()
{
    releaseHandles();
    Attachment &db = attachment();
    Status &status = db.status();
    const QByteArray text = db.codec().encode(parsed_.sql);
    statement_.reset(
        db.handle()->prepare(&status, transaction_->handle(), unsigned(text.size()), text.constData(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    // Recorded before the calls below so that, if one throws, releaseHandles sees a current
    // generation and frees the statement through the engine.
    preparedGeneration_ = db.generation();
    try {
        type_ = statement_->getType(&status);
        inMetadata_.reset(statement_->getInputMetadata(&status));
        outMetadata_.reset(statement_->getOutputMetadata(&status));
        in_ = MessageLayout::describe(inMetadata_.get(), status, db.codec());
        out_ = MessageLayout::describe(outMetadata_.get(), status, db.codec());
    } catch (...) {
        releaseHandles();
        throw;
    }
    // In named mode each input field the engine reports needs an entry in positions, which maps
    // field i to an index in names; one name can feed several fields.
    if (namedParameters_ && in_.fields.size() != parsed_.positions.size()) {
        releaseHandles();
        throw Error(QStringLiteral("Число параметров запроса не совпадает с описанием: %1").arg(sql_));
    }
    for (size_t i = 0; i < in_.fields.size() && i < parsed_.positions.size(); ++i)
        in_.fields[i].name = parsed_.names[parsed_.positions[i]];
    inBuffer_.assign(in_.length, 0);
    outBuffer_.assign(out_.length, 0);
    fieldIndex_.clear();
    // Filled from the last field back so that for duplicate names the first field wins: fields ID,
    // NAME, ID map "ID" to 0.
    for (int i = int(out_.fields.size()) - 1; i >= 0; --i)
        fieldIndex_.insert(out_.fields[size_t(i)].name.toUpper(), i);
}

void Statement::ensurePrepared()
{
    if (!isPrepared())
        prepare();
}

Statement::Kind Statement::kind()
{
    ensurePrepared();
    switch (type_) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd: return Kind::Select;
    case isc_info_sql_stmt_insert: return Kind::Insert;
    case isc_info_sql_stmt_update: return Kind::Update;
    case isc_info_sql_stmt_delete: return Kind::Delete;
    case isc_info_sql_stmt_exec_procedure: return Kind::ExecuteProcedure;
    case isc_info_sql_stmt_ddl: return Kind::Ddl;
    default: return Kind::Other;
    }
}

int Statement::indexOfParam(const QString &name) const
{
    // Callers bind in the same order row after row: the name after the one found last
    // is compared first, which costs less than hashing the name.
    const QStringList &names = parsed_.names;
    // With names A, B, C, binding A, B, C takes the fast path each time and leaves nextParam_ at
    // 3, which wraps to 0 for the next row.
    if (nextParam_ >= names.size())
        nextParam_ = 0; // the next row begins
    if (nextParam_ < names.size() && names[nextParam_] == name)
        return int(nextParam_++);
    auto found = paramIndex_.constFind(name); // names usually come upper-case already
    if (found == paramIndex_.constEnd())
        found = paramIndex_.constFind(name.toUpper());
    if (found == paramIndex_.constEnd())
        throw Error(QStringLiteral("Параметр %1 не найден в запросе: %2").arg(name, sql_));
    nextParam_ = found.value() + 1;
    return found.value();
}

bool Statement::hasParam(const QString &name) const { return paramIndex_.contains(name.toUpper()); }

void Statement::setParam(const QString &name, const QVariant &value) { params_[size_t(indexOfParam(name))] = value; }

QVariant Statement::param(const QString &name) const { return params_[size_t(indexOfParam(name))]; }

void Statement::clearParams() { std::fill(params_.begin(), params_.end(), QVariant()); }

void Statement::bindParams()
{
    ValueCodec codec(attachment(), *transaction_);
    for (size_t i = 0; i < in_.fields.size(); ++i) {
        // Input fields without a position, which is every field when parameters are not named, are
        // written as NULL.
        const QVariant &value = i < parsed_.positions.size() ? params_[size_t(parsed_.positions[i])] : QVariant();
        codec.write(in_.fields[i], inBuffer_.data(), value);
    }
}

void Statement::execute()
{
    ensurePrepared();
    close();
    bindParams();
    Status &status = attachment().status();
    Firebird::ITransaction *transaction = transaction_->handle();
    transaction_->noteStatementRun();
    // The cursor remembers the transaction generation so next() can tell that its transaction has
    // ended.
    if (kind() == Kind::Select) {
        cursor_.reset(statement_->openCursor(&status, transaction, inMetadata_.get(), inBuffer_.data(), outMetadata_.get(), 0));
        cursorGeneration_ = transaction_->generation();
        return;
    }
    statement_->execute(&status, transaction, inMetadata_.get(), inBuffer_.data(), outMetadata_.get(), outBuffer_.empty() ? nullptr : outBuffer_.data());
    // The output message lands straight in outBuffer_, so a row is kept pending for next()
    // whenever the statement has output fields.
    pendingRow_ = !out_.fields.empty();
}

bool Statement::next()
{
    rowReady_ = false;
    // A pending row from execute() is handed out once, without a fetch.
    if (pendingRow_) {
        pendingRow_ = false;
        rowReady_ = true;
        return true;
    }
    if (!cursor_)
        return false;
    if (cursorGeneration_ != transaction_->generation()) {
        close(); // its transaction ended, the cursor went with it
        return false;
    }
    if (cursor_->fetchNext(&attachment().status(), outBuffer_.data()) == Firebird::IStatus::RESULT_OK) {
        rowReady_ = true;
        return true;
    }
    close();
    return false;
}

void Statement::close() noexcept
{
    pendingRow_ = false;
    rowReady_ = false;
    // A cursor whose transaction ended is gone in the engine: only the handle is left.
    if (cursorGeneration_ == transaction_->generation() && transaction_->isActive())
        cursor_.endOrDrop([this](Firebird::IResultSet *cursor) { cursor->close(&attachment().status()); });
    else
        cursor_.reset();
}

qint64 Statement::rowsAffected()
{
    // Before any prepare there is nothing to ask, and this does not prepare.
    if (!statement_)
        return 0;
    return qint64(statement_->getAffectedRecords(&attachment().status()));
}

int Statement::fieldCount()
{
    ensurePrepared();
    return int(out_.fields.size());
}

const FieldInfo &Statement::field(int index)
{
    ensurePrepared();
    if (index < 0 || index >= int(out_.fields.size()))
        throw Error(QStringLiteral("Нет поля с номером %1 в запросе: %2").arg(index).arg(sql_));
    return out_.fields[size_t(index)];
}

QString Statement::fieldName(int index) { return field(index).name; }

int Statement::fieldIndex(const QString &name)
{
    ensurePrepared();
    return fieldIndex_.value(name.toUpper(), -1);
}

QVariant Statement::value(int index)
{
    const FieldInfo &info = field(index);
    // field() checks the index first, so an index out of range is reported before a missing row.
    if (!rowReady_)
        throw Error(QStringLiteral("Нет текущей строки запроса: %1").arg(sql_));
    return ValueCodec(attachment(), *transaction_).read(info, outBuffer_.data());
}

QVariant Statement::value(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Поле %1 не найдено в запросе: %2").arg(name, sql_));
    return value(index);
}

QVariant Statement::executeScalar()
{
    execute();
    QVariant result;
    if (next() && fieldCount() > 0)
        result = value(0);
    // Closing here leaves no cursor open once the first row is read.
    close();
    return result;
}

void Statement::releaseHandles() noexcept
{
    // The cursor is closed before the statement handle it comes from is freed.
    close();
    inMetadata_.reset();
    outMetadata_.reset();
    // A statement of an earlier connection is gone in the engine: only the handle is left.
    if (attachment().isConnected() && preparedGeneration_ == attachment().generation())
        statement_.endOrDrop([this](Firebird::IStatement *statement) { statement->free(&attachment().status()); });
    else
        statement_.reset();
}

// Frees through the engine while the attachment is still connected; afterwards the handles could
// only be dropped.
void Statement::releaseBeforeDetach() { releaseHandles(); }

} // namespace fb
