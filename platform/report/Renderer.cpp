/*
 * Draws prepared items onto a QPainter by scaling each item's millimetre rectangle by dotsPerMm
 * and choosing a drawing by kind: text and barcodes inside a possibly rotated box, lines and
 * shapes with the frame pen, pictures stretched into their rectangle. Font sizes go from points to
 * device pixels and frame widths from report units through kUnitsPerMm, so the same page draws at
 * matching sizes on a printer, a PDF or an image. pageImage makes a white image of the paper size
 * at a given dpi and draws the page into it.
 */
#include "platform/report/Renderer.h"
#include "platform/report/Barcode.h"
#include "platform/report/Node.h"
#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace report {

namespace {

QFont itemFont(const PreparedItem &item, double dotsPerMm)
{
    QFont f(item.fontName);
    // Points become millimetres by 25.4/72, then device pixels: 10 pt at 96 dpi (3.78 dots/mm) is
    // 3.53 mm, about 13 pixels; never less than 1.
    f.setPixelSize(std::max(1, qRound(item.fontSize * 25.4 / 72.0 * dotsPerMm)));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    f.setUnderline(item.underline);
    return f;
}

// Maps the item's alignments to Qt flags; Block becomes justified text, and wordWrap adds
// TextWordWrap.
int alignment(const PreparedItem &item)
{
    int flags = 0;
    switch (item.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Block: flags |= Qt::AlignJustify; break;
    }
    switch (item.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    }
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// Report units become millimetres, then dots; the width is held at one device pixel or more so
// thin frames still show.
QPen framePen(const PreparedItem &item, double dotsPerMm) { return QPen(item.frameColor, std::max(1.0, item.frameWidth / kUnitsPerMm * dotsPerMm)); }

// Fill goes down before the frame so the lines stay on top; each set bit of frameLines (1 left, 2
// right, 4 top, 8 bottom) draws its own side.
void drawFrame(QPainter &p, const PreparedItem &item, const QRectF &r, double dotsPerMm)
{
    if (item.fill.isValid())
        p.fillRect(r, item.fill);
    if (!item.frameLines)
        return;
    p.setPen(framePen(item, dotsPerMm));
    if (item.frameLines & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frameLines & 2)
        p.drawLine(r.topRight(), r.bottomRight());
    if (item.frameLines & 4)
        p.drawLine(r.topLeft(), r.topRight());
    if (item.frameLines & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Runs draw in a box turned by the item's rotation about its centre.
template <typename Draw>
void rotated(QPainter &p, const PreparedItem &item, const QRectF &r, Draw draw)
{
    // Any multiple of 360, including 0 and negatives, draws straight without saving painter state.
    if (item.rotation % 360 == 0) {
        draw(r);
        return;
    }
    p.save();
    p.translate(r.center());
    // QPainter turns positive angles clockwise on a y-down device, so the counter-clockwise
    // rotation is negated.
    p.rotate(-item.rotation);
    // At 90 or 270 degrees, and at -90, the box's sides swap so text runs along the long side: a
    // 20×60 box gets a 60×20 box centred on the origin. Other angles, such as 45, keep the size.
    const bool sideways = (item.rotation / 90) % 2 != 0;
    const QSizeF s = sideways ? r.size().transposed() : r.size();
    draw(QRectF(QPointF(-s.width() / 2, -s.height() / 2), s));
    p.restore();
}

void drawText(QPainter &p, const PreparedItem &item, const QRectF &r, double dotsPerMm)
{
    // Fill and frame stay in the unrotated rectangle; only the text turns.
    drawFrame(p, item, r, dotsPerMm);
    p.setFont(itemFont(item, dotsPerMm));
    p.setPen(item.color);
    rotated(p, item, r, [&](const QRectF &box) { p.drawText(box, alignment(item), item.text); });
}

void drawBarcode(QPainter &p, const PreparedItem &item, const QRectF &r, double dotsPerMm)
{
    const QImage bars = barcodeBars(item.barcodeType, item.text);
    rotated(p, item, r, [&](const QRectF &box) {
        QRectF barBox = box;
        QRectF textBox;
        if (item.showText) {
            const QFont f = itemFont(item, dotsPerMm);
            const double th = QFontMetricsF(f, p.device()).height();
            // With showText, a strip one font line tall at the bottom of the box takes the text
            // and the bars fill the rest above it.
            textBox = QRectF(box.left(), box.bottom() - th, box.width(), th);
            barBox.setBottom(textBox.top());
            p.setFont(f);
            p.setPen(item.color);
            p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, item.text);
        }
        // A null bars image draws no bars, leaving only the text when it is shown.
        if (!bars.isNull())
            p.drawImage(barBox, bars);
    });
}

} // namespace

void Renderer::drawPage(QPainter &p, const PreparedPage &page, double dotsPerMm)
{
    p.save();
    // Antialiasing is off for all items; save and restore hand the caller back its own hints, pen
    // and brush.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto &item : page.items) {
        const QRectF r(item.rect.x() * dotsPerMm, item.rect.y() * dotsPerMm, item.rect.width() * dotsPerMm, item.rect.height() * dotsPerMm);
        switch (item.kind) {
        case PreparedItem::Kind::Text: drawText(p, item, r, dotsPerMm); break;
        case PreparedItem::Kind::Line:
            p.setPen(framePen(item, dotsPerMm));
            // A line runs along its rectangle's diagonal from top-left to bottom-right.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PreparedItem::Kind::Shape:
            p.setPen(framePen(item, dotsPerMm));
            // Shapes fill only with a valid fill colour; the brush is reset afterwards so later
            // items are not filled.
            p.setBrush(item.fill.isValid() ? QBrush(item.fill) : Qt::NoBrush);
            if (item.ellipse)
                p.drawEllipse(r);
            else
                p.drawRect(r);
            p.setBrush(Qt::NoBrush);
            break;
        case PreparedItem::Kind::Picture:
            drawFrame(p, item, r, dotsPerMm);
            if (!item.image.isNull())
                p.drawImage(r, item.image);
            break;
        case PreparedItem::Kind::Barcode: drawBarcode(p, item, r, dotsPerMm); break;
        }
    }
    p.restore();
}

QImage Renderer::pageImage(const PreparedPage &page, double dpi)
{
    const double dotsPerMm = dpi / 25.4;
    // Paper millimetres times dots per millimetre, at least one pixel each way: A4 at 96 dpi gives
    // 794×1123.
    QImage image(std::max(1, qRound(page.paperMm.width() * dotsPerMm)), std::max(1, qRound(page.paperMm.height() * dotsPerMm)), QImage::Format_RGB32);
    // Stores the resolution in the image, about 3780 dots per metre at 96 dpi.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    // A new QImage's pixels are uninitialised, so the paper is painted white first.
    image.fill(Qt::white);
    QPainter p(&image);
    drawPage(p, page, dotsPerMm);
    return image;
}

} // namespace report
