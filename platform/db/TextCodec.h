#pragma once
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace fb {

// QString <-> bytes in a Firebird character set (WIN1251, UTF8, NONE ...).
// Not thread-safe: one per attachment, used on its thread.
class TextCodec
{
public:
    explicit TextCodec(const QString &firebirdCharset = QStringLiteral("WIN1251"));

    QByteArray encode(QStringView text);
    // Encodes into `out`, which has room for maxEncodedSize(text.size()) bytes, as
    // encode() does; the end of what was written.
    char *encodeInto(char *out, QStringView text);
    qsizetype maxEncodedSize(qsizetype characters) const { return windows1251_ ? characters : encoder_.requiredSpace(characters); }
    QString decode(QByteArrayView bytes);
    const QString &charset() const { return charset_; }

    // Name of the matching encoding for QStringEncoder ("windows-1251" for WIN1251).
    static QString encodingName(const QString &firebirdCharset);

private:
    QString charset_;
    // WIN1251 by the code page's table; the others by the system's converters.
    bool windows1251_ = false;
    QStringEncoder encoder_;
    QStringDecoder decoder_;
};

} // namespace fb
