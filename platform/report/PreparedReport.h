#pragma once
#include "platform/report/Template.h"
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <vector>

namespace report {

// One drawn thing of a prepared page; positions in millimetres from the
// paper's top-left corner.
struct PreparedItem
{
    enum class Kind {
        Text,
        Line,
        Shape,
        Picture,
        Barcode
    } kind = Kind::Text;
    QRectF rect;
    QString text;   // shown text; the encoded data of a barcode
    QVariant value; // the value when the text is one expression (typed exports)
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10; // points
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    QColor fill; // invalid: none
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    int rotation = 0; // degrees, counter-clockwise
    bool wordWrap = true;
    int frameLines = 0;    // 1 left, 2 right, 4 top, 8 bottom
    double frameWidth = 1; // report units
    QColor frameColor = Qt::black;
    bool ellipse = false; // shapes
    QImage image;         // pictures
    QString barcodeType;  // "EAN13" or "Code128"
    bool showText = true;
};

struct PreparedPage
{
    QSizeF paperMm{210, 297};
    std::vector<PreparedItem> items;
};

struct PreparedReport
{
    std::vector<PreparedPage> pages;
    bool isEmpty() const { return pages.empty(); }
};

} // namespace report
