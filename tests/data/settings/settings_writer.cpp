// Writes `count` keys "<prefix>_<i>" into the section "Test" of the
// settings file in `folder`, one SetParam each, as a second program would.
#include "data/settings/SettingsStore.h"
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    SettingsStoreOptions options;
    options.programDir = args[1];
    options.rootName = args[4] == QLatin1String("sync") ? QString::fromUtf8(kSyncSettingsRoot) : QString::fromUtf8(kDeskSettingsRoot);
    options.computerName = QStringLiteral("PC1");
    SettingsStore store(options);
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i)
        if (!store.SetParam(QStringLiteral("Test"), args[2] + '_' + QString::number(i), QString::number(i)))
            return 1;
    return 0;
}
