/*
 * Defines the table of every setting the settings form edits: each entry pairs a stored section
 * and key with a default text, the form control's name, the kind of text conversion and the
 * DeskSettings field or pay-button slot it fills, plus the item lists that Index settings choose
 * from. sectionName turns a section into the name it is stored under, and defaultOf fills the
 * program folder into a default. DeskModel walks all() in its order both to read and to write, and
 * keys its record of stored texts by the entries' addresses.
 */
#include "workplace/model/ConfigSettings.h"

#include "data/db/IConnectionSettings.h"

namespace configsettings {

// Per-workstation sections take "_" and the computer name, so DBParams on computer "PC1" is stored
// as "DBParams_PC1"; Discounts, Params and Check have one fixed name, shared by every workstation
// that uses the same store.
QString sectionName(Section section, const QString &computerName)
{
    switch (section) {
    case Section::DBParams: return QStringLiteral("DBParams_") + computerName;
    case Section::Internet: return QStringLiteral("Internet_") + computerName;
    case Section::Obmen: return QStringLiteral("Obmen_") + computerName;
    case Section::Discounts: return QStringLiteral("Discounts");
    case Section::Devices: return QStringLiteral("Devices_") + computerName;
    case Section::Params: return QStringLiteral("Params");
    case Section::Check: return QStringLiteral("Check");
    }
    // Reached only for a value outside the enum; the result is then an empty section name.
    return {};
}

const QList<Setting> &all()
{
    using S = Section;
    using K = Kind;
    using D = DeskSettings;
    // Built once, on the first call, and never rebuilt: DeskModel keys its hash by the addresses
    // of these entries, so they must stay in place for the program's life. The trailing fields
    // are, in order, the choices list, the maximum and the connection mark; only the five DBParams
    // entries that pass true are connection settings, which the model loads in its constructor
    // rather than in load().
    static const QList<Setting> table = {
        {S::Internet, "Использовать прокси-сервер", "0", "cbUseProxy", K::Flag, &D::useProxy},
        {S::Internet, "Адрес прокси-сервера", "", "edtProxyAddress", K::Text, &D::proxyAddress},
        {S::Internet, "Порт прокси-сервера", "3128", "edtProxyPort", K::Text, &D::proxyPort},
        {S::Internet, "Пользователь прокси-сервера", "", "edtProxyUser", K::Text, &D::proxyUser},
        {S::Internet, "Пароль пользователя прокси-сервера", "", "edtProxyPassword", K::Text, &D::proxyPassword},

        {S::DBParams, "DBName", QStringLiteral("{program}") + kDefaultDBFileName, "edtDBFileName", K::Text, &D::dbName, nullptr, 0, true},
        {S::DBParams, "DBUser", kDefaultDBUser, "edtUserName", K::Text, &D::dbUser, nullptr, 0, true},
        {S::DBParams, "DBPassword", kDefaultDBPassword, "edtUserPassword", K::Text, &D::dbPassword, nullptr, 0, true},
        {S::DBParams, "DBDLLName", kDefaultDBClientLibrary, "edtDLLName", K::Text, &D::dbClientLibrary, nullptr, 0, true},
        {S::DBParams, "DBCharset", kDefaultDBCharset, "edtCharsetName", K::Text, &D::dbCharset, nullptr, 0, true},
        {S::DBParams, "Backup_With_ZOtch", "1", "cbBackupWithZOtch", K::Flag, &D::backupWithZOtch},
        {S::DBParams, "Extended_ZOtch", "1", "cbExtendedZOtch", K::Flag, &D::extendedZOtch},
        {S::DBParams, "Print_Info_After_ZOtch", "1", "cbPrintInfoKKM", K::Flag, &D::printInfoAfterZOtch},
        {S::DBParams, "Spisanie_After_ZOtch", "1", "cbSpisanieAfterZOtch", K::Flag, &D::spisanieAfterZOtch},

        {S::Obmen, "Каталог импорта", "", "edtDirImport", K::Text, &D::dirImport},
        {S::Obmen, "Каталог печатных форм", "{program}Forms", "edtDirForms", K::Text, &D::dirForms},
        {S::Obmen, "Принтер для печати", "", "edtNamePrinter", K::Text, &D::printerName},
        {S::Obmen, "Запуск программы автообмена", "0", "cbStartObmen", K::Flag, &D::startObmen},

        {S::Discounts, "GNVLP_discount_is_enabled", "1", "frmDiscountOnGNVLS", K::FlagUnlessZero, &D::gnvlpDiscountEnabled},
        {S::Discounts, "Min_nacenka", "5", "edtMinDiscount", K::WholeOfDecimal, &D::minNacenka, nullptr, 1000},

        {S::Devices, "Использовать ККМ", "1", "cbUseKKM", K::Flag, &D::useKKM},
        {S::Devices, "Вид ККМ", "0", "cbTypeKKM", K::Index, &D::typeKKM, kkmTypes},
        {S::Devices, "ККМ порт", "0", "cbPortKKM", K::Index, &D::portKKM, comPorts},
        {S::Devices, "ККМ скорость", "8", "cbBaudRate", K::Index, &D::baudRate, baudRates},
        {S::Devices, "ККМ таймаут", "50", "edtTimeout", K::Whole, &D::timeoutKKM, nullptr, 1000000},
        {S::Devices, "Пароль кассира", kDefaultKKMPassword, "edtKKMPassword", K::Text, &D::kkmPassword},

        {S::Params, "Наименование организации", "", "edtNameOrg", K::Text, &D::nameOrg},
        {S::Params, "Код торгового зала", "", "edtPointCode", K::Text, &D::pointCode},
        {S::Params, "Start_Data_Work", "01.01.2001", "dtNakladClosed", K::Date, &D::startDataWork},
        {S::Params, "Адрес точки", "", "edtPointAddress", K::Text, &D::pointAddress},
        {S::Params, "Телефон организации", "", "edtPhoneOrg", K::Text, &D::phoneOrg},
        {S::Params, "ИНН организации", "", "edtINN", K::Text, &D::inn},
        {S::Params, "Период истекающих сроков годности", "5", "cbGDateSrok", K::Index, &D::gDateSrokIndex, expiryPeriods},
        {S::Params, "Выделение истекающих сроков годности", "255", "clGDateSelColor", K::Color, &D::gDateSelColor},
        {S::Params, "Печатная форма ценников", "", "edtFormCennik", K::Text, &D::formCennik},
        {S::Params, "Предварительный просмотр ценников", "0", "cbPreviewCenniki", K::Flag, &D::previewCenniki},
        {S::Params, "Печатная форма этикеток", "", "edtFormEtiketka", K::Text, &D::formEtiketka},
        {S::Params, "Предварительный просмотр этикетки", "0", "cbPreviewEtiketki", K::Flag, &D::previewEtiketki},
        {S::Params, "Печатная форма стелажек", "", "edtFormStelag", K::Text, &D::formStelag},
        {S::Params, "Предварительный просмотр стелажек", "0", "cbPreviewStelag", K::Flag, &D::previewStelag},
        {S::Params, "Печатная форма товарного чека", "КвиронУчет_Товарный чек.fr3", "edtFormTorgCheck", K::Text, &D::formTorgCheck},
        {S::Params, "Предварительный просмотр товарного чека", "0", "cbPreviewTovCheck", K::Flag, &D::previewTovCheck},

        {S::Check, "Тип оплаты 1", "Наличными", "cbPayType1", K::PayType, PayTypeSlot{0}},
        {S::Check, "Тип оплаты 2", "", "cbPayType2", K::PayType, PayTypeSlot{1}},
        {S::Check, "Тип оплаты 3", "", "cbPayType3", K::PayType, PayTypeSlot{2}},
        {S::Check, "Тип оплаты 4", "Кредитной картой", "cbPayType4", K::PayType, PayTypeSlot{3}},
    };
    // The reference is to the static table, so entry addresses taken from it stay valid.
    return table;
}

// An Index setting stores the item's position as text, so the default "0" of "Вид ККМ" selects the
// first item here; reordering these items changes what every stored index means.
const QStringList &kkmTypes()
{
    static const QStringList items{QStringLiteral("Тестовая ККМ"),
                                   QStringLiteral("Davuvezaduz Штрих-М"),
                                   QStringLiteral("Davuvezaduz Атол"),
                                   QStringLiteral("Принтер Windows"),
                                   QStringLiteral("Принтер ESC"),
                                   QStringLiteral("Принтер Штрих-500"),
                                   QStringLiteral("Файловая печать"),
                                   QStringLiteral("Davuvezaduz Атол без ЭКЛЗ"),
                                   QStringLiteral("Davuvezaduz Штрих без ЭКЛЗ")};
    return items;
}

const QStringList &comPorts()
{
    // Filled once by the lambda with "COM1" to "COM32", so index 0 is COM1 and the default "0" of
    // "ККМ порт" selects COM1.
    static const QStringList items = [] {
        QStringList ports;
        for (int i = 1; i <= 32; ++i)
            ports << QStringLiteral("COM%1").arg(i);
        return ports;
    }();
    return items;
}

const QStringList &baudRates()
{
    // The default "8" of "ККМ скорость" is an index: the ninth item, "115200".
    static const QStringList items{"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"};
    return items;
}

const QStringList &expiryPeriods()
{
    // Twelve items; the default "5" of "Период истекающих сроков годности" selects the sixth, "6
    // месяцев".
    static const QStringList items{QStringLiteral("1 месяц"),   QStringLiteral("2 месяца"),   QStringLiteral("3 месяца"),   QStringLiteral("4 месяца"),
                                   QStringLiteral("5 месяцев"), QStringLiteral("6 месяцев"),  QStringLiteral("7 месяцев"),  QStringLiteral("8 месяцев"),
                                   QStringLiteral("9 месяцев"), QStringLiteral("10 месяцев"), QStringLiteral("11 месяцев"), QStringLiteral("1 год")};
    return items;
}

QString defaultOf(const Setting &setting, const QString &programFolder)
{
    QString value = setting.defaultValue;
    // Every "{program}" is replaced by the folder plus "/": with the folder "C:/Kviron",
    // "{program}Forms" becomes "C:/Kviron/Forms". Defaults without the marker come back unchanged.
    value.replace(QStringLiteral("{program}"), programFolder + '/');
    return value;
}

}
