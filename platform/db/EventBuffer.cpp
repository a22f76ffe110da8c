/*
 * Builds the engine's event parameter block for a list of names and reads event counts back from a
 * block of the same layout. bytes_ keeps the block as built, with every count zero; increments
 * compares a later block against it name by name.
 */
#include "platform/db/EventBuffer.h"
#include "platform/db/Error.h"

namespace fb {
namespace {
constexpr char epbVersion1 = 1;
}

EventBuffer::EventBuffer(const QStringList &names) : names_(names)
{
    // Layout: one version byte, then for each name a length byte, its Latin-1 bytes and a 4-byte
    // little-endian count, here zero.
    bytes_.append(epbVersion1);
    for (const QString &name : names) {
        const QByteArray latin = name.toLatin1();
        // The name length has to fit in the single length byte.
        if (latin.isEmpty() || latin.size() > 255)
            throw Error(QStringLiteral("Недопустимое имя события: %1").arg(name));
        bytes_.append(char(latin.size()));
        bytes_.append(latin);
        bytes_.append(4, '\0');
    }
}

std::vector<unsigned> EventBuffer::counts(const QByteArray &bytes) const
{
    std::vector<unsigned> result;
    qsizetype at = 1;
    for (int i = 0; i < names_.size() && at < bytes.size(); ++i) {
        // Skips the length byte and the name; e.g. for the one name "A" the block is 7 bytes and
        // its count is read from offsets 3 to 6.
        at += 1 + static_cast<unsigned char>(bytes[at]);
        if (at + 4 > bytes.size())
            break;
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
        result.push_back(unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24);
        at += 4;
    }
    // Names that a short block does not reach count as 0.
    result.resize(size_t(names_.size()), 0);
    return result;
}

std::vector<unsigned> EventBuffer::increments(const QByteArray &later) const
{
    const auto before = counts(bytes_);
    auto after = counts(later);
    for (size_t i = 0; i < after.size(); ++i)
        after[i] = after[i] > before[i] ? after[i] - before[i] : 0;
    return after;
}

} // namespace fb
