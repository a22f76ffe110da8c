/*
 * Builds a page of text objects from code: margins and paper size are written as numbers on
 * m_page, each addText appends a text node whose attributes carry the box's fields, and textBoxes
 * reads the text nodes back into TextBox values in page order.
 */
#include "platform/report/RuntimePage.h"

namespace report {

void RuntimePage::setMargins(double left, double top)
{
    // Margins are stored as given, without the unit conversion applied to width and height.
    m_page.setNumber(QStringLiteral("LeftMargin"), left);
    m_page.setNumber(QStringLiteral("TopMargin"), top);
}

// Report units become millimetres through kUnitsPerMm before being stored as paper width.
void RuntimePage::setWidth(double units) { m_page.setNumber(QStringLiteral("PaperWidth"), units / kUnitsPerMm); }

void RuntimePage::setHeight(double units) { m_page.setNumber(QStringLiteral("PaperHeight"), units / kUnitsPerMm); }

void RuntimePage::addText(const TextBox &box)
{
    Node memo(className(ObjectKind::Text));
    // The name counts every child of the page, not only text objects: the first object added to an
    // empty page is Memo1.
    memo.setAttr(QStringLiteral("Name"), QStringLiteral("Memo%1").arg(m_page.children().size() + 1));
    memo.setNumber(QStringLiteral("Left"), box.left);
    memo.setNumber(QStringLiteral("Top"), box.top);
    memo.setNumber(QStringLiteral("Width"), box.width);
    memo.setNumber(QStringLiteral("Height"), box.height);
    memo.setAttr(QStringLiteral("Font.Name"), box.fontName);
    memo.setNumber(QStringLiteral("Font.Size"), box.fontSize);
    // Only bold is written, as style 1; italic and underline are not set.
    memo.setAttr(QStringLiteral("Font.Style"), box.bold ? QStringLiteral("1") : QStringLiteral("0"));
    memo.setAttr(QStringLiteral("HAlign"), nameOf(box.hAlign));
    memo.setAttr(QStringLiteral("VAlign"), nameOf(box.vAlign));
    memo.setNumber(QStringLiteral("Rotation"), box.rotation);
    // Printed as given: a receipt line is never read as an expression.
    memo.setAttr(QStringLiteral("AllowExpressions"), QStringLiteral("False"));
    memo.setAttr(QStringLiteral("Text"), box.text);
    m_page.append(std::move(memo));
}

std::vector<TextBox> RuntimePage::textBoxes() const
{
    std::vector<TextBox> out;
    for (const auto &c : m_page.children()) {
        // Children that are not text objects are skipped.
        if (objectKind(c) != ObjectKind::Text)
            continue;
        TextBox b;
        b.text = c.attr(QStringLiteral("Text"));
        b.left = c.number(QStringLiteral("Left"));
        b.top = c.number(QStringLiteral("Top"));
        b.width = c.number(QStringLiteral("Width"));
        b.height = c.number(QStringLiteral("Height"));
        b.fontSize = c.number(QStringLiteral("Font.Size"));
        // Only bit 1 of Font.Style counts as bold, so a stored style of 3 also reads back as bold.
        b.bold = c.integer(QStringLiteral("Font.Style")) & 1;
        b.rotation = c.integer(QStringLiteral("Rotation"));
        b.hAlign = hAlignFromName(c.attr(QStringLiteral("HAlign")));
        b.vAlign = vAlignFromName(c.attr(QStringLiteral("VAlign")));
        b.fontName = c.attr(QStringLiteral("Font.Name"));
        out.push_back(b);
    }
    return out;
}

} // namespace report
