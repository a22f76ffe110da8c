#pragma once
#include <QString>
#include <stdexcept>

namespace sys {

// Why a zip archive could not be read or written.
class ZipError final : public std::runtime_error
{
public:
    enum class Kind {
        NotArchive,   // the bytes are no zip archive
        MissingEntry, // no entry of the asked name
        NotAFile,     // the entry is a link or a folder, not a file
        TooLarge,     // the entry is larger than the cap
        Damaged,      // the entry cannot be unpacked (bad data, bad checksum)
        WriteFailed,  // the archive could not be written
    };

    ZipError(Kind kind, const QString &message) : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

    Kind kind() const { return kind_; }
    // Russian text for the user.
    const QString &message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

}
