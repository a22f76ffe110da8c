#pragma once
#include "platform/report/Template.h"

namespace report {

// A text box placed straight on a page built at run time; positions and
// sizes in report units, the font size in points.
struct TextBox
{
    QString text;
    double left = 0, top = 0, width = 0, height = 0;
    double fontSize = Template::defaultFontSize();
    bool bold = false;
    int rotation = 0;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    QString fontName = Template::defaultFontName();
};

// Builds a page in code (the receipt of the Windows printer driver).
class RuntimePage
{
public:
    explicit RuntimePage(Node &page) : m_page(page) {}
    void setMargins(double left, double top);
    // Page width and height given in report units.
    void setWidth(double units);
    void setHeight(double units);
    void addText(const TextBox &box);
    // The text boxes as added (read back from the page).
    std::vector<TextBox> textBoxes() const;

private:
    Node &m_page;
};

} // namespace report
