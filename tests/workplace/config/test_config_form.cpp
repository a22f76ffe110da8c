/*
 * Drives the settings form against a real settings store in a temporary folder and a fake web
 * service, and checks what the form reads, shows and writes back. SetUp builds the store. makeForm
 * then builds a desk model over that store and the form over that model. So a value put before
 * makeForm is seen at creation, and one put before LoadSettings is seen at loading. In the
 * StoredValues cases, LoadSettings writes what it read back to the store. SaveSettings, or the
 * save button, writes the model's current values. Whether the form can be edited follows the
 * model's current user and that user's rights.
 */
#include "tests/workplace/support/ScopedUpdateKey.h"
#include "workplace/config/UFormConfig.h"
#include "drivers/UFilePrint.h"
#include "workplace/model/ConfigSettings.h"
#include "workplace/model/DeskModel.h"
#include "workplace/config/FileNameEdit.h"

#include "tests/fakes/webservice/FakeWebService.h"
#include "data/ui/grid/ColorSwatch.h"
#include "data/net/WebServiceAddress.h"
#include "data/settings/SettingsStore.h"
#include "tests/workplace/support/TestFiles.h"
#include "platform/sys/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QTest>
#include "platform/ui/RecordingMessageService.h"
#include <gtest/gtest.h>

namespace {

// The computer name given to both the store and the model; the per-computer sections carry it, as
// in "Devices_KASSA1" and "DBParams_KASSA1".
const QString kComputer = QStringLiteral("KASSA1");

class ConfigForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service must be listening before its address is taken and published below.
        ASSERT_TRUE(service_.listen());
        // The update descriptor answers 404 by default, so no update is offered and btnUpdate
        // stays disabled; UpdateButtonFollowsTheDescriptor resets the routes to give it a 200
        // reply.
        service_.setStatus("/downloads/Zizudivezur/ver.ini", 404);
        // The web service address is process-wide; TearDown clears it so no later test reaches
        // this fixture's service once it is gone.
        net::setWebServiceAddress(service_.address());
        // The store keeps its file in the temporary folder, which is where comparableSettingsFile
        // reads regparams.xml from.
        store = std::make_unique<SettingsStore>(SettingsStoreOptions{dir.path(), QString::fromLatin1(kDeskSettingsRoot), kComputer, {}, nullptr});
    }
    // "section/key" of the store, "<none>" when it holds nothing.
    QString value(const QString &path) const { return store->GetParam(path.section('/', 0, 0), path.section('/', 1), QStringLiteral("<none>")); }
    // The path splits at its first '/' only, so "Params/a/b" becomes section "Params" and key
    // "a/b"; value splits the same way.
    void put(const QString &path, const QString &text) { store->SetParam(path.section('/', 0, 0), path.section('/', 1), text); }
    void TearDown() override { net::setWebServiceAddress({}); }

    // Each call makes a new model over the same store. The first data source gives the base
    // version shown as "Версия - 45", and the second gives the pay types offered in the cbPayType
    // boxes.
    std::unique_ptr<TfrmConfig> makeForm(QStringList payTypes = {"Наличными", "Кредитной картой"})
    {
        model = std::make_unique<desk::DeskModel>(*store, kComputer, dir.path());
        auto form = std::make_unique<TfrmConfig>(*model);
        form->setDataSources({[] { return 45; }, [payTypes] { return payTypes; }});
        return form;
    }
    // Finds a child by its object name; a missing name fails the test with that name and returns
    // nullptr.
    template <class W>
    W *control(TfrmConfig &form, const char *name)
    {
        W *widget = form.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Members are destroyed in reverse order. The model goes before the store it references, and
    // the store goes before dir removes the folder.
    fakews::FakeWebService service_;
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<desk::DeskModel> model;
};

// The settings file as the form left it, with the program folder and the
// protected passwords (random each time) put in words.
QString comparableSettingsFile(const QString &folder)
{
    // The file is read as Windows-1251; a missing file yields an empty text, which then differs
    // from any golden file.
    QString text = sys::fromWindows1251(testfiles::contentOf(folder + "/regparams.xml").value_or(QByteArray()));
    // The temporary folder differs on each run, so paths under it are replaced so that they match
    // the fixture text.
    text.replace(folder + '/', QStringLiteral("{program}"));
    EXPECT_FALSE(text.contains(QStringLiteral("zolvquent"))) << "the password is stored protected";
    // Protected values differ on every write, so each element text starting with that prefix is
    // reduced to one placeholder.
    static const QRegularExpression protectedValue(QStringLiteral(">kvsb1:[^<]*<"));
    text.replace(protectedValue, QStringLiteral(">{protected}<"));
    return text;
}

// From an empty store, one load writes every default to the file, and the file must equal the
// golden fixture exactly. The store still reads the password back as "zolvquent", while the file
// text must not contain it.
TEST_F(ConfigForm, FirstStartWritesEveryDefault)
{
    auto form = makeForm();
    form->LoadSettings();

    const QString golden = QString::fromUtf8(testfiles::contentOf(QStringLiteral(KV_WORKPLACE_FIXTURES "/regparams_first_start.xml")).value_or(QByteArray()));
    EXPECT_EQ(comparableSettingsFile(dir.path()).toStdString(), golden.toStdString());
    EXPECT_EQ(control<QLabel>(*form, "lblVerBase")->text(), QStringLiteral("Версия - 45"));
    EXPECT_EQ(control<QLabel>(*form, "lblVerProg")->text(), QStringLiteral(KVIRON_VERSION));
    EXPECT_FALSE(control<QPushButton>(*form, "btnUpdate")->isEnabled());
    EXPECT_EQ(value("DBParams_KASSA1/DBPassword"), QStringLiteral("zolvquent"));
}

// One stored value, and the text LoadSettings is expected to write back for it after reading it
// into its control.
struct StoredCase
{
    const char *name;
    QString key; // "section/key" with the computer name filled in
    QString stored;
    QString savedBack;
};
// Makes gtest print only the case name, not the QString members.
void PrintTo(const StoredCase &c, std::ostream *os) { *os << c.name; }

class StoredValues : public ConfigForm, public ::testing::WithParamInterface<StoredCase>
{};

// The value is put before makeForm, so it is present both at creation and at loading.
TEST_P(StoredValues, ReadAndWrittenBack)
{
    const StoredCase &c = GetParam();
    put(c.key, c.stored);
    auto form = makeForm();
    form->LoadSettings();
    EXPECT_EQ(value(c.key), c.savedBack);
}

// Worked examples: "yes" for the GNVLP flag comes back "1" and only "0" unchecks it; "true" for a
// device flag comes back "0"; "7,9" and "7.9" come back "7"; unreadable numbers fall back ("abc"
// to "5", "" baud to "8"); a date not in dd.MM.yyyy falls back to "01.01.2001"; an unknown pay
// type name is kept as stored.
INSTANTIATE_TEST_SUITE_P(Settings, StoredValues,
                         ::testing::Values(StoredCase{"GnvlpAnyTextButZeroChecks", "Discounts/GNVLP_discount_is_enabled", "yes", "1"},
                                           StoredCase{"GnvlpZeroUnchecks", "Discounts/GNVLP_discount_is_enabled", "0", "0"},
                                           StoredCase{"FlagOtherThanOneIsOff", "Devices_KASSA1/Использовать ККМ", "true", "0"},
                                           StoredCase{"MinNacenkaTruncated", "Discounts/Min_nacenka", "7,9", "7"},
                                           StoredCase{"MinNacenkaWithPoint", "Discounts/Min_nacenka", "7.9", "7"},
                                           StoredCase{"MinNacenkaUnreadable", "Discounts/Min_nacenka", "abc", "5"},
                                           StoredCase{"TypeKKMUnreadable", "Devices_KASSA1/Вид ККМ", "x", "0"},
                                           StoredCase{"TypeKKMOutOfRange", "Devices_KASSA1/Вид ККМ", "12", "0"},
                                           StoredCase{"BaudRateUnreadable", "Devices_KASSA1/ККМ скорость", "", "8"},
                                           StoredCase{"PeriodUnreadable", "Params/Период истекающих сроков годности", "?", "5"},
                                           StoredCase{"TimeoutUnreadable", "Devices_KASSA1/ККМ таймаут", "долго", "50"},
                                           StoredCase{"DateKept", "Params/Start_Data_Work", "14.12.2026", "14.12.2026"},
                                           StoredCase{"DateInOtherFormatFallsBack", "Params/Start_Data_Work", "2026-12-14", "01.01.2001"},
                                           StoredCase{"ColorKept", "Params/Выделение истекающих сроков годности", "65280", "65280"},
                                           StoredCase{"PayTypeMatching", "Check/Тип оплаты 2", "Кредитной картой", "Кредитной картой"},
                                           StoredCase{"PayTypeUnknownKept", "Check/Тип оплаты 3", "Переименованный", "Переименованный"},
                                           StoredCase{"TemplateTextKept", "Params/Печатная форма товарного чека", "мой.fr3", "мой.fr3"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Under the US default locale, "03.04.2025" would read month-first as March 4; the form must give
// April 3. The previous locale is restored before the checks, so a failing check cannot leave it
// changed.
TEST_F(ConfigForm, DateIsReadDayFirstWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    put("Params/Start_Data_Work", "03.04.2025");
    auto form = makeForm();
    form->LoadSettings();
    QLocale::setDefault(previous);
    EXPECT_EQ(control<QDateEdit>(*form, "dtNakladClosed")->date(), QDate(2025, 4, 3));
    EXPECT_EQ(value("Params/Start_Data_Work"), QStringLiteral("03.04.2025"));
}

// TFilePrint::outputFolder is global, and the form sets it from the setting with a trailing '/'
// added.
TEST_F(ConfigForm, FilePrinterFolderComesFromItsSetting)
{
    const QString folder = dir.filePath(QStringLiteral("share"));
    put(QStringLiteral("Params/") + QString::fromUtf8(kFilePrinterFolderKey), folder);
    auto form = makeForm();
    form->LoadSettings();
    EXPECT_EQ(TFilePrint::outputFolder(), folder + QLatin1Char('/'));
    // An emptied setting brings back the default folder "prn" of the program folder.
    put(QStringLiteral("Params/") + QString::fromUtf8(kFilePrinterFolderKey), QString());
    form->LoadSettings();
    EXPECT_TRUE(TFilePrint::outputFolder().endsWith(QStringLiteral("/prn/"))) << TFilePrint::outputFolder().toStdString();
}

// A stored name that is not in the list selects nothing, index -1, and is kept. The box holds an
// empty item first, then the two types.
TEST_F(ConfigForm, UnknownPayTypeShowsNothingUntilChosen)
{
    put("Check/Тип оплаты 1", "Старое имя");
    auto form = makeForm();
    form->LoadSettings();
    auto *box = control<QComboBox>(*form, "cbPayType1");
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->count(), 3); // the empty item and the two types
    EXPECT_EQ(box->itemText(0), QString());

    // The user picks a type: that one is stored from now on.
    box->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it is
    // emitted here to act like a user's pick.
    emit box->activated(2);
    form->SaveSettings();
    EXPECT_EQ(value("Check/Тип оплаты 1"), QStringLiteral("Кредитной картой"));
}

// The user name is read when the form is created; the later "CHANGED" is ignored by LoadSettings
// and overwritten with "KASSIR".
TEST_F(ConfigForm, ConnectionSettingsLoadOnlyAtCreation)
{
    put("DBParams_KASSA1/DBUser", "KASSIR");
    auto form = makeForm();
    put("DBParams_KASSA1/DBUser", "CHANGED");
    form->LoadSettings();
    EXPECT_EQ(control<QLineEdit>(*form, "edtUserName")->text(), QStringLiteral("KASSIR"));
    EXPECT_EQ(value("DBParams_KASSA1/DBUser"), QStringLiteral("KASSIR"));
}

// The form edits the model: a field's change is the model's at once, the store's once
// saved; a value the model changes elsewhere shows in its field.
TEST_F(ConfigForm, FieldsEditTheModelAndShowItsChanges)
{
    auto form = makeForm();
    form->LoadSettings();
    // Without the config edit right the form is read-only, as
    // WithoutConfigEditRightTheFormIsReadOnly shows, so the typing below would not reach the
    // model.
    RightFlags rights{};
    rights[std::size_t(Right::EN_CONFIG_EDIT)] = true;
    model->setCurrentUser(1, QStringLiteral("Администратор"), rights);
    auto *inn = control<QLineEdit>(*form, "edtINN");
    QTest::keyClicks(inn, "7701234567");
    // Baud list index 3 is "9600" in the model, while the store keeps the index, "3", once saved.
    control<QComboBox>(*form, "cbBaudRate")->setCurrentIndex(3);
    EXPECT_EQ(model->settings().inn, QStringLiteral("7701234567"));
    EXPECT_EQ(model->settings().baudRate, QStringLiteral("9600"));
    // Before the save the store does not yet hold the typed INN.
    EXPECT_NE(value("Params/ИНН организации"), QStringLiteral("7701234567"));
    QTest::mouseClick(control<QPushButton>(*form, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(value("Params/ИНН организации"), QStringLiteral("7701234567"));
    EXPECT_EQ(value("Devices_KASSA1/ККМ скорость"), QStringLiteral("3"));

    // A change made through the model shows in its field, while the INN field keeps the text typed
    // earlier.
    ASSERT_TRUE(model->setStartDataWork(QDate(2026, 12, 15)));
    EXPECT_EQ(control<QDateEdit>(*form, "dtNakladClosed")->date(), QDate(2026, 12, 15));
    EXPECT_EQ(control<QLineEdit>(*form, "edtINN")->text(), QStringLiteral("7701234567"));
}

TEST_F(ConfigForm, UpdateButtonFollowsTheDescriptor)
{
    service_.resetRoutes();
    // A 200 reply with a version line enables the update button, given the scoped update key
    // below.
    service_.setReply("/downloads/Zizudivezur/ver.ini", {200, "LastVersion=99.1\r\nLastConfig=1\r\n"});
    const ScopedUpdateKey key(ScopedUpdateKey::someKey());
    auto form = makeForm();
    form->LoadSettings();
    EXPECT_TRUE(control<QPushButton>(*form, "btnUpdate")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(*form, "edtServerAddress")->text(), service_.address());
}

TEST_F(ConfigForm, PanelsFollowTheirCheckBoxes)
{
    put("Devices_KASSA1/Использовать ККМ", "0");
    put("Internet_KASSA1/Использовать прокси-сервер", "1");
    auto form = makeForm();
    form->LoadSettings();
    // The fields show while their box is on; the panels take the height their layouts ask.
    EXPECT_FALSE(control<QWidget>(*form, "cbTypeKKM")->isVisibleTo(control<QWidget>(*form, "pnlUseKKM")));
    EXPECT_FALSE(control<QWidget>(*form, "cbPayType1")->isVisibleTo(control<QWidget>(*form, "pnlUseKKM")));
    EXPECT_TRUE(control<QWidget>(*form, "edtProxyAddress")->isVisibleTo(control<QWidget>(*form, "pnlProxy")));
    control<QCheckBox>(*form, "cbUseKKM")->setChecked(true);
    control<QCheckBox>(*form, "cbUseProxy")->setChecked(false);
    EXPECT_TRUE(control<QWidget>(*form, "cbTypeKKM")->isVisibleTo(control<QWidget>(*form, "pnlUseKKM")));
    EXPECT_TRUE(control<QWidget>(*form, "cbPayType1")->isVisibleTo(control<QWidget>(*form, "pnlUseKKM")));
    EXPECT_FALSE(control<QWidget>(*form, "edtProxyAddress")->isVisibleTo(control<QWidget>(*form, "pnlProxy")));
    // QWIDGETSIZE_MAX means the panel's height is not capped, so its layout decides it.
    EXPECT_EQ(control<QWidget>(*form, "pnlUseKKM")->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(control<QWidget>(*form, "pnlProxy")->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST_F(ConfigForm, WithoutConfigEditRightTheFormIsReadOnly)
{
    auto form = makeForm();
    form->LoadSettings();
    RightFlags viewOnly{};
    viewOnly[std::size_t(Right::EN_CONFIG_VIEW)] = true;
    // View-only rights make the editing controls read-only or disabled and disable saving.
    model->setCurrentUser(3, "Кассир", viewOnly);
    EXPECT_TRUE(control<QLineEdit>(*form, "edtNameOrg")->isReadOnly());
    EXPECT_FALSE(control<QCheckBox>(*form, "cbUseKKM")->isEnabled());
    EXPECT_FALSE(control<QComboBox>(*form, "cbTypeKKM")->isEnabled());
    EXPECT_TRUE(control<TFileNameEdit>(*form, "edtDirForms")->lineEdit()->isReadOnly());
    EXPECT_FALSE(control<QPushButton>(*form, "btnSave")->isEnabled());
    // Backup, MNN loading and import stay available.
    EXPECT_TRUE(control<QPushButton>(*form, "btnBackupNow")->isEnabled());
    // Only object names identify these buttons; sBitBtn2 is the MNN loading button, as the comment
    // above lists.
    EXPECT_TRUE(control<QPushButton>(*form, "sBitBtn2")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*form, "btnImportExecute")->isEnabled());

    RightFlags editor = viewOnly;
    editor[std::size_t(Right::EN_CONFIG_EDIT)] = true;
    model->setCurrentUser(1, "Администратор", editor);
    EXPECT_FALSE(control<QLineEdit>(*form, "edtNameOrg")->isReadOnly());
    EXPECT_TRUE(control<QPushButton>(*form, "btnSave")->isEnabled());
}

TEST_F(ConfigForm, TypedViewReadsTheControls)
{
    put("Params/Наименование организации", "Аптека №1");
    put("Devices_KASSA1/ККМ порт", "2");
    put("Devices_KASSA1/Вид ККМ", "4");
    auto form = makeForm();
    form->LoadSettings();
    // The typed view of the settings is read after loading. Stored port "2" shows as "COM3" and
    // type "4" as 4. The unset baud rate takes the default index 8, "115200", and the unset date
    // takes 2001-01-01.
    const DeskSettings s = model->settings();
    EXPECT_EQ(s.nameOrg, QStringLiteral("Аптека №1"));
    EXPECT_EQ(s.portKKM, QStringLiteral("COM3"));
    EXPECT_EQ(s.baudRate, QStringLiteral("115200"));
    EXPECT_EQ(s.typeKKM, 4);
    EXPECT_EQ(s.startDataWork, QDate(2001, 1, 1));
    EXPECT_EQ(s.payTypes[0], QStringLiteral("Наличными"));
    EXPECT_EQ(s.payTypes[1], QString());
    EXPECT_EQ(s.dbPassword, QStringLiteral("zolvquent"));
}

}

namespace {

// A value the store refuses is reported with the store's own text and stays in
// its field; the store keeps what it had.
TEST_F(ConfigForm, RefusedValueIsShownAndKeptInItsField)
{
    // Records the messages the form shows instead of opening boxes, so the test can count and read
    // them.
    ui::ScopedMessageFake messages;
    put("Params/Адрес точки", "ул. Ленина, 1");
    auto form = makeForm();
    form->LoadSettings();
    RightFlags rights{};
    rights[std::size_t(Right::EN_CONFIG_EDIT)] = true;
    model->setCurrentUser(1, QStringLiteral("Администратор"), rights);
    auto *address = control<QLineEdit>(*form, "edtPointAddress");
    address->clear();
    // 160 characters, over the 150 the refusal message names. They are sent one key event at a
    // time, so each reaches the field as typing would.
    const QString typed(160, QChar(u'д'));
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, address, Qt::Key_unknown, QString(c), Qt::NoModifier);
    ASSERT_TRUE(messages.shown.isEmpty());

    QTest::mouseClick(control<QPushButton>(*form, "btnSave"), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1);
    // The message names the key with '_' in place of the space, as in "Адрес_точки".
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("длиннее 150 символов и не сохранено"))) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("Адрес_точки")));
    EXPECT_EQ(messages.shown[0].icon, ui::Icon::Error);
    // The refused text stays in the field and the store keeps its old address.
    EXPECT_EQ(address->text(), typed);
    EXPECT_EQ(value("Params/Адрес точки"), QStringLiteral("ул. Ленина, 1"));

    // Shortened, it is saved without a word.
    address->setText(typed.left(150));
    QTest::mouseClick(control<QPushButton>(*form, "btnSave"), Qt::LeftButton);
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(value("Params/Адрес точки"), typed.left(150));
}

}
