/*
 * Stores each journaled access in order and renders it as text, lists the called methods, or finds
 * the latest value written to a property.
 */
#include "platform/automation/emulators/Journal.h"

namespace automation::emulators {

static QString valueText(const QVariant &v)
{
    // Bools read as True or False and doubles get two decimals, so a written Summ of 150.0 reads
    // "W Summ=150.00".
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

QString JournalEntry::text() const
{
    switch (kind) {
    case Write: return QStringLiteral("W %1=%2").arg(member, valueText(value));
    case Read: return QStringLiteral("R %1=%2").arg(member, valueText(value));
    case Call: break;
    }
    return QStringLiteral("C %1=%2").arg(member).arg(code);
}

QStringList Journal::lines() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out << e.text();
    return out;
}

QStringList Journal::calls() const
{
    QStringList out;
    for (const auto &e : m_entries)
        if (e.kind == JournalEntry::Call)
            out << e.member;
    return out;
}

QVariant Journal::lastWrite(const QString &member) const
{
    // Searches from the newest entry and ignores case, so the latest write under any casing wins;
    // with none, an invalid QVariant is returned.
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it)
        if (it->kind == JournalEntry::Write && it->member.compare(member, Qt::CaseInsensitive) == 0)
            return it->value;
    return {};
}

}
