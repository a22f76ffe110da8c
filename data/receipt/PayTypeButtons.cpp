/*
 * Turns the settings' four payment-type names, the user's two payment rights and the "NAME=ID"
 * lines into the payment band: which buttons show, their captions and ids, the panel's width, and
 * a menu of the remaining types. parseLines reads the lines the same way for both payTypeId and
 * buildPayTypeBand.
 */
#include "data/receipt/PayTypeButtons.h"
#include <algorithm>

namespace {

struct NamedId
{
    QString name;
    int id = 0;
};

QList<NamedId> parseLines(const QStringList &payTypeIds)
{
    QList<NamedId> list;
    for (const QString &line : payTypeIds) {
        // The last '=' splits the line, so "A=B=3" gives the name "A=B" and the id 3; a line
        // without '=' is skipped, and an id that is not a number reads as 0.
        const int eq = line.lastIndexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        list.append({line.left(eq), line.mid(eq + 1).trimmed().toInt()});
    }
    return list;
}

} // namespace

int receipt::payTypeId(const QStringList &payTypeIds, const QString &name)
{
    // With a name listed twice, the first line wins.
    for (const NamedId &entry : parseLines(payTypeIds))
        if (entry.name == name)
            return entry.id;
    return 0;
}

PayTypeBand receipt::buildPayTypeBand(const std::array<QString, 4> &names, bool withKKMPay, bool withoutKKMPay, const QStringList &payTypeIds)
{
    PayTypeBand band;
    band.noKKMVisible = withoutKKMPay;
    if (band.noKKMVisible)
        band.panelWidth += kNoKKMButtonWidth;
    for (std::size_t i = 0; i < names.size(); ++i) {
        PayTypeButtonSpec &button = band.buttons[i];
        // A hidden button still gets its caption, but its tag stays unset.
        button.visible = !names[i].isEmpty() && withKKMPay;
        button.caption = names[i];
        if (button.visible) {
            button.tag = receipt::payTypeId(payTypeIds, names[i]);
            band.panelWidth += kTypeButtonWidth;
        }
    }
    QList<NamedId> all = parseLines(payTypeIds);
    // The stable sort keeps the file order among equal ids.
    std::stable_sort(all.begin(), all.end(), [](const NamedId &a, const NamedId &b) { return a.id < b.id; });
    for (const NamedId &entry : all) {
        // A name in any of the four slots stays off the menu even when its button is hidden for
        // lack of the WITH_KKM_PAY right.
        if (entry.name.isEmpty() || std::find(names.begin(), names.end(), entry.name) != names.end())
            continue;
        band.menu.append({entry.name, entry.id});
    }
    return band;
}
