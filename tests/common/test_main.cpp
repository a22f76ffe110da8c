#include <QApplication>
#include <QByteArray>
#include <QLocale>
#include <gtest/gtest.h>

// Defined per test executable by kv_add_gtest: NAME=VALUE entries, then nullptr.
extern const char *const kvTestEnvironment[];

static void applyTestEnvironment()
{
    for (const char *const *entry = kvTestEnvironment; *entry; ++entry) {
        const QByteArray text(*entry);
        const qsizetype eq = text.indexOf('=');
        if (eq > 0)
            qputenv(text.left(eq).constData(), text.mid(eq + 1));
    }
}

int main(int argc, char **argv)
{
    applyTestEnvironment();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
