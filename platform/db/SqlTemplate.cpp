/*
 * Builds the final SQL from a text with @...@ markers: expand() walks the lexer's segments, copies
 * non-code ones unchanged and replaces each pair of @ in code with condition text or a macro.
 * Names of macros and conditions are stored upper-case, so each lookup ignores case; conditions
 * keep their insertion order, which is their order in the output.
 */
#include "platform/db/SqlTemplate.h"
#include "platform/db/Error.h"
#include "platform/db/SqlLexer.h"

namespace fb {

void SqlTemplate::setMacro(const QString &name, const QString &sql) { macros_.insert(name.toUpper(), sql); }

void SqlTemplate::addCondition(const QString &name, const QString &sql, bool enabled)
{
    const int index = indexOfCondition(name);
    // Redefining a condition replaces it in place, keeping its position.
    if (index >= 0)
        conditions_[size_t(index)] = {name.toUpper(), sql, enabled};
    else
        conditions_.push_back({name.toUpper(), sql, enabled});
}

int SqlTemplate::indexOfCondition(const QString &name) const
{
    const QString key = name.toUpper();
    for (size_t i = 0; i < conditions_.size(); ++i) {
        if (conditions_[i].name == key)
            return int(i);
    }
    return -1;
}

void SqlTemplate::setConditionEnabled(const QString &name, bool enabled)
{
    const int index = indexOfCondition(name);
    if (index < 0)
        throw Error(QStringLiteral("Условие %1 не задано").arg(name));
    conditions_[size_t(index)].enabled = enabled;
}

bool SqlTemplate::isConditionEnabled(const QString &name) const
{
    const int index = indexOfCondition(name);
    return index >= 0 && conditions_[size_t(index)].enabled;
}

void SqlTemplate::disableConditions()
{
    for (Condition &condition : conditions_)
        condition.enabled = false;
}

QString SqlTemplate::conditionText(const QString &keyword) const
{
    QStringList parts;
    for (const Condition &condition : conditions_) {
        if (condition.enabled)
            parts << u'(' + condition.sql + u')';
    }
    return parts.isEmpty() ? QString() : keyword + u' ' + parts.join(QLatin1String(" and "));
}

QString SqlTemplate::expand() const
{
    QString result;
    result.reserve(text_.size());
    for (const SqlSegment &segment : SqlLexer::split(text_)) {
        const QStringView piece = QStringView(text_).mid(segment.begin, segment.end - segment.begin);
        if (segment.kind != SqlSegment::Code) {
            result += piece;
            continue;
        }
        qsizetype i = 0;
        while (i < piece.size()) {
            const qsizetype open = piece.indexOf(u'@', i);
            const qsizetype close = open < 0 ? -1 : piece.indexOf(u'@', open + 1);
            // An @ without a partner in the same code segment is copied as text; markers never
            // pair across a literal or comment.
            if (close < 0) {
                result += piece.mid(i);
                break;
            }
            result += piece.mid(i, open - i);
            const QString name = piece.mid(open + 1, close - open - 1).toString().toUpper();
            // WHERE and AND are recognised in any case and win over a macro of the same name.
            if (name == u"WHERE" || name == u"AND")
                result += conditionText(name.toLower());
            else if (macros_.contains(name))
                result += macros_.value(name);
            else
                throw Error(QStringLiteral("Макрос %1 не задан в запросе: %2").arg(name, text_));
            i = close + 1;
        }
    }
    return result;
}

} // namespace fb
