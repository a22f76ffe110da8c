#include "Statement.h"
#include "Attachment.h"
#include "Transaction.h"
#include "ValueCodec.h"

namespace fb {

Statement::Statement(Attachment &attachment, Transaction &transaction, const QString &sql, Parameters parameters)
    : attachment_(attachment), transaction_(&transaction), parameterStyle_(parameters)
{
    attachment_.addDependent(this);
    setSql(sql);
}

Statement::~Statement()
{
    releaseHandles();
    attachment_.removeDependent(this);
}

void Statement::setSql(const QString &sql)
{
    releaseHandles();
    sql_ = sql;
    if (parameterStyle_ == Parameters::Named) {
        parsed_ = NamedParameters::parse(sql);
    } else {
        parsed_ = NamedParameters{sql, {}, {}};
    }
    paramIndex_.clear();
    for (int i = 0; i < parsed_.names.size(); ++i)
        paramIndex_.insert(parsed_.names[i], i);
    params_.assign(parsed_.names.size(), QVariant());
}

void Statement::setTransaction(Transaction &transaction)
{
    close();
    transaction_ = &transaction;
}

bool Statement::isPrepared() const
{
    return statement_ && preparedGeneration_ == attachment_.generation();
}

void Statement::prepare()
{
    releaseHandles();
    Status &status = attachment_.status();
    const QByteArray text = attachment_.codec().encode(parsed_.sql);
    statement_ = attachment_.handle()->prepare(&status, transaction_->handle(), unsigned(text.size()), text.constData(),
                                               3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    preparedGeneration_ = attachment_.generation();
    try {
        type_ = statement_->getType(&status);
        inMetadata_ = statement_->getInputMetadata(&status);
        outMetadata_ = statement_->getOutputMetadata(&status);
        in_ = MessageLayout::describe(inMetadata_, status, attachment_.codec());
        out_ = MessageLayout::describe(outMetadata_, status, attachment_.codec());
    } catch (...) {
        releaseHandles();
        throw;
    }
    if (parameterStyle_ == Parameters::Named && in_.fields.size() != parsed_.positions.size()) {
        releaseHandles();
        throw Error(QStringLiteral("Число параметров запроса не совпадает с описанием: %1").arg(sql_));
    }
    for (size_t i = 0; i < in_.fields.size() && i < parsed_.positions.size(); ++i)
        in_.fields[i].name = parsed_.names[parsed_.positions[i]];
    inBuffer_.assign(in_.length, 0);
    outBuffer_.assign(out_.length, 0);
    fieldIndex_.clear();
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
    auto found = paramIndex_.constFind(name); // names usually come upper-case already
    if (found == paramIndex_.constEnd())
        found = paramIndex_.constFind(name.toUpper());
    if (found == paramIndex_.constEnd())
        throw Error(QStringLiteral("Параметр %1 не найден в запросе: %2").arg(name, sql_));
    return found.value();
}

bool Statement::hasParam(const QString &name) const
{
    return paramIndex_.contains(name.toUpper());
}

void Statement::setParam(const QString &name, const QVariant &value)
{
    params_[size_t(indexOfParam(name))] = value;
}

QVariant Statement::param(const QString &name) const
{
    return params_[size_t(indexOfParam(name))];
}

void Statement::clearParams()
{
    std::fill(params_.begin(), params_.end(), QVariant());
}

void Statement::bindParams()
{
    ValueCodec codec(attachment_, *transaction_);
    for (size_t i = 0; i < in_.fields.size(); ++i) {
        const QVariant &value = i < parsed_.positions.size() ? params_[size_t(parsed_.positions[i])] : QVariant();
        codec.write(in_.fields[i], inBuffer_.data(), value);
    }
}

void Statement::execute()
{
    ensurePrepared();
    close();
    bindParams();
    Status &status = attachment_.status();
    Firebird::ITransaction *transaction = transaction_->handle();
    if (kind() == Kind::Select) {
        cursor_ = statement_->openCursor(&status, transaction, inMetadata_, inBuffer_.data(), outMetadata_, 0);
        cursorGeneration_ = transaction_->generation();
        return;
    }
    statement_->execute(&status, transaction, inMetadata_, inBuffer_.data(), outMetadata_,
                        outBuffer_.empty() ? nullptr : outBuffer_.data());
    pendingRow_ = !out_.fields.empty();
}

bool Statement::next()
{
    rowReady_ = false;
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
    if (cursor_->fetchNext(&attachment_.status(), outBuffer_.data()) == Firebird::IStatus::RESULT_OK) {
        rowReady_ = true;
        return true;
    }
    close();
    return false;
}

void Statement::close()
{
    pendingRow_ = false;
    rowReady_ = false;
    if (!cursor_)
        return;
    Firebird::IResultSet *cursor = std::exchange(cursor_, nullptr);
    if (cursorGeneration_ == transaction_->generation() && transaction_->isActive()) {
        try {
            cursor->close(&attachment_.status());
            return;
        } catch (const Error &) {
        }
    }
    cursor->release();
}

qint64 Statement::rowsAffected()
{
    if (!statement_)
        return 0;
    return qint64(statement_->getAffectedRecords(&attachment_.status()));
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

QString Statement::fieldName(int index)
{
    return field(index).name;
}

int Statement::fieldIndex(const QString &name)
{
    ensurePrepared();
    return fieldIndex_.value(name.toUpper(), -1);
}

QVariant Statement::value(int index)
{
    const FieldInfo &info = field(index);
    if (!rowReady_)
        throw Error(QStringLiteral("Нет текущей строки запроса: %1").arg(sql_));
    return ValueCodec(attachment_, *transaction_).read(info, outBuffer_.data());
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
    close();
    return result;
}

void Statement::releaseHandles()
{
    close();
    if (inMetadata_)
        std::exchange(inMetadata_, nullptr)->release();
    if (outMetadata_)
        std::exchange(outMetadata_, nullptr)->release();
    if (!statement_)
        return;
    Firebird::IStatement *statement = std::exchange(statement_, nullptr);
    if (attachment_.isConnected() && preparedGeneration_ == attachment_.generation()) {
        try {
            statement->free(&attachment_.status());
            return;
        } catch (const Error &) {
        }
    }
    statement->release();
}

void Statement::releaseBeforeDetach()
{
    releaseHandles();
}

} // namespace fb
