/*
 * Turns one template object Node into a PreparedItem placed in millimetres, or into nothing for
 * objects that are not drawn. makeItem reads the shared geometry and frame, then by kind reads the
 * font and alignment, the picture bytes or the barcode settings. Text is evaluated through the
 * Scope with expandText and singleValue. delphiColor decodes the template's integer colours for
 * all of them.
 */
#include "platform/report/ObjectItems.h"
#include "platform/report/Expression.h"
#include "platform/report/Node.h"
#include "platform/report/ValueFormat.h"

namespace report {

namespace {

void readFont(const Node &o, PreparedItem &item)
{
    // Font.Size is in points; otherwise Font.Height is a negative pixel height at 96 dpi, e.g. the
    // default -13 gives 13 × 72 / 96 = 9.75 pt.
    item.fontName = o.attr(QStringLiteral("Font.Name"), QStringLiteral("Arial"));
    if (o.has(QStringLiteral("Font.Size")))
        item.fontSize = o.number(QStringLiteral("Font.Size"), 10);
    else
        item.fontSize = -o.number(QStringLiteral("Font.Height"), -13) * 72.0 / 96.0;
    const int style = o.integer(QStringLiteral("Font.Style"));
    // Font.Style is a bit set: 1 bold, 2 italic, 4 underline.
    item.bold = style & 1;
    item.italic = style & 2;
    item.underline = style & 4;
    item.color = delphiColor(o.attr(QStringLiteral("Font.Color")), Qt::black);
}

void readFrame(const Node &o, PreparedItem &item)
{
    item.frameLines = o.integer(QStringLiteral("Frame.Typ"));
    item.frameWidth = o.number(QStringLiteral("Frame.Width"), 1);
    item.frameColor = delphiColor(o.attr(QStringLiteral("Frame.Color")), Qt::black);
    // Without a Color attribute the fill is an invalid QColor.
    item.fill = delphiColor(o.attr(QStringLiteral("Color")), QColor());
}

// Picture data may carry a class-name prefix before the image bytes.
QImage readPicture(const Node &o)
{
    // The hex text is decoded and each of three signatures is searched for in turn; the image
    // loads from the first match that decodes, and otherwise an empty image is returned.
    const QByteArray data = QByteArray::fromHex(o.attr(QStringLiteral("Picture.PropData")).toLatin1());
    static const QList<QByteArray> signatures{QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3), QByteArray("BM")};
    for (const auto &sig : signatures) {
        const qsizetype at = data.indexOf(sig);
        if (at >= 0) {
            QImage img;
            if (img.loadFromData(data.mid(at)))
                return img;
        }
    }
    return {};
}

QString barcodeType(const QString &barType)
{
    // Bar types other than these map to an empty string.
    if (barType == QLatin1String("bcCodeEAN13"))
        return QStringLiteral("EAN13");
    if (barType.startsWith(QLatin1String("bcCode128")))
        return QStringLiteral("Code128");
    return {};
}

QString plainText(const QVariant &v) { return ValueFormat::plain(v); }

} // namespace

QColor delphiColor(const QString &value, const QColor &fallback)
{
    bool ok = false;
    const qlonglong c = value.toLongLong(&ok);
    if (!ok || c < 0 || c > 0xFFFFFF)
        return fallback;
    // The low byte is red, then green, then blue: 255 gives pure red and 0xFF0000 pure blue; text
    // that is not a number, or a value outside 0..0xFFFFFF, gives fallback.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::optional<PreparedItem> makeItem(const Node &o, Scope &scope, QPointF originMm, QPointF offset)
{
    const ObjectKind kind = objectKind(o);
    if (kind == ObjectKind::None || kind == ObjectKind::Database || kind == ObjectKind::Query || o.attr(QStringLiteral("Visible")) == QLatin1String("False"))
        return std::nullopt;
    PreparedItem item;
    // offset is added in report units before conversion, e.g. Left 96 with zero offset lands 25.4
    // mm right of originMm.
    const double left = offset.x() + o.number(QStringLiteral("Left"));
    const double top = offset.y() + o.number(QStringLiteral("Top"));
    item.rect = QRectF(originMm.x() + left / kUnitsPerMm, originMm.y() + top / kUnitsPerMm, o.number(QStringLiteral("Width")) / kUnitsPerMm,
                       o.number(QStringLiteral("Height")) / kUnitsPerMm);
    item.rotation = o.integer(QStringLiteral("Rotation"));
    readFrame(o, item);
    switch (kind) {
    case ObjectKind::Text: {
        item.kind = PreparedItem::Kind::Text;
        readFont(o, item);
        item.hAlign = hAlignFromName(o.attr(QStringLiteral("HAlign")));
        item.vAlign = vAlignFromName(o.attr(QStringLiteral("VAlign")));
        item.wordWrap = o.attr(QStringLiteral("WordWrap")) != QLatin1String("False");
        // Older writers keep the text under Memo.UTF8W (or Memo.UTF8).
        QString text = o.attr(QStringLiteral("Text"), o.attr(QStringLiteral("Memo.UTF8W"), o.attr(QStringLiteral("Memo.UTF8"))));
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QString field = o.attr(QStringLiteral("DataField"));
        // An object bound to a field but holding no text shows [DataSet."Field"].
        if (text.isEmpty() && !field.isEmpty())
            text = QStringLiteral("[%1.\"%2\"]").arg(o.attr(QStringLiteral("DataSetName")), field);
        if (o.attr(QStringLiteral("AllowExpressions")) == QLatin1String("False")) {
            item.text = text;
        } else {
            const ValueFormat format(o);
            bool single = false;
            // value keeps a typed result only when the whole text is one expression, so a typed
            // export gets a number instead of formatted text.
            item.value = singleValue(text, scope, &single);
            item.text = expandText(text, scope, [&](const QVariant &v) { return format.apply(v); });
            if (!single)
                item.value = QVariant();
        }
        break;
    }
    case ObjectKind::Line: item.kind = PreparedItem::Kind::Line; break;
    case ObjectKind::Shape:
        item.kind = PreparedItem::Kind::Shape;
        item.ellipse = o.attr(QStringLiteral("Shape")) == QLatin1String("skEllipse");
        // A shape with no frame lines set is given 15.
        if (!item.frameLines)
            item.frameLines = 15;
        break;
    case ObjectKind::Picture:
        item.kind = PreparedItem::Kind::Picture;
        item.image = readPicture(o);
        break;
    case ObjectKind::Barcode: {
        item.kind = PreparedItem::Kind::Barcode;
        readFont(o, item);
        item.barcodeType = barcodeType(o.attr(QStringLiteral("BarType"), QStringLiteral("bcCode128")));
        const QString expr = o.attr(QStringLiteral("Expression"));
        // A non-blank Expression is used first, and otherwise Text is expanded; both are formatted
        // plainly, without the object's display format.
        item.text =
            expr.trimmed().isEmpty() ? expandText(o.attr(QStringLiteral("Text")), scope, plainText) : plainText(Expression::parse(expr).evaluate(scope));
        item.showText = o.attr(QStringLiteral("ShowText")) != QLatin1String("False");
        break;
    }
    default: break;
    }
    return item;
}

} // namespace report
