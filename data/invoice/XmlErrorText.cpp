/*
 * Turns a QXmlStreamReader error into Russian text. The reader's English message is matched
 * against anchored patterns built from kTranslations, in which %1 and %2 become captures. The
 * captured text is filled into the Russian wording. A message that already contains Cyrillic is
 * kept as it is, and an unknown one becomes a generic message about broken XML markup. The line
 * number is appended unless the matching entry says the reader's line is not where the fault is.
 */
#include "data/invoice/XmlErrorText.h"
#include "platform/sys/XmlLimits.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <optional>

namespace invoice {
namespace {

struct Translation
{
    // The pattern is anchored, so the whole message must match, apart from the placeholders.
    const char *english; // the parser's text, %1 and %2 for its arguments
    const char *russian;
    bool atLine = true; // false where the parser's line is not where the fault is
};

// Entries are tried in order and the first match wins.
constexpr Translation kTranslations[] = {
    {"Premature end of document.", "неожиданный конец документа"},
    {"Extra content at end of document.", "лишние данные в конце документа"},
    {"Opening and ending tag mismatch.", "открывающий тег не совпадает с закрывающим"},
    {"Start tag expected.", "требуется открывающий тег"},
    {"Expected character data.", "требуются символьные данные"},
    {"Expected %1, but got '%2'.", "ожидалось %1, а встретилось «%2»"},
    {"Unexpected '%1'.", "неожиданное «%1»"},
    {"Invalid document.", "некорректный документ"},
    {"Invalid XML character.", "некорректный символ XML"},
    {"Invalid XML name.", "некорректное имя XML"},
    {"Invalid character reference.", "некорректная ссылка на символ"},
    {"Invalid entity value.", "некорректное значение сущности"},
    {"Invalid processing instruction name.", "некорректное имя инструкции обработки"},
    {"Attribute '%1' redefined.", "атрибут «%1» указан повторно"},
    {"Entity '%1' not declared.", "сущность «%1» не объявлена"},
    {"Reference to unparsed entity '%1'.", "ссылка на неразбираемую сущность «%1»"},
    {"Reference to external entity '%1' in attribute value.", "ссылка на внешнюю сущность «%1» в значении атрибута"},
    {"Self-referencing entity detected.", "сущность ссылается сама на себя"},
    {"Entity expands to more characters than the entity expansion limit.", "сущность раскрывается в слишком длинный текст"},
    {"NDATA in parameter entity declaration.", "NDATA в объявлении параметрической сущности"},
    {"Sequence ']]>' not allowed in content.", "последовательность «]]>» недопустима в тексте"},
    {"Namespace prefix '%1' not declared", "префикс пространства имен «%1» не объявлен"},
    {"Illegal namespace declaration.", "недопустимое объявление пространства имен"},
    {"Unexpected character '%1' in public id literal.", "недопустимый символ «%1» в публичном идентификаторе"},
    {"XML declaration not at start of document.", "объявление XML находится не в начале документа"},
    {"Invalid XML version string.", "некорректная строка версии XML"},
    {"Unsupported XML version.", "неподдерживаемая версия XML"},
    {"Invalid attribute in XML declaration.", "некорректный атрибут в объявлении XML"},
    {"The standalone pseudo attribute must appear after the encoding.", "атрибут standalone в объявлении XML должен стоять после encoding"},
    {"Standalone accepts only yes or no.", "атрибут standalone допускает только yes или no"},
    {"%1 is an invalid encoding name.", "«%1» не является именем кодировки"},
    {"Encoding %1 is unsupported", "кодировка %1 не поддерживается"},
    // Found while a whole chunk is decoded, before its lines are counted.
    {"Encountered incorrectly encoded content.", "текст не соответствует кодировке файла", false},
};

QRegularExpression patternOf(const char *english)
{
    // Escaping makes every other character literal; the escaped "%1" and "%2" are then replaced by
    // greedy captures, so "Attribute 'id' redefined." captures "id".
    QString pattern = QRegularExpression::escape(QString::fromLatin1(english));
    for (const QString &arg : {QStringLiteral("\\%1"), QStringLiteral("\\%2")})
        pattern.replace(arg, QStringLiteral("(.*)"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// The Russian text and whether the line counts; nothing for a text not in the table.
std::optional<std::pair<QString, bool>> translated(const QString &english)
{
    // The patterns are built once, on first use, and their indices line up with kTranslations.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> result;
        for (const Translation &t : kTranslations)
            result.append(patternOf(t.english));
        return result;
    }();
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const QRegularExpressionMatch match = patterns[i].match(english);
        if (!match.hasMatch())
            continue;
        QString text = QString::fromUtf8(kTranslations[i].russian);
        // QString::arg fills the lowest remaining placeholder, so captures go to %1 then %2 in
        // order; "'a' or 'b'" inside a capture becomes "'a' или 'b'".
        for (int arg = 1; arg <= match.lastCapturedIndex(); ++arg)
            text = text.arg(match.captured(arg).replace(QStringLiteral(" or "), QStringLiteral(" или ")));
        return std::pair(text, kTranslations[i].atLine);
    }
    return std::nullopt;
}

bool hasCyrillic(const QString &text)
{
    // A single Cyrillic character is enough to treat the message as already translated.
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

}

QString xmlErrorText(const QXmlStreamReader &reader)
{
    const QString original = sys::visibleCharacters(reader.errorString());
    // Qt's own Russian translation, when it is loaded, is used as it stands.
    const auto [text, atLine] =
        hasCyrillic(original) ? std::pair(original, true) : translated(original).value_or(std::pair(QStringLiteral("нарушена разметка XML"), true));
    const QString named = sys::controlCharacterNamed(text);
    return atLine ? named + QStringLiteral(" (строка %1)").arg(reader.lineNumber()) : named;
}

}
