#pragma once
#include <QByteArray>
#include <QStringList>
#include <vector>

namespace fb {

// The engine's event parameter block: each name with the count it last reported.
class EventBuffer
{
public:
    explicit EventBuffer(const QStringList &names); // counts 0; names are ASCII, up to 255
    EventBuffer() = default;

    const QStringList &names() const { return names_; }
    const QByteArray &bytes() const { return bytes_; }
    // Per name, how much the counts of `later` (a report of the engine) exceed ours.
    std::vector<unsigned> increments(const QByteArray &later) const;
    void setBytes(const QByteArray &later) { bytes_ = later; }

private:
    std::vector<unsigned> counts(const QByteArray &bytes) const;

    QStringList names_;
    QByteArray bytes_;
};

} // namespace fb
