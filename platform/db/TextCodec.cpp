#include "platform/db/TextCodec.h"
#include "platform/db/Error.h"
#include "platform/sys/CodePage.h"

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

namespace {
// What the system's converter writes for a character the code page lacks.
constexpr char kLacking = '\x1a';

// Characters that show nothing (joiners, marks of direction, variation selectors, the
// byte order mark): the system's converter leaves them out where the page lacks them.
bool ignorable(char32_t c)
{
    return c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F)
           || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F)
           || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)
           || (c >= 0xE0000 && c <= 0xE0FFF);
}

// WIN1251 bytes of the text at `out` as the system's converter writes them.
char *writeWin1251(char *out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (!ignorable(c)) {
            if (pair)
                ++i;
            continue;
        }
        out = sys::toWindows1251(out, text.mid(from, i - from), kLacking);
        from = i + (pair ? 2 : 1);
        i = from - 1;
    }
    return sys::toWindows1251(out, text.mid(from), kLacking);
}
}

TextCodec::TextCodec(const QString &firebirdCharset)
    : charset_(firebirdCharset.trimmed().toUpper()), windows1251_(encodingName(charset_) == QLatin1String("windows-1251"))
{
    if (windows1251_)
        return;
    const QByteArray encoding = encodingName(charset_).toLatin1();
    encoder_ = QStringEncoder(encoding.constData());
    decoder_ = QStringDecoder(encoding.constData());
    if (!encoder_.isValid() || !decoder_.isValid())
        throw Error(QStringLiteral("Неизвестная кодировка базы данных: %1").arg(firebirdCharset));
}

QByteArray TextCodec::encode(QStringView text)
{
    if (!windows1251_)
        return encoder_.encode(text);
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bytes.truncate(writeWin1251(bytes.data(), text) - bytes.data());
    return bytes;
}

char *TextCodec::encodeInto(char *out, QStringView text) { return windows1251_ ? writeWin1251(out, text) : encoder_.appendToBuffer(out, text); }

QString TextCodec::decode(QByteArrayView bytes) { return windows1251_ ? sys::fromWindows1251(bytes) : decoder_.decode(bytes); }

} // namespace fb
