#pragma once
#include <QString>
#include <optional>

// Protection of the password settings: libsodium secretbox under a key kept
// in a 0600 file that both programs share; a protected value carries a
// prefix, so an older plain value is still recognised.
class ProtectedValueCodec
{
public:
    explicit ProtectedValueCodec(QString keyFilePath);

    static bool isProtected(const QString &stored);
    // Nothing when the key file cannot be made or read.
    std::optional<QString> protect(const QString &plain) const;
    // The plain value; a value without the prefix is returned as it is;
    // nothing when the value does not open with this installation's key.
    std::optional<QString> unprotect(const QString &stored) const;

    QString keyFilePath() const { return keyFilePath_; }

private:
    std::optional<QByteArray> key(bool create) const;

    QString keyFilePath_;
};
