#pragma once
#include "platform/db/MessageLayout.h"
#include <QDate>
#include <QVariant>

namespace fb {

class Attachment;
class Transaction;

// The date of a text as a DATE parameter reads it: yyyy-MM-dd (whatever follows it, such as
// a time, is ignored) or dd.MM.yyyy; an invalid date otherwise.
QDate dateFromText(const QString &text);

// Moves values between QVariant and an engine message buffer, by the field's type:
//   SMALLINT/INTEGER <-> int, BIGINT <-> qlonglong, NUMERIC/DECIMAL <-> fb::Decimal (exact),
//   DOUBLE/FLOAT <-> double, DATE/TIME/TIMESTAMP <-> QDate/QTime/QDateTime,
//   CHAR/VARCHAR/text BLOB <-> QString in the attachment's charset (CHAR without trailing
//   blanks), OCTETS and binary BLOB <-> QByteArray, BOOLEAN <-> bool, NULL <-> QVariant().
// Inputs accept any value that converts without loss of meaning ("4,35" for a NUMERIC).
class ValueCodec
{
public:
    ValueCodec(Attachment &attachment, Transaction &transaction);

    void write(const FieldInfo &field, unsigned char *buffer, const QVariant &value);
    QVariant read(const FieldInfo &field, const unsigned char *buffer);

    // The QMetaType id read() gives for the field's values.
    static int valueTypeId(const FieldInfo &field);
    // Characters a CHAR/VARCHAR holds; 0 for other types.
    static int textLength(const FieldInfo &field);

private:
    void writeText(const FieldInfo &field, unsigned char *data, const QVariant &value);
    bool writeTextInPlace(const FieldInfo &field, unsigned char *data, const QVariant &value);
    void writeBlob(const FieldInfo &field, unsigned char *data, const QVariant &value);
    QVariant readBlob(const FieldInfo &field, const unsigned char *data);

    Attachment &attachment_;
    Transaction &transaction_;
};

} // namespace fb
