#pragma once
#include <QImage>
#include <QString>

namespace report {

// The bars of an EAN-13 or Code 128 symbol (no human-readable text), one
// pixel per module; a null image and an error for data the symbol cannot hold.
QImage barcodeBars(const QString &type, const QString &data, QString *error = nullptr);

} // namespace report
