/*
 * Rewrites :NAME parameters to ? by walking the lexer's segments. Literals, quoted names and
 * comments are copied unchanged; only code is scanned. A statement whose first words define a PSQL
 * routine is returned untouched. For EXECUTE BLOCK, scanning stops at the first AS outside
 * parentheses, and the rest is copied as is.
 */
#include "platform/db/NamedParameters.h"
#include "platform/db/SqlLexer.h"

namespace fb {
namespace {

enum class BodyRule {
    None,
    AfterAs,
    Everywhere
};

BodyRule bodyRule(const QStringList &words)
{
    if (words.size() >= 2 && words[0] == u"EXECUTE" && words[1] == u"BLOCK")
        return BodyRule::AfterAs;
    static const QStringList definers{"CREATE", "ALTER", "RECREATE"};
    static const QStringList bodies{"PROCEDURE", "TRIGGER", "FUNCTION", "PACKAGE"};
    // Four leading words are asked for, so CREATE OR ALTER PROCEDURE is still recognised.
    if (!words.isEmpty() && definers.contains(words[0])) {
        for (const QString &word : words) {
            if (bodies.contains(word))
                return BodyRule::Everywhere;
        }
    }
    return BodyRule::None;
}

} // namespace

NamedParameters NamedParameters::parse(const QString &sql)
{
    NamedParameters result;
    const auto segments = SqlLexer::split(sql);
    const BodyRule rule = bodyRule(SqlLexer::leadingWords(sql, segments, 4));
    // Nothing is rewritten here: names and positions stay empty.
    if (rule == BodyRule::Everywhere) {
        result.sql = sql;
        return result;
    }
    result.sql.reserve(sql.size());
    int depth = 0;
    bool inBody = false;
    for (const SqlSegment &segment : segments) {
        if (segment.kind != SqlSegment::Code || inBody) {
            result.sql += QStringView(sql).mid(segment.begin, segment.end - segment.begin);
            continue;
        }
        qsizetype i = segment.begin;
        while (i < segment.end) {
            const QChar c = sql[i];
            if (inBody) {
                result.sql += QStringView(sql).mid(i, segment.end - i);
                break;
            }
            if (c == u'(' || c == u')') {
                // Parenthesis depth keeps an AS inside parentheses, as in CAST(x AS INTEGER), from
                // counting as the start of the body.
                depth += c == u'(' ? 1 : -1;
            } else if (c == u':' && i + 1 < segment.end && SqlLexer::isIdentifierStart(sql[i + 1])) {
                qsizetype j = i + 1;
                while (j < segment.end && SqlLexer::isIdentifierChar(sql[j]))
                    ++j;
                // For example, WHERE A = :id OR B = :ID yields WHERE A = ?, OR B = ?, names [ID]
                // and positions [0, 0].
                const QString name = sql.mid(i + 1, j - i - 1).toUpper();
                int index = int(result.names.indexOf(name));
                if (index < 0) {
                    index = int(result.names.size());
                    result.names << name;
                }
                result.positions.push_back(index);
                result.sql += u'?';
                i = j;
                continue;
            } else if (SqlLexer::isIdentifierStart(c) && (i == 0 || !SqlLexer::isIdentifierChar(sql[i - 1]))) {
                qsizetype j = i;
                while (j < segment.end && SqlLexer::isIdentifierChar(sql[j]))
                    ++j;
                if (rule == BodyRule::AfterAs && depth == 0 && QStringView(sql).mid(i, j - i).compare(u"AS", Qt::CaseInsensitive) == 0)
                    inBody = true;
                result.sql += QStringView(sql).mid(i, j - i);
                i = j;
                continue;
            }
            result.sql += c;
            ++i;
        }
    }
    return result;
}

} // namespace fb
