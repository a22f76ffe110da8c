#pragma once
#include <QString>
#include <QVariant>

namespace report {

class Node;

// The display format of a text object (DisplayFormat.Kind, .FormatStr,
// .DecimalSeparator): Delphi-style number formats (%2.2f, %2.2n with
// grouping, %d, %g) and date formats (dd.mm.yyyy hh:nn).
class ValueFormat
{
public:
    enum class Kind {
        Text,
        Numeric,
        DateTime
    };
    ValueFormat() = default;
    explicit ValueFormat(const Node &object);

    QString apply(const QVariant &value) const;
    // Plain rendering: numbers with the workstation's decimal separator and
    // no grouping, dates in the short date format.
    static QString plain(const QVariant &value);
    static QString qtDateFormat(const QString &delphiFormat);

private:
    QString number(double v) const;
    Kind m_kind = Kind::Text;
    QString m_format;
    QString m_decimalSeparator;
};

} // namespace report
