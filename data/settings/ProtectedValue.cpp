/*
 * Encrypts and decrypts password settings with libsodium secretbox, using a key file that the
 * first protect creates. A protected value is the prefix followed by base64 of the nonce and the
 * sealed message; unprotect passes values without the prefix through unchanged.
 */
#include "data/settings/ProtectedValue.h"
#include "platform/sys/AsideFile.h"
#include <QFile>
#include <QFileInfo>
#include <sodium.h>
#include <unistd.h>

namespace {
const QString kPrefix = QStringLiteral("kvsb1:");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte beyond the key size makes a longer file fail the size test instead of being
    // cut short.
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

// Writes a fresh key beside the target and links it into place, so two
// programs starting at once agree on one key.
void createKey(const QString &path)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), key.size());
    sys::AsideFile temp(path + QStringLiteral(".%1.tmp").arg(::getpid()), 0600);
    if (temp.write(key))
        ::link(QFile::encodeName(temp.path()).constData(), QFile::encodeName(path).constData());
    sodium_memzero(key.data(), key.size());
}
}

ProtectedValueCodec::ProtectedValueCodec(QString keyFilePath) : keyFilePath_(std::move(keyFilePath)) {}

bool ProtectedValueCodec::isProtected(const QString &stored) { return stored.startsWith(kPrefix); }

std::optional<QByteArray> ProtectedValueCodec::key(bool create) const
{
    if (!sodiumReady())
        return std::nullopt;
    auto key = readKey(keyFilePath_);
    // A key is made only when the file is absent; a file of the wrong size yields nothing rather
    // than being replaced, which would lose values already sealed under it.
    if (!key && create && !QFileInfo::exists(keyFilePath_)) {
        createKey(keyFilePath_);
        key = readKey(keyFilePath_);
    }
    return key;
}

std::optional<QString> ProtectedValueCodec::protect(const QString &plain) const
{
    const auto k = key(true);
    if (!k)
        return std::nullopt;
    const QByteArray message = plain.toUtf8();
    // The layout is the nonce, then the MAC and ciphertext: a 5-byte UTF-8 value gives 24 + 16 + 5
    // = 45 bytes before base64.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.constData()), message.size(), nonce,
                          reinterpret_cast<const unsigned char *>(k->constData()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

std::optional<QString> ProtectedValueCodec::unprotect(const QString &stored) const
{
    if (!isProtected(stored))
        return stored;
    // Reading never creates a key; a value whose key file is gone yields nothing.
    const auto k = key(false);
    const QByteArray box = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!k || box.size() < overhead)
        return std::nullopt;
    QByteArray message(box.size() - overhead, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   box.size() - crypto_secretbox_NONCEBYTES, nonce, reinterpret_cast<const unsigned char *>(k->constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}
