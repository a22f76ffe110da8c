#include "platform/db/TextCodec.h"
#include "platform/db/Error.h"

namespace fb {

QString TextCodec::encodingName(const QString &firebirdCharset)
{
    const QString name = firebirdCharset.trimmed().toUpper();
    if (name.startsWith(QLatin1String("WIN")))
        return QStringLiteral("windows-") + name.mid(3);
    if (name == QLatin1String("UTF8") || name == QLatin1String("UNICODE_FSS"))
        return QStringLiteral("UTF-8");
    if (name.startsWith(QLatin1String("DOS")))
        return QStringLiteral("IBM") + name.mid(3);
    if (name == QLatin1String("KOI8R"))
        return QStringLiteral("KOI8-R");
    if (name == QLatin1String("KOI8U"))
        return QStringLiteral("KOI8-U");
    if (name.startsWith(QLatin1String("ISO8859_")))
        return QStringLiteral("ISO-8859-") + name.mid(8);
    // NONE, OCTETS, ASCII: bytes as they are
    return QStringLiteral("ISO-8859-1");
}

TextCodec::TextCodec(const QString &firebirdCharset)
    : charset_(firebirdCharset.trimmed().toUpper()), encoder_(encodingName(charset_).toLatin1().constData()),
      decoder_(encodingName(charset_).toLatin1().constData())
{
    if (!encoder_.isValid() || !decoder_.isValid())
        throw Error(QStringLiteral("Неизвестная кодировка базы данных: %1").arg(firebirdCharset));
}

QByteArray TextCodec::encode(QStringView text) { return encoder_.encode(text); }

char *TextCodec::encodeInto(char *out, QStringView text) { return encoder_.appendToBuffer(out, text); }

QString TextCodec::decode(QByteArrayView bytes) { return decoder_.decode(bytes); }

} // namespace fb
