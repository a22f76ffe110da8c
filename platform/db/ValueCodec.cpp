#include "platform/db/ValueCodec.h"
#include "platform/db/Attachment.h"
#include "platform/db/Decimal.h"
#include "platform/db/Transaction.h"
#include <QDateTime>
#include <cstring>
#include <limits>

namespace fb {

// The ISO form is tried first; dd.MM.yyyy is tried only when that gives an invalid date, and an
// invalid QDate comes back when both fail.
QDate dateFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    return date.isValid() ? date : QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
}

namespace {

// ISC_DATE counts days from this Julian day: iscDate subtracts it and dateOf adds it back, so
// Julian day 2400011 is stored as 10.
constexpr int julianDayOfIscZero = 2400001; // 17.11.1858
// Fields in this charset are treated as binary: read as QByteArray, written from byte arrays, and
// CHAR padding uses zero bytes instead of blanks.
constexpr unsigned octetsCharset = 1;
// 32768 bytes: the largest segment written by writeBlob and the size of readBlob's stack buffer.
constexpr unsigned blobSegment = 32 * 1024;

// Never returns, so callers such as toDecimal and toDateTime may end a path with it and no return
// statement.
[[noreturn]] void badValue(const FieldInfo &field, const QVariant &value, const char *kind)
{
    throw Error(QStringLiteral("Значение \"%1\" параметра %2 не является %3").arg(value.toString(), field.name, QString::fromUtf8(kind)));
}

// memcpy avoids casting the byte pointer to T*, so the field offset carries no alignment or
// aliasing requirement.
template <typename T>
void put(unsigned char *data, T value)
{
    std::memcpy(data, &value, sizeof value);
}
template <typename T>
T get(const unsigned char *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Firebird stores a fractional NUMERIC's scale as a negative number (NUMERIC(15,2) has -2), so it
// is negated into a count of decimal places for rescaled().
Decimal toDecimal(const FieldInfo &field, const QVariant &value)
{
    const int scale = -field.scale;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Bool: return Decimal(value.toLongLong(), 0).rescaled(scale);
    case QMetaType::ULongLong:
        // Values above qint64's maximum would wrap in toLongLong, so they are rejected instead.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            badValue(field, value, "числом допустимой величины");
        return Decimal(value.toLongLong(), 0).rescaled(scale);
    case QMetaType::Double:
    case QMetaType::Float: return Decimal::fromDouble(value.toDouble(), scale);
    default: break;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().rescaled(scale);
    // Any other type, strings included, is parsed from its text form by Decimal::fromString.
    if (auto parsed = Decimal::fromString(value.toString()))
        return parsed->rescaled(scale);
    badValue(field, value, "числом");
}

double toDouble(const FieldInfo &field, const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toDouble();
    if (value.typeId() == QMetaType::QString) {
        if (auto parsed = Decimal::fromString(value.toString()))
            return parsed->toDouble();
        badValue(field, value, "числом");
    }
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok)
        badValue(field, value, "числом");
    return result;
}

QDate toDate(const FieldInfo &field, const QVariant &value)
{
    QDate date;
    // Only QDate, QDateTime and QString are accepted; any other type leaves the date invalid and
    // raises.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        date = value.toDate();
    else if (value.typeId() == QMetaType::QString)
        date = dateFromText(value.toString());
    if (!date.isValid())
        badValue(field, value, "датой");
    return date;
}

QTime toTime(const FieldInfo &field, const QVariant &value)
{
    QTime time;
    if (value.typeId() == QMetaType::QTime)
        time = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        time = value.toDateTime().time();
    else if (value.typeId() == QMetaType::QString)
        time = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        badValue(field, value, "временем");
    return time;
}

QDateTime toDateTime(const FieldInfo &field, const QVariant &value)
{
    // An invalid QDateTime skips every branch below and ends in badValue.
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // Tried in turn: ISO, then dd.MM.yyyy hh:mm:ss, then a date alone at midnight through
        // toDate, which raises when even that fails.
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        if (!parsed.isValid())
            parsed = QDateTime(toDate(field, value), QTime(0, 0));
        return parsed;
    }
    badValue(field, value, "датой и временем");
}

ISC_DATE iscDate(const QDate &date) { return ISC_DATE(date.toJulianDay() - julianDayOfIscZero); }
// ISC_TIME counts tenths of a millisecond since midnight: 01:00 is 3600000 ms, stored as 36000000.
// timeOf divides by 10 and drops the extra precision.
ISC_TIME iscTime(const QTime &time) { return ISC_TIME(time.msecsSinceStartOfDay()) * 10; }
QDate dateOf(ISC_DATE date) { return QDate::fromJulianDay(qint64(date) + julianDayOfIscZero); }
QTime timeOf(ISC_TIME time) { return QTime::fromMSecsSinceStartOfDay(int(time / 10)); }

// The integer part of the Decimal is range-checked against T before it is stored; e.g. 40000 for
// an unscaled SMALLINT exceeds 32767 and raises.
template <typename T>
void putInteger(const FieldInfo &field, unsigned char *data, const QVariant &value)
{
    const std::int64_t v = toDecimal(field, value).value;
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        badValue(field, value, "числом допустимой величины");
    put<T>(data, T(v));
}

// A nonzero scale yields a Decimal; otherwise INT64 gives qlonglong, and SMALLINT and INTEGER give
// int, matching valueTypeId.
QVariant integerValue(std::int64_t value, int scale, bool wide)
{
    if (scale != 0)
        return QVariant::fromValue(Decimal(value, -scale));
    return wide ? QVariant(qlonglong(value)) : QVariant(int(value));
}

// Only blanks are removed, since they are what CHAR pads with; other trailing whitespace is kept.
QString trimmedRight(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

// The Error carries the arithmetic-exception and string-truncation codes along with the byte
// counts.
[[noreturn]] void truncation(const FieldInfo &field, qsizetype actual)
{
    throw Error(QStringLiteral("Значение параметра %1 длиннее допустимого (%2 байт вместо %3)").arg(field.name).arg(actual).arg(field.length),
                {isc_arith_except, isc_string_truncation});
}

} // namespace

ValueCodec::ValueCodec(Attachment &attachment, Transaction &transaction) : attachment_(attachment), transaction_(transaction) {}

void ValueCodec::write(const FieldInfo &field, unsigned char *buffer, const QVariant &value)
{
    auto *nullFlag = reinterpret_cast<short *>(buffer + field.nullOffset);
    // A null or invalid variant sets the indicator to -1 and leaves the data bytes untouched.
    if (value.isNull() || !value.isValid()) {
        *nullFlag = -1;
        return;
    }
    *nullFlag = 0;
    unsigned char *data = buffer + field.offset;
    switch (field.type) {
    case SQL_SHORT: putInteger<std::int16_t>(field, data, value); break;
    case SQL_LONG: putInteger<std::int32_t>(field, data, value); break;
    case SQL_INT64: putInteger<std::int64_t>(field, data, value); break;
    case SQL_FLOAT: put<float>(data, float(toDouble(field, value))); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: put<double>(data, toDouble(field, value)); break;
    case SQL_BOOLEAN: put<FB_BOOLEAN>(data, value.toBool() ? FB_TRUE : FB_FALSE); break;
    case SQL_TYPE_DATE: put<ISC_DATE>(data, iscDate(toDate(field, value))); break;
    case SQL_TYPE_TIME: put<ISC_TIME>(data, iscTime(toTime(field, value))); break;
    case SQL_TIMESTAMP: {
        const QDateTime dt = toDateTime(field, value);
        put<ISC_TIMESTAMP>(data, {iscDate(dt.date()), iscTime(dt.time())});
        break;
    }
    case SQL_TEXT:
    case SQL_VARYING: writeText(field, data, value); break;
    case SQL_BLOB: writeBlob(field, data, value); break;
    // A NULL-typed parameter has only its indicator, which is already set.
    case SQL_NULL: break;
    default: throw Error(QStringLiteral("Тип параметра %1 не поддерживается").arg(field.name));
    }
}

void ValueCodec::writeText(const FieldInfo &field, unsigned char *data, const QVariant &value)
{
    // Strings in a non-OCTETS field try the direct encoding first; when it declines, the value is
    // encoded into a temporary below.
    if (value.typeId() == QMetaType::QString && field.charset != octetsCharset && writeTextInPlace(field, data, value))
        return;
    QByteArray bytes;
    // Byte arrays are copied raw only into OCTETS fields; Decimal and QDate get fixed Latin-1 text
    // forms; everything else goes through toString and the attachment's charset.
    if (field.charset == octetsCharset && value.typeId() == QMetaType::QByteArray)
        bytes = value.toByteArray();
    else if (value.metaType() == QMetaType::fromType<Decimal>())
        bytes = value.value<Decimal>().toString().toLatin1();
    else if (value.typeId() == QMetaType::QDate)
        bytes = value.toDate().toString(Qt::ISODate).toLatin1();
    else
        bytes = attachment_.codec().encode(value.toString());
    // Only trailing blanks beyond the length may be dropped: with length 5, "abc" plus three
    // blanks is cut to "abc" plus two blanks, while "abcdef" raises with 6.
    if (bytes.size() > qsizetype(field.length)) {
        // Trailing blanks may go, as the engine allows.
        qsizetype end = bytes.size();
        while (end > qsizetype(field.length) && bytes[end - 1] == ' ')
            --end;
        if (end > qsizetype(field.length))
            truncation(field, bytes.size());
        bytes.truncate(end);
    }
    // VARCHAR takes a 2-byte length prefix and then the bytes; CHAR is filled out to its full
    // length.
    if (field.type == SQL_VARYING) {
        put<std::uint16_t>(data, std::uint16_t(bytes.size()));
        std::memcpy(data + 2, bytes.constData(), size_t(bytes.size()));
    } else {
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        std::memset(data + bytes.size(), field.charset == octetsCharset ? 0 : ' ', field.length - size_t(bytes.size()));
    }
}

bool ValueCodec::writeTextInPlace(const FieldInfo &field, unsigned char *data, const QVariant &value)
{
    // Straight into the message when it has room for the longest encoding of the text.
    TextCodec &codec = attachment_.codec();
    const QString &text = *static_cast<const QString *>(value.constData());
    // The worst-case encoded size must fit. Under WIN1251 that is one byte per character, so 10
    // characters fit CHAR(10) but 11 fall back to writeText's trimming and truncation check.
    if (codec.maxEncodedSize(text.size()) > qsizetype(field.length))
        return false;
    char *start = reinterpret_cast<char *>(field.type == SQL_VARYING ? data + 2 : data);
    const auto size = std::size_t(codec.encodeInto(start, text) - start);
    if (field.type == SQL_VARYING)
        put<std::uint16_t>(data, std::uint16_t(size));
    else
        std::memset(start + size, ' ', field.length - size);
    return true;
}

void ValueCodec::writeBlob(const FieldInfo &field, unsigned char *data, const QVariant &value)
{
    // Text blobs encode any non-byte-array value in the attachment's charset; other cases take the
    // variant's bytes as they are.
    const QByteArray bytes =
        field.subType == isc_blob_text && value.typeId() != QMetaType::QByteArray ? attachment_.codec().encode(value.toString()) : value.toByteArray();
    Status &status = attachment_.status();
    ISC_QUAD id{};
    // The engine fills id when the blob is created in this transaction; the id goes into the
    // message only after the blob is closed.
    Handle<Firebird::IBlob> blob(attachment_.handle()->createBlob(&status, transaction_.handle(), &id, 0, nullptr));
    // Writes chunks of at most 32768 bytes: 70000 bytes become 32768, 32768 and 4464. An empty
    // value writes no segment and leaves an empty blob.
    for (qsizetype at = 0; at < bytes.size(); at += blobSegment)
        blob->putSegment(&status, unsigned(qMin<qsizetype>(blobSegment, bytes.size() - at)), bytes.constData() + at);
    blob.end([&status](Firebird::IBlob *written) { written->close(&status); });
    put<ISC_QUAD>(data, id);
}

QVariant ValueCodec::read(const FieldInfo &field, const unsigned char *buffer)
{
    // Any nonzero indicator means NULL and gives an invalid QVariant.
    if (get<short>(buffer + field.nullOffset) != 0)
        return {};
    const unsigned char *data = buffer + field.offset;
    switch (field.type) {
    case SQL_SHORT: return integerValue(get<std::int16_t>(data), field.scale, false);
    case SQL_LONG: return integerValue(get<std::int32_t>(data), field.scale, false);
    case SQL_INT64: return integerValue(get<std::int64_t>(data), field.scale, true);
    case SQL_FLOAT: return double(get<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return get<double>(data);
    case SQL_BOOLEAN: return get<FB_BOOLEAN>(data) != FB_FALSE;
    case SQL_TYPE_DATE: return dateOf(get<ISC_DATE>(data));
    case SQL_TYPE_TIME: return timeOf(get<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto ts = get<ISC_TIMESTAMP>(data);
        return QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
    }
    case SQL_TEXT:
        if (field.charset == octetsCharset)
            return QByteArray(reinterpret_cast<const char *>(data), field.length);
        // CHAR is decoded over its full length and then loses its blank padding; OCTETS CHAR keeps
        // its padding bytes.
        return trimmedRight(attachment_.codec().decode(QByteArrayView(data, field.length)));
    case SQL_VARYING: {
        // The first two bytes hold the VARCHAR's actual byte count.
        const QByteArrayView bytes(data + 2, get<std::uint16_t>(data));
        if (field.charset == octetsCharset)
            return bytes.toByteArray();
        return attachment_.codec().decode(bytes);
    }
    case SQL_BLOB: return readBlob(field, data);
    // Types with no mapping read as NULL, matching UnknownType in valueTypeId.
    default: return {};
    }
}

int ValueCodec::valueTypeId(const FieldInfo &field)
{
    switch (field.type) {
    case SQL_SHORT:
    case SQL_LONG: return field.scale != 0 ? qMetaTypeId<Decimal>() : QMetaType::Int;
    case SQL_INT64: return field.scale != 0 ? qMetaTypeId<Decimal>() : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QMetaType::Double;
    case SQL_BOOLEAN: return QMetaType::Bool;
    case SQL_TYPE_DATE: return QMetaType::QDate;
    case SQL_TYPE_TIME: return QMetaType::QTime;
    case SQL_TIMESTAMP: return QMetaType::QDateTime;
    case SQL_TEXT:
    case SQL_VARYING: return field.charset == octetsCharset ? QMetaType::QByteArray : QMetaType::QString;
    case SQL_BLOB: return field.subType == isc_blob_text ? QMetaType::QString : QMetaType::QByteArray;
    default: return QMetaType::UnknownType;
    }
}

// field.length is in bytes and is divided by the charset's widest character: a UTF8 VARCHAR(10)
// has length 40, giving 10; single-byte charsets divide by 1.
int ValueCodec::textLength(const FieldInfo &field)
{
    if (field.type != SQL_TEXT && field.type != SQL_VARYING)
        return 0;
    constexpr unsigned unicodeFssCharset = 3, utf8Charset = 4;
    const unsigned bytesPerChar = field.charset == utf8Charset ? 4 : field.charset == unicodeFssCharset ? 3 : 1;
    return int(field.length / bytesPerChar);
}

QVariant ValueCodec::readBlob(const FieldInfo &field, const unsigned char *data)
{
    ISC_QUAD id = get<ISC_QUAD>(data);
    Status &status = attachment_.status();
    Handle<Firebird::IBlob> blob(attachment_.handle()->openBlob(&status, transaction_.handle(), &id, 0, nullptr));
    QByteArray bytes;
    char chunk[blobSegment];
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
        // Reading ends at the first result that is neither a full segment nor a partial one.
        if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
            break;
        bytes.append(chunk, got);
    }
    blob.end([&status](Firebird::IBlob *read) { read->close(&status); });
    // Only text blobs outside the OCTETS charset are decoded; all others return raw bytes.
    if (field.subType == isc_blob_text && field.charset != octetsCharset)
        return attachment_.codec().decode(bytes);
    return bytes;
}

} // namespace fb
