// Writes the header that holds the mark of the mended rules' forms of the creation
// and upgrade scripts, so that a start compares a database's mark without reading them.
// Usage: kv_rules_mark CREATION_SCRIPT UPGRADE_SCRIPT HEADER
#include "data/db/forms/RulesForms.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

QString scriptText(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read ") + path);
    return QString::fromUtf8(file.readAll());
}

}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kv_rules_mark CREATION_SCRIPT UPGRADE_SCRIPT HEADER\n");
        return 2;
    }
    try {
        const QString mark = finalrules::markOf(scriptText(argv[1]), scriptText(argv[2]));
        const QByteArray text = "// Written by kv_rules_mark from the creation and upgrade scripts.\n#pragma once\n\n"
                                "namespace finalrules {\ninline constexpr char kBuiltMark[] = \""
                                + mark.toLatin1() + "\";\n}\n";
        QFile current(QString::fromLocal8Bit(argv[3]));
        if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
            return 0; // unchanged: nothing that includes it is built again
        QSaveFile header(QString::fromLocal8Bit(argv[3]));
        if (!header.open(QIODevice::WriteOnly) || header.write(text) != text.size() || !header.commit()) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kv_rules_mark: %s\n", error.what());
        return 1;
    }
}
