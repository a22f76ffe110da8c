/*
 * Converts text between QString and the bytes of a Firebird character set. encodingName maps the
 * charset name to an encoding name Qt knows, and the constructor picks either the sys windows-1251
 * routines or a Qt encoder and decoder pair, which encode, encodeInto and decode then use.
 */
#include "platform/db/TextCodec.h"
#include "platform/db/Error.h"
#include "platform/sys/CodePage.h"

namespace fb {

QString TextCodec::encodingName(const QString &firebirdCharset)
{
    const QString name = firebirdCharset.trimmed().toUpper();
    // For example WIN1251 gives windows-1251, DOS866 gives IBM866 and ISO8859_5 gives ISO-8859-5.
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

namespace {
// What the system's converter writes for a character the code page lacks.
constexpr char kLacking = '\x1a';
}

TextCodec::TextCodec(const QString &firebirdCharset) : charset_(firebirdCharset.trimmed().toUpper())
{
    const QByteArray encoding = encodingName(charset_).toLatin1();
    windows1251_ = encoding == "windows-1251";
    // windows-1251 never builds the Qt encoder or decoder, so it cannot fail here.
    if (windows1251_)
        return;
    encoder_ = QStringEncoder(encoding.constData());
    decoder_ = QStringDecoder(encoding.constData());
    // A name Qt does not know throws at construction rather than at the first conversion.
    if (!encoder_.isValid() || !decoder_.isValid())
        throw Error(QStringLiteral("Неизвестная кодировка базы данных: %1").arg(firebirdCharset));
}

QByteArray TextCodec::encode(QStringView text)
{
    if (!windows1251_)
        return encoder_.encode(text);
    QByteArray bytes(maxEncodedSize(text.size()), Qt::Uninitialized);
    // The buffer is sized by maxEncodedSize for the text's length, then cut back to the end
    // pointer encodeInto returns.
    bytes.truncate(encodeInto(bytes.data(), text) - bytes.data());
    return bytes;
}

char *TextCodec::encodeInto(char *out, QStringView text) { return windows1251_ ? sys::toWindows1251(out, text, kLacking) : encoder_.appendToBuffer(out, text); }

QString TextCodec::decode(QByteArrayView bytes) { return windows1251_ ? sys::fromWindows1251(bytes) : decoder_.decode(bytes); }

} // namespace fb
