#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace net {

// Eight upper-case hex digits of a random number in [0, 2147483646] and
// "_Synapse_boundary"; a new one for every post.
QByteArray newMultipartBoundary();

// The request content type: "multipart/form-data, boundary=" + boundary.
QByteArray multipartContentType(const QByteArray &boundary);

// The form body with one file part and the extra Name=Value fields.
// Names and values go out in Windows-1251.
QByteArray multipartBody(const QByteArray &boundary, const QString &fieldName, const QString &fileName, const QByteArray &data, const QStringList &fields = {});

}
