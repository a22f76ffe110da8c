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
    // Parses XML; on malformed input returns false and sets error.
    static bool read(const QByteArray &xml, Node &root, QString &error);
    static QByteArray write(const Node &root);
};

} // namespace report
