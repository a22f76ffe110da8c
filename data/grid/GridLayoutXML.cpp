/*
 * Converts a GridLayout to XML text and back. The root element carries the grid's name and its
 * grid-wide settings as attributes, and each column becomes a Column_<i> element. That element's
 * children hold the column's settings plus one element per button action name. Writer and reader
 * share the tag constants and write flags as 1 and 0; the reader falls back to the structs'
 * defaults for absent or non-numeric values. Button lists also move between a string list and the
 * comma form kept by the settings dialogs.
 */
#include "data/grid/GridLayoutXML.h"

#include "platform/sys/XmlLimits.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

namespace tag {
// The font and fontColor names serve both as root attributes and as column child elements.
const QString doubleHeight = QStringLiteral("ДвойнаяВысотаСтроки");
const QString columnCount = QStringLiteral("КоличествоКолонок");
const QString gridFontSize = QStringLiteral("РазмерШрифта");
const QString font = QStringLiteral("Шрифт");
const QString fontColor = QStringLiteral("Цвет_шрифта");
const QString evenRows = QStringLiteral("Цвет_четных_строк");
const QString oddRows = QStringLiteral("Цвет_нечетных_строк");
const QString columnPrefix = QStringLiteral("Column_");
const QString visible = QStringLiteral("Видимость_колонки");
const QString field = QStringLiteral("Наименование_поля");
const QString title = QStringLiteral("Заголовок");
const QString format = QStringLiteral("Формат");
const QString width = QStringLiteral("Ширина");
const QString readOnly = QStringLiteral("Только_для_чтения");
const QString columnFontSize = QStringLiteral("Размер_шрифта");
const QString bold = QStringLiteral("Жирный_шрифт");
const QString italic = QStringLiteral("Курсив_шрифт");
const QString checkBoxes = QStringLiteral("Чекбоксы_в_колонке");
const QString sum = QStringLiteral("Сумма_по_колонке");
const QString buttons = QStringLiteral("Доп_Кнопки");
}

// Action names become element names; one that cannot be an element name is
// left out rather than spoiling the whole stored layout.
bool isXmlName(const QString &name)
{
    // For example, "Save.As" passes, while "1st", "a:b" and "XmlExport" fail.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == '_'))
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == '_' || c == '-' || c == '.'))
            return false;
    }
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// Written as 1 or 0; readers treat only the exact text 1 as true.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

int toIntOr(const QString &text, int fallback)
{
    bool ok = false;
    // Surrounding spaces are allowed, so " 12 " gives 12. Empty, non-numeric or out-of-int-range
    // text gives the fallback.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

void readColumnChild(QXmlStreamReader &xml, GridColumnLayout &c)
{
    const QString name = xml.name().toString();
    // Button actions are stored as the names of empty child elements, read in document order. The
    // reader is left at the end of the buttons element.
    if (name == tag::buttons) {
        while (xml.readNextStartElement()) {
            c.buttons << xml.name().toString();
            xml.skipCurrentElement();
        }
        return;
    }
    // The layout's root, the column, then its fields.
    const QString text = sys::readFieldText(xml, 3);
    // Flags are true only for the exact text 1, and a child with an unknown name changes nothing.
    // The numeric fallbacks equal the GridColumnLayout defaults.
    if (name == tag::visible)
        c.visible = text == "1";
    else if (name == tag::field)
        c.fieldName = text;
    else if (name == tag::title)
        c.title = text;
    else if (name == tag::format)
        c.format = text;
    else if (name == tag::width)
        c.width = toIntOr(text, 40);
    else if (name == tag::readOnly)
        c.readOnly = text == "1";
    else if (name == tag::fontColor)
        c.fontColor = toIntOr(text, 0);
    else if (name == tag::font)
        c.fontName = text;
    else if (name == tag::columnFontSize)
        c.fontSize = toIntOr(text, 11);
    else if (name == tag::bold)
        c.bold = text == "1";
    else if (name == tag::italic)
        c.italic = text == "1";
    else if (name == tag::checkBoxes)
        c.checkBoxes = text == "1";
    else if (name == tag::sum)
        c.sum = text == "1";
}

}

QString grid::layoutToXml(const GridLayout &layout)
{
    QString body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.writeStartElement(layout.gridName);
    xml.writeAttribute(tag::doubleHeight, flag(layout.doubleHeight));
    xml.writeAttribute(tag::columnCount, QString::number(layout.columns.size()));
    xml.writeAttribute(tag::gridFontSize, QString::number(layout.fontSize));
    xml.writeAttribute(tag::font, layout.fontName);
    xml.writeAttribute(tag::fontColor, QString::number(layout.fontColor));
    xml.writeAttribute(tag::evenRows, QString::number(layout.evenRowColor));
    xml.writeAttribute(tag::oddRows, QString::number(layout.oddRowColor));
    for (int i = 0; i < layout.columns.size(); ++i) {
        const GridColumnLayout &c = layout.columns[i];
        // Columns are numbered from 0 in list order (Column_0, Column_1, …). The reader keeps
        // document order and does not use the number.
        xml.writeStartElement(tag::columnPrefix + QString::number(i));
        xml.writeTextElement(tag::visible, flag(c.visible));
        xml.writeTextElement(tag::field, c.fieldName);
        // The title is always written, with the field name standing in when there is none, so a
        // layout read back always has a title.
        xml.writeTextElement(tag::title, c.titleOrField());
        xml.writeTextElement(tag::format, c.format);
        xml.writeTextElement(tag::width, QString::number(c.width));
        xml.writeTextElement(tag::readOnly, flag(c.readOnly));
        xml.writeTextElement(tag::fontColor, QString::number(c.fontColor));
        xml.writeTextElement(tag::font, c.fontName);
        xml.writeTextElement(tag::columnFontSize, QString::number(c.fontSize));
        xml.writeTextElement(tag::bold, flag(c.bold));
        xml.writeTextElement(tag::italic, flag(c.italic));
        xml.writeTextElement(tag::checkBoxes, flag(c.checkBoxes));
        xml.writeTextElement(tag::sum, flag(c.sum));
        xml.writeStartElement(tag::buttons);
        for (const QString &b : c.buttons) {
            // Names that fail isXmlName are dropped here, so a layout with such a button reads
            // back without it.
            if (isXmlName(b))
                xml.writeEmptyElement(b);
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // No document start was written, so the declaration naming Windows-1251 is added by hand in
    // front of the body.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n") + body;
}

std::optional<GridLayout> grid::layoutFromXml(const QString &text)
{
    QXmlStreamReader xml(text);
    // Empty or badly formed text with no root element gives no layout.
    if (!xml.readNextStartElement())
        return std::nullopt;
    GridLayout layout;
    layout.gridName = xml.name().toString();
    const QXmlStreamAttributes a = xml.attributes();
    layout.doubleHeight = a.value(tag::doubleHeight) == QLatin1String("1");
    layout.fontSize = toIntOr(a.value(tag::gridFontSize).toString(), 10);
    const QString font = a.value(tag::font).toString();
    // An empty font attribute and an absent one both give Times New Roman; other absent attributes
    // take the GridLayout defaults.
    layout.fontName = font.isEmpty() ? QStringLiteral("Times New Roman") : font;
    layout.fontColor = toIntOr(a.value(tag::fontColor).toString(), 0);
    layout.evenRowColor = toIntOr(a.value(tag::evenRows).toString(), 13488336);
    layout.oddRowColor = toIntOr(a.value(tag::oddRows).toString(), 16777215);
    while (xml.readNextStartElement()) {
        // Only children whose names begin with Column_ are columns; any other child is skipped
        // whole, with its subtree.
        if (!xml.name().startsWith(tag::columnPrefix)) {
            xml.skipCurrentElement();
            continue;
        }
        GridColumnLayout column;
        // readColumnChild must leave the reader at the child's end element for this loop to move
        // on to the next sibling.
        while (xml.readNextStartElement())
            readColumnChild(xml, column);
        layout.columns << column;
    }
    // Read to the end so that a damaged tail counts as a damaged document.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return layout;
}

// For example, [a, b] gives ",a,b,", and an empty list gives an empty string.
QString grid::buttonNamesToCommaList(const QStringList &names) { return names.isEmpty() ? QString() : QStringLiteral(",") + names.join(',') + ','; }

QStringList grid::buttonNamesFromCommaList(const QString &list)
{
    QStringList names;
    const QStringList parts = list.split(',');
    // Starts at 1 because the first piece is whatever comes before the leading comma. ",a,b,"
    // splits into "", a, b, "" and yields a and b; "," or an empty string yields none.
    for (int i = 1; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            break;
        names << parts[i];
    }
    return names;
}
