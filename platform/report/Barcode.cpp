/*
 * Renders a barcode into an image with zint: type EAN13 selects EAN encoding and any other type
 * Code 128, drawn without human-readable text. On failure a null image is returned and, when error
 * is given, a message is stored there.
 */
#include "platform/report/Barcode.h"
#include <memory>
#include <zint.h>

namespace report {

QImage barcodeBars(const QString &type, const QString &data, QString *error)
{
    // The symbol is freed with ZBarcode_Delete on every return path.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol || data.isEmpty()) {
        if (error)
            *error = QStringLiteral("нет данных штрих-кода");
        return {};
    }
    symbol->symbology = type == QLatin1String("EAN13") ? BARCODE_EANX : BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->scale = 0.5f;
    symbol->height = 50;
    const QByteArray bytes = data.toUtf8();
    // The text is passed to zint as UTF-8 bytes.
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    if (rc >= ZINT_ERROR || ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    // zint's bitmap holds three bytes per pixel, red, green and blue, row after row.
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB32);
    const unsigned char *p = symbol->bitmap;
    for (int y = 0; y < symbol->bitmap_height; ++y)
        for (int x = 0; x < symbol->bitmap_width; ++x, p += 3)
            image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    return image;
}

} // namespace report
