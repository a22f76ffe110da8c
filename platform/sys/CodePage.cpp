#include "platform/sys/CodePage.h"
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace sys {

namespace {
constexpr const char cp866[] = "IBM866";

// Windows-1251 by table: the settings file is read at every start, before anything
// else needs the system's converters. Below 0x80 it is ASCII; 0xC0..0xFF are А..я.
constexpr std::array<char16_t, 64> kWindows1251From80 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr char16_t windows1251Char(uchar byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return char16_t(u'А' + (byte - 0xC0));
    return kWindows1251From80[byte - 0x80];
}

struct CharByte
{
    char16_t c;
    uchar byte;
};

// 0x80..0xFF by character, for the search of encoding.
constexpr std::array<CharByte, 128> byCharacter()
{
    std::array<CharByte, 128> bytes{};
    for (int i = 0; i < 128; ++i)
        bytes[std::size_t(i)] = {windows1251Char(uchar(0x80 + i)), uchar(0x80 + i)};
    std::sort(bytes.begin(), bytes.end(), [](const CharByte &a, const CharByte &b) { return a.c < b.c; });
    return bytes;
}
constexpr std::array<CharByte, 128> kWindows1251Bytes = byCharacter();

// The byte of a character, -1 when the page lacks it.
int windows1251Byte(char16_t c)
{
    if (c < 0x80)
        return c;
    const auto *found =
        std::lower_bound(kWindows1251Bytes.begin(), kWindows1251Bytes.end(), c, [](const CharByte &entry, char16_t key) { return entry.c < key; });
    return found != kWindows1251Bytes.end() && found->c == c ? found->byte : -1;
}

// Characters that show nothing (joiners, marks of direction, variation selectors, the
// byte order mark): the system's converter leaves them out of its output.
bool unshown(char32_t c)
{
    return c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F)
           || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F)
           || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)
           || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Writes the bytes of the text at `out` and answers their end; a character the page
// lacks (a surrogate pair is one) is written as `lacking`, or left out when it shows
// nothing and `skipUnshown` says so, or ends the writing with nullptr when `lacking` is 0.
char *writeWindows1251(char *out, QStringView text, char lacking, bool skipUnshown = false)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = windows1251Byte(text[i].unicode());
        if (byte >= 0) {
            *out++ = char(byte);
            continue;
        }
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (pair)
            ++i;
        if (skipUnshown && unshown(c))
            continue;
        if (!lacking)
            return nullptr;
        *out++ = lacking;
    }
    return out;
}

std::optional<QByteArray> windows1251Bytes(QStringView text, char lacking)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *end = writeWindows1251(bytes.data(), text, lacking);
    if (!end)
        return std::nullopt;
    bytes.truncate(end - bytes.data());
    return bytes;
}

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

QByteArray toWindows1251(const QString &text) { return *windows1251Bytes(text, '?'); }
std::optional<QByteArray> toWindows1251IfComplete(QStringView text) { return windows1251Bytes(text, 0); }
char *toWindows1251(char *out, QStringView text, char lacking) { return writeWindows1251(out, text, lacking, true); }

QString fromWindows1251(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(windows1251Char(uchar(byte)));
    return text;
}

QByteArray toCp866(const QString &text) { return encode(cp866, text); }
QString fromCp866(const QByteArray &bytes) { return decode(cp866, bytes); }

}
