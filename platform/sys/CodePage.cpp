#include "CodePage.h"
#include <QStringDecoder>
#include <QStringEncoder>

namespace sys {

namespace {
constexpr const char windows1251[] = "windows-1251";
constexpr const char cp866[] = "IBM866";

QByteArray encode(const char *codec, const QString &text)
{
    QStringEncoder encoder(codec);
    return encoder(text);
}

QString decode(const char *codec, const QByteArray &bytes)
{
    QStringDecoder decoder(codec);
    return decoder(bytes);
}
}

QByteArray toWindows1251(const QString &text) { return encode(windows1251, text); }
QString fromWindows1251(const QByteArray &bytes) { return decode(windows1251, bytes); }
QByteArray toCp866(const QString &text) { return encode(cp866, text); }
QString fromCp866(const QByteArray &bytes) { return decode(cp866, bytes); }

}
