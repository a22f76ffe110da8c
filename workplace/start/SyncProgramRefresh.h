#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <thread>

// KvironDesk carries KvironSync and writes it next to itself at every start.
namespace startup {

inline constexpr const char *kSyncProgramFile = "KvironSync";
inline constexpr const char *kSyncOldProgramFile = "KvironSync.old";

// The KvironSync program file packed into this executable; empty when the
// resource is missing or cannot be unpacked.
QByteArray embeddedSyncProgram();

// Puts `program` into `folder` as KvironSync (mode 0755): an older KvironSync.old
// is deleted, the present KvironSync becomes KvironSync.old; when that rename
// fails the present file is deleted, and the new one is written only when that
// deletion worked. Every failure is ignored: a file that cannot be replaced stays.
void refreshSyncProgram(const QString &folder, const QByteArray &program);

// The refresh of the carried program in `folder`, run beside the start on a
// thread of its own (unpacking takes a few hundred milliseconds); its end is
// waited for when this is destroyed.
class BackgroundSyncRefresh
{
public:
    explicit BackgroundSyncRefresh(const QString &folder, std::function<QByteArray()> program = embeddedSyncProgram);
    ~BackgroundSyncRefresh();
    BackgroundSyncRefresh(const BackgroundSyncRefresh &) = delete;
    BackgroundSyncRefresh &operator=(const BackgroundSyncRefresh &) = delete;

    void wait();

private:
    std::thread worker_;
};

}
