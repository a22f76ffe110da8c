/*
 * Checks invoice data before it is stored: a field's text is refused when it holds a character
 * that Windows-1251 cannot encode, and a line is refused when its quantity is below zero. The
 * allowed upper-half characters are found once, by decoding each byte from 0x80 to 0xFF, and kept
 * for the life of the process.
 */
#include "data/invoice/FieldChecks.h"
#include "data/invoice/FieldValues.h"
#include "data/invoice/InvoiceDocument.h"

#include <QSet>
#include <QStringDecoder>

namespace invoice {
namespace {

// The characters of the upper half of Windows-1251 that are not Cyrillic letters А-я.
const QSet<char16_t> &upperHalf()
{
    // Built on first use; a byte that decodes to nothing, or to the replacement character, adds
    // nothing to the set.
    static const QSet<char16_t> characters = [] {
        QSet<char16_t> set;
        QStringDecoder decoder("windows-1251");
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char one = char(byte);
            const QString decoded = decoder.decode(QByteArrayView(&one, 1));
            if (decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter)
                set.insert(decoded[0].unicode());
        }
        return set;
    }();
    return characters;
}

// ASCII and the 64 letters U+0410 to U+044F are tested directly, and other characters in the basic
// plane are looked up. A character above U+FFFF never passes.
bool isWindows1251(char32_t c) { return c < 0x80 || (c >= 0x410 && c <= 0x44F) || (c <= 0xFFFF && upperHalf().contains(char16_t(c))); }

}

std::optional<char32_t> characterOutsideWindows1251(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80)
            continue;
        // A surrogate pair is joined into one code point, so the refusal names the whole
        // character, such as U+1F600, and not its high half. A lone surrogate is tested as it
        // stands and fails.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!isWindows1251(c))
            return c;
    }
    return std::nullopt;
}

QString fieldTextRefusal(QStringView text)
{
    const auto outside = characterOutsideWindows1251(text);
    if (!outside)
        return {};
    // The code is upper-case hex padded to four digits: 0xE9 shows as "00E9".
    const QString code = QString::number(uint(*outside), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("знак «%1» (U+%2) не входит в кодировку Windows-1251 и не может быть сохранён").arg(QString::fromUcs4(&*outside, 1), code);
}

QString lineRefusal(const FieldSet &line)
{
    // A line without QNT counts as quantity "0" and passes.
    const QString qnt = line.text(QLatin1StringView("QNT"), QStringLiteral("0"));
    if (numberOf(qnt) < 0)
        return QStringLiteral("количество QNT «%1» меньше нуля").arg(qnt.trimmed());
    return {};
}

}
