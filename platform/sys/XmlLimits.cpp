#include "platform/sys/XmlLimits.h"
#include <QXmlStreamReader>

namespace sys {

bool xmlTooDeep(QXmlStreamReader &reader, int depth, int maxDepth)
{
    if (depth <= maxDepth)
        return false;
    reader.raiseError(QStringLiteral("вложенность элементов глубже %1 уровней").arg(maxDepth));
    return true;
}

QString xmlTooLarge(qint64 size, qint64 maxBytes)
{
    if (size <= maxBytes)
        return {};
    return QStringLiteral("файл больше %1 байт").arg(maxBytes);
}

}
