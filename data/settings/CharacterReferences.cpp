/*
 * Converts text between plain characters and XML character references for the characters
 * Windows-1251 lacks, using a round trip through that code page as the test.
 */
#include "data/settings/CharacterReferences.h"
#include "platform/sys/CodePage.h"
#include <QRegularExpression>

bool settingsxml::isWindows1251Character(char32_t c)
{
    if (c < 0x80)
        return true;
    const QString one = QString::fromUcs4(&c, 1);
    // A character the code page lacks does not come back unchanged from the round trip.
    return sys::fromWindows1251(sys::toWindows1251(one)) == one;
}

QString settingsxml::withCharacterReferences(const QString &text)
{
    QString out;
    for (char32_t c : text.toUcs4()) {
        if (settingsxml::isWindows1251Character(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
    }
    return out;
}

QString settingsxml::resolveCharacterReferences(const QString &text)
{
    if (!text.contains(QLatin1String("&#")))
        return text;
    static const QRegularExpression reference(QStringLiteral("&#([0-9]{1,7});"));
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const uint code = match.captured(1).toUInt();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        const char32_t c = code;
        // Only references that withCharacterReferences itself would write are turned back: a valid
        // non-surrogate code point outside the code page, so "&#65;" stays as written.
        if (code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && !settingsxml::isWindows1251Character(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += match.captured();
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}
