#pragma once
#include "platform/report/Node.h"
#include <QByteArray>
#include <QString>

namespace report {

// The XML form of .fr3 templates: a tree of elements named after their
// object classes, properties as attributes.
class Fr3Format
{
public:
    // Largest template read; larger files are refused.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    // Parses XML; on malformed input, a nesting deeper than sys::kXmlMaxDepth
    // or more than kMaxBytes returns false and sets error.
    static bool read(const QByteArray &xml, Node &root, QString &error);
    static QByteArray write(const Node &root);
};

} // namespace report
