#include "platform/sys/CodePage.h"
#include <QStringDecoder>
#include <QStringEncoder>

namespace sys {

namespace {
constexpr const char windows1251[] = "windows-1251";
constexpr const char cp866[] = "IBM866";

std::optional<QByteArray> encodeComplete(const char *codec, QStringView text)
{
    QStringEncoder encoder(codec);
    QByteArray bytes = encoder(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

// A character the code page lacks becomes "?", as the Windows conversions do.
QByteArray encode(const char *codec, const QString &text)
{
    if (auto complete = encodeComplete(codec, text))
        return *std::move(complete);
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder single(codec);
        const QByteArray one = single(QStringView(text).mid(i, length));
        bytes += single.hasError() ? QByteArray("?") : one;
        i += length - 1;
    }
    return bytes;
}

QString decode(const char *codec, const QByteArray &bytes)
{
    QStringDecoder decoder(codec);
    return decoder(bytes);
}
}

QByteArray toWindows1251(const QString &text) { return encode(windows1251, text); }
std::optional<QByteArray> toWindows1251IfComplete(QStringView text) { return encodeComplete(windows1251, text); }
QString fromWindows1251(const QByteArray &bytes) { return decode(windows1251, bytes); }
QByteArray toCp866(const QString &text) { return encode(cp866, text); }
QString fromCp866(const QByteArray &bytes) { return decode(cp866, bytes); }

}
