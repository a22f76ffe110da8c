// The application model over a real settings store: values as loaded, saves that
// write only what changed, the hot keys and the import timer.
#include "workplace/model/ConfigSettings.h"
#include "workplace/model/DeskModel.h"

#include "data/settings/SettingsStore.h"
#include "platform/ui/RecordingMessageService.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Computer name given to both the store and the model; the per-workstation sections in the cases
// below carry it as their suffix, as in "Devices_KASSA1".
const QString kComputer = QStringLiteral("KASSA1");

// Each test gets its own temporary directory. makeModel opens the store and model over it, and
// openStore opens further stores on the same directory to read or write the file as another
// program would.
class DeskModelTest : public ::testing::Test
{
protected:
    // Another program's store on the same settings file.
    std::unique_ptr<SettingsStore> openStore() const
    {
        return std::make_unique<SettingsStore>(SettingsStoreOptions{dir.path(), QString::fromLatin1(kDeskSettingsRoot), kComputer, {}, nullptr});
    }
    // Replaces any earlier store and model. The model is built over *store, so the store has to
    // outlive it.
    desk::DeskModel &makeModel()
    {
        store = openStore();
        model = std::make_unique<desk::DeskModel>(*store, kComputer, dir.path());
        return *model;
    }
    static void put(SettingsStore &to, const QString &path, const QString &text)
    {
        // The path is split at its first slash, so "Devices_KASSA1/ККМ порт" gives section
        // "Devices_KASSA1" and key "ККМ порт". A failed ASSERT here returns only from put; the
        // test itself goes on.
        ASSERT_TRUE(to.SetParam(path.section('/', 0, 0), path.section('/', 1), text));
    }
    QString stored(const QString &path) const { return openStore()->GetParam(path.section('/', 0, 0), path.section('/', 1), QStringLiteral("<none>")); }
    // Raw bytes of the settings file, or an empty array when it can't be opened. The save test
    // compares these byte for byte.
    QByteArray settingsFile() const
    {
        QFile file(dir.filePath(QStringLiteral("regparams.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Finds a setting by its control name. An unknown name throws, which fails the test that asked
    // for it.
    static const configsettings::Setting &setting(const char *control)
    {
        for (const configsettings::Setting &s : configsettings::all()) {
            if (s.control == std::string_view(control))
                return s;
        }
        throw std::logic_error(control);
    }

    QTemporaryDir dir;
    // Records the messages shown during the test, which the tests count through messages.shown.
    ui::ScopedMessageFake messages;
    // Declared before model, so members are destroyed in reverse order and the model goes before
    // the store it uses.
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<desk::DeskModel> model;
};

struct LoadedCase
{
    const char *name;
    QString key;    // "section/key"
    QString stored; // empty: nothing stored
    std::function<bool(const DeskSettings &)> holds;
    // What the store holds after load, since load writes values back. Example: "40" for the port
    // comes back as "0".
    QString savedBack;
};
// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const LoadedCase &c, std::ostream *os) { *os << c.name; }

class LoadedValues : public DeskModelTest, public ::testing::WithParamInterface<LoadedCase>
{};

TEST_P(LoadedValues, AsTheScreensReadThemAndAsWrittenBack)
{
    const LoadedCase &c = GetParam();
    {
        const auto other = openStore();
        if (!c.stored.isNull())
            put(*other, c.key, c.stored);
    }
    desk::DeskModel &m = makeModel();
    // The pay type names are set before load. The PayTypeUnknown case shows that a stored name
    // outside this list loads as empty but stays stored unchanged.
    m.setPayTypeNames({QStringLiteral("Наличными"), QStringLiteral("Кредитной картой")});
    m.load();
    EXPECT_TRUE(c.holds(m.settings()));
    EXPECT_EQ(stored(c.key), c.savedBack);
}

// The case name becomes the test name suffix. The port cases show a stored index mapping to a
// name: 2 gives "COM3". An out-of-range 40 falls back to "COM1" and is stored back as 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, LoadedValues,
    ::testing::Values(
        LoadedCase{"PortAsItsName", "Devices_KASSA1/ККМ порт", "2", [](const DeskSettings &s) { return s.portKKM == "COM3"; }, "2"},
        LoadedCase{"PortOutOfRange", "Devices_KASSA1/ККМ порт", "40", [](const DeskSettings &s) { return s.portKKM == "COM1"; }, "0"},
        LoadedCase{"BaudRateByDefault", "Devices_KASSA1/ККМ скорость", QString(), [](const DeskSettings &s) { return s.baudRate == "115200"; }, "8"},
        LoadedCase{"TimeoutWithinRange", "Devices_KASSA1/ККМ таймаут", "-3", [](const DeskSettings &s) { return s.timeoutKKM == 0; }, "0"},
        LoadedCase{"MinNacenkaTruncated", "Discounts/Min_nacenka", "7,9", [](const DeskSettings &s) { return s.minNacenka == 7; }, "7"},
        LoadedCase{"MinNacenkaAsShownRounded", "Discounts/Min_nacenka", "7.999", [](const DeskSettings &s) { return s.minNacenka == 8; }, "8"},
        LoadedCase{"FlagOnlyForOne", "Obmen_KASSA1/Запуск программы автообмена", "true", [](const DeskSettings &s) { return !s.startObmen; }, "0"},
        LoadedCase{"GnvlpUnlessZero", "Discounts/GNVLP_discount_is_enabled", "да", [](const DeskSettings &s) { return s.gnvlpDiscountEnabled; }, "1"},
        LoadedCase{"DateDayFirst", "Params/Start_Data_Work", "03.04.2025", [](const DeskSettings &s) { return s.startDataWork == QDate(2025, 4, 3); },
                   "03.04.2025"},
        LoadedCase{"DateUnreadable", "Params/Start_Data_Work", "2025-04-03", [](const DeskSettings &s) { return s.startDataWork == QDate(2001, 1, 1); },
                   "01.01.2001"},
        LoadedCase{"PeriodIndex", "Params/Период истекающих сроков годности", "11", [](const DeskSettings &s) { return s.gDateSrokIndex == 11; }, "11"},
        LoadedCase{"PayTypeKnown", "Check/Тип оплаты 2", "Кредитной картой", [](const DeskSettings &s) { return s.payTypes[1] == "Кредитной картой"; },
                   "Кредитной картой"},
        LoadedCase{"PayTypeUnknownShowsNoneAndStaysStored", "Check/Тип оплаты 3", "Бонусами", [](const DeskSettings &s) { return s.payTypes[2].isEmpty(); },
                   "Бонусами"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeskModelTest, DefaultsOfMissingSettingsAreWrittenAtLoad)
{
    // The defaults built from paths use dir.path(), which makeModel passes to the model as its
    // directory.
    makeModel().load();
    EXPECT_EQ(stored("Obmen_KASSA1/Каталог печатных форм"), dir.path() + "/Forms");
    EXPECT_EQ(stored("Check/Тип оплаты 1"), QStringLiteral("Наличными"));
    EXPECT_EQ(stored("DBParams_KASSA1/DBName"), dir.path() + "/Zizudivezur.fdb");
}

// A save writes the values changed since the load and leaves what another program
// wrote meanwhile; saved, the same values are not written again.
TEST_F(DeskModelTest, SaveWritesOnlyWhatChanged)
{
    desk::DeskModel &m = makeModel();
    m.load();
    // The spy is made after load, so only save signals are counted.
    QSignalSpy saved(&m, &desk::DeskModel::settingsSaved);
    {
        // These writes land after the load, so the save must leave the phone and autoexchange
        // values as another program set them.
        const auto other = openStore();
        put(*other, "Params/Телефон организации", "222-22-22");
        put(*other, "Obmen_KASSA1/Запуск программы автообмена", "1");
    }
    m.edit(setting("edtNameOrg"), QStringLiteral("Аптека Заря"));
    m.edit(setting("cbTypeKKM"), QStringLiteral("4"));
    EXPECT_EQ(m.settings().nameOrg, QStringLiteral("Аптека Заря")) << "read before the save";
    // The edit is held in the model only; nothing reaches the store before save.
    EXPECT_NE(stored("Params/Наименование организации"), QStringLiteral("Аптека Заря"));

    ASSERT_TRUE(m.save());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(stored("Params/Наименование организации"), QStringLiteral("Аптека Заря"));
    EXPECT_EQ(stored("Devices_KASSA1/Вид ККМ"), QStringLiteral("4"));
    EXPECT_EQ(stored("Params/Телефон организации"), QStringLiteral("222-22-22"));
    EXPECT_EQ(stored("Obmen_KASSA1/Запуск программы автообмена"), QStringLiteral("1"));

    // With nothing changed since the last save, save still succeeds and emits settingsSaved. The
    // file bytes must stay identical.
    const QByteArray before = settingsFile();
    ASSERT_TRUE(m.save());
    EXPECT_EQ(saved.size(), 2);
    EXPECT_EQ(settingsFile(), before);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A refused value is shown, keeps no signal and is tried again by the next save.
TEST_F(DeskModelTest, RefusedValueIsToldAndTriedAgain)
{
    desk::DeskModel &m = makeModel();
    m.load();
    QSignalSpy saved(&m, &desk::DeskModel::settingsSaved);
    // A 160-character address that save refuses.
    m.edit(setting("edtPointAddress"), QString(160, QChar(u'д')));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_FALSE(m.save());
        // Each refused save shows one more message: one after the first attempt, two after the
        // second.
        EXPECT_EQ(messages.shown.size(), attempt);
    }
    EXPECT_EQ(saved.size(), 0);
    EXPECT_NE(stored("Params/Адрес точки"), QString(160, QChar(u'д')));
    m.edit(setting("edtPointAddress"), QStringLiteral("ул. Ленина, 1"));
    EXPECT_TRUE(m.save());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(stored("Params/Адрес точки"), QStringLiteral("ул. Ленина, 1"));
}

// The closed period is written at once, without the save's signal.
TEST_F(DeskModelTest, ClosedPeriodIsWrittenAtOnce)
{
    desk::DeskModel &m = makeModel();
    m.load();
    QSignalSpy saved(&m, &desk::DeskModel::settingsSaved);
    QSignalSpy changed(&m, &desk::DeskModel::settingsChanged);
    // The date is written straight away in day-first form, here "15.12.2026". It raises
    // settingsChanged but never settingsSaved.
    ASSERT_TRUE(m.setStartDataWork(QDate(2026, 12, 15)));
    EXPECT_EQ(stored("Params/Start_Data_Work"), QStringLiteral("15.12.2026"));
    EXPECT_EQ(saved.size(), 0);
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(DeskModelTest, HotKeysOfOneCodeTheFirstWins)
{
    desk::HotKeyTable &keys = makeModel().hotKeys();
    // Code 113 is given twice, and the first action keeps it. Code 114 is never assigned, so it
    // yields an empty string.
    keys.assign({{113, QStringLiteral("Режим \"Документы\"")}, {113, QStringLiteral("Режим \"Остатки\"")}, {123, QStringLiteral("Провести чек")}});
    EXPECT_EQ(keys.actionOf(113), QStringLiteral("Режим \"Документы\""));
    EXPECT_EQ(keys.actionOf(123), QStringLiteral("Провести чек"));
    EXPECT_EQ(keys.actionOf(114), QString());
    keys.clear();
    EXPECT_EQ(keys.actionOf(123), QString());
}

// A run the user asks for holds the timer; a turn runs the turn, else the run.
TEST_F(DeskModelTest, ImportTimerWaitsWhileARunGoes)
{
    desk::DeskModel &m = makeModel();
    desk::ImportTimer &timer = m.importTimer();
    QStringList runs;
    // The first callable is the run and the second the turn, left empty here. The run records
    // whether the timer was active while it ran.
    timer.setRuns({[&] { runs << (timer.isActive() ? "active" : "now"); }, {}});
    m.services().importNow();
    timer.TimerImportExportTimer();
    // Both the asked-for run and the tick with no turn found the timer inactive during the run.
    // After the run the timer restarts at 60000 ms.
    EXPECT_EQ(runs, (QStringList{"now", "now"}));
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.TimerImportExport->interval(), 60000);
    // With a turn set, the tick runs the turn instead of the run.
    timer.setRuns({[&] { runs << "now"; }, [&] { runs << "turn"; }});
    timer.TimerImportExportTimer();
    EXPECT_EQ(runs.last(), QStringLiteral("turn"));
    timer.stop();
    EXPECT_FALSE(timer.isActive());
}

}
