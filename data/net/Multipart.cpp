/*
 * Builds the multipart/form-data upload: a random boundary, the content type that names it, and a
 * body with one binary file part followed by one text part per Name=Value field, names quoted and
 * text encoded in Windows-1251.
 */
#include "data/net/Multipart.h"
#include "platform/sys/CodePage.h"
#include <QRandomGenerator>

namespace net {
namespace {
QByteArray quoted(const QString &s) { return '"' + sys::toWindows1251(s) + '"'; }
}

QByteArray newMultipartBoundary()
{
    const quint32 value = QRandomGenerator::global()->bounded(2147483647u);
    // E.g. the value 0x1A2B gives "00001A2B_Synapse_boundary": hex, upper case, padded to eight
    // digits.
    return QByteArray::number(value, 16).toUpper().rightJustified(8, '0') + "_Synapse_boundary";
}

QByteArray multipartContentType(const QByteArray &boundary) { return "multipart/form-data, boundary=" + boundary; }

QByteArray multipartBody(const QByteArray &boundary, const QString &fieldName, const QString &fileName, const QByteArray &data, const QStringList &fields)
{
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "content-disposition: form-data; name=" + quoted(fieldName) + "; filename=" + quoted(fileName) + "\r\n";
    body += "Content-Type: Application/octet-string\r\n\r\n";
    body += data;
    // Each later part begins with CRLF before its delimiter, so the CRLF that closes the previous
    // part's data is not counted as part of that data.
    for (const QString &field : fields) {
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? field : field.left(eq);
        const QString value = eq < 0 ? QString() : field.mid(eq + 1);
        body += "\r\n--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quoted(name) + "\r\n\r\n";
        body += sys::toWindows1251(value);
    }
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

}
