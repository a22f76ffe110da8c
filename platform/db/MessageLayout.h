#pragma once
#include <QString>
#include <firebird/Interface.h>
#include <vector>

namespace fb {

class Status;
class TextCodec;

// One column or parameter of an engine message, as its metadata describes it.
struct FieldInfo
{
    QString name;      // alias of an output column; parameter name for inputs
    QString relation;  // table of an output column, when it is one
    unsigned type = 0; // SQL_LONG, SQL_VARYING ... (nullable bit cleared)
    int subType = 0;
    int scale = 0; // engine scale: -2 for NUMERIC(15,2)
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// Fields and buffer size of a message.
struct MessageLayout
{
    std::vector<FieldInfo> fields;
    unsigned length = 0;

    static MessageLayout describe(Firebird::IMessageMetadata *metadata, Status &status, TextCodec &codec);
};

} // namespace fb
