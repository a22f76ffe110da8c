#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// One grid's stored layout (GridLayoutXML): grid-wide settings in the root
// attributes, one element per column. The member defaults are the values a
// reader takes for what a layout leaves out.
struct GridColumnLayout
{
    bool visible = true;
    QString fieldName;
    std::optional<QString> title; // absent: the field name
    QString format;
    int width = 40;
    bool readOnly = true;
    int fontColor = 0;
    QString fontName = QStringLiteral("Times New Roman");
    int fontSize = 11;
    bool bold = true;
    bool italic = true;
    bool checkBoxes = true;
    bool sum = true;
    QStringList buttons; // action names, in button order

    QString titleOrField() const { return title.value_or(fieldName); }
    bool operator==(const GridColumnLayout &) const = default;
};

struct GridLayout
{
    QString gridName; // the root element's name
    bool doubleHeight = false;
    int fontSize = 10;
    QString fontName = QStringLiteral("Times New Roman");
    int fontColor = 0;
    int evenRowColor = 13488336;
    int oddRowColor = 16777215;
    QList<GridColumnLayout> columns;

    bool operator==(const GridLayout &) const = default;
};

namespace grid {

// The layout as GridLayoutXML text (declared as Windows-1251, as stored).
QString layoutToXml(const GridLayout &layout);
// Reads a layout; empty when the text is not a well-formed document with a
// root element, so a damaged stored layout counts as none.
std::optional<GridLayout> layoutFromXml(const QString &text);

// The text form the settings dialogs keep for a column's buttons:
// ",name1,name2," (empty for none). Reading stops at the first empty name,
// so "," reads as none.
QString buttonNamesToCommaList(const QStringList &names);
QStringList buttonNamesFromCommaList(const QString &list);

}
