// Writes KvironDesk's keys through the settings store, as KvironDesk does:
// settings_writer <program folder> <count>.
#include "data/settings/SettingsStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exit code 2 means too few arguments, 1 means a write failed, with the store's error on
    // stderr.
    if (args.size() < 3)
        return 2;
    SettingsStoreOptions options;
    options.programDir = args[1];
    options.computerName = QStringLiteral("ТЕСТ");
    SettingsStore store(options);
    // A non-numeric count reads as 0, so nothing is written.
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i)
        if (!store.SetParam(QStringLiteral("Obmen_ТЕСТ"), QStringLiteral("Desk_%1").arg(i), QString::number(i))) {
            std::fprintf(stderr, "%s\n", store.lastError().toUtf8().constData());
            return 1;
        }
    return 0;
}
