// kv_zip_entry <input file> <entry name> <output zip>
#include "platform/sys/ZipWriter.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char **argv)
{
    // A wrong argument count exits with status 2; read and write failures exit with 1.
    if (argc != 4) {
        std::fprintf(stderr, "usage: kv_zip_entry <input> <entry name> <output.zip>\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kv_zip_entry: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        // Any std::exception while building the archive is reported with its text, and the tool
        // exits with 1.
        const QByteArray archive = sys::zipSingleEntry(QString::fromLocal8Bit(argv[2]), input.readAll());
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier output
        // file as it was.
        QSaveFile output(QString::fromLocal8Bit(argv[3]));
        // A short write also counts as a failure.
        if (!output.open(QIODevice::WriteOnly) || output.write(archive) != archive.size()
            || !output.commit()) {
            std::fprintf(stderr, "kv_zip_entry: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kv_zip_entry: %s\n", error.what());
        return 1;
    }
    return 0;
}
