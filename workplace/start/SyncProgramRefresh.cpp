/*
 * Unpacks the sync program from a zip in the Qt resources and writes it into a folder, keeping the
 * previous copy under the old-file name. BackgroundSyncRefresh runs this on a thread of its own,
 * swallows every exception, and joins the thread in wait or in the destructor.
 */
#include "workplace/start/SyncProgramRefresh.h"

#include "platform/sys/ZipReader.h"

#include <QFile>
#include <QSaveFile>

namespace startup {

namespace {

// Owner may read, write and execute; group and others may read and execute.
constexpr QFileDevice::Permissions kProgramMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

void writeProgram(const QString &path, const QByteArray &program)
{
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a short write
    // or a failed commit leaves no partial program at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(kProgramMode);
    if (file.write(program) != program.size() || !file.commit())
        return;
    QFile::setPermissions(path, kProgramMode);
}

}

QByteArray embeddedSyncProgram()
{
    QFile resource(QStringLiteral(":/sync/KvironSync.zip"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    try {
        // An exception from readZipEntry becomes an empty result, which refreshSyncProgram treats
        // as nothing to write.
        return sys::readZipEntry(resource.readAll(), QString::fromLatin1(kSyncProgramFile));
    } catch (const std::exception &) {
        return {};
    }
}

void refreshSyncProgram(const QString &folder, const QByteArray &program)
{
    if (program.isEmpty())
        return;
    const QString current = folder + '/' + QString::fromLatin1(kSyncProgramFile);
    const QString old = folder + '/' + QString::fromLatin1(kSyncOldProgramFile);
    // The old file is removed first so that renaming the current file to it can work. If the
    // current file still exists after the rename, it must be deleted before the write goes ahead.
    if (QFile::exists(old))
        QFile::remove(old);
    if (QFile::exists(current))
        QFile::rename(current, old);
    if (QFile::exists(current) && !QFile::remove(current))
        return;
    writeProgram(current, program);
}

BackgroundSyncRefresh::BackgroundSyncRefresh(const QString &folder, std::function<QByteArray()> program)
    : worker_([folder, program = std::move(program)] {
          try {
              refreshSyncProgram(folder, program());
          } catch (...) {
              // A refresh that fails leaves the present file; the start goes on.
          }
      })
{}

BackgroundSyncRefresh::~BackgroundSyncRefresh() { wait(); }

void BackgroundSyncRefresh::wait()
{
    if (worker_.joinable())
        worker_.join();
}

}
