/*
 * Holds the settings form's table of settings and two helpers that turn an entry into the store's
 * section name and its default text. Each entry pairs a section and a key in the store with a
 * default, the object name of the control that shows it, and how that control reads and writes the
 * text. The database, internet, exchange and device sections are kept per workstation by adding
 * the computer name; Discounts, Params and Check are shared.
 */
#include "workplace/config/ConfigSettings.h"

#include "data/db/IConnectionSettings.h"

namespace configsettings {

QString sectionName(Section section, const QString &computerName)
{
    switch (section) {
    // On a computer named DESK1 the database settings live in section DBParams_DESK1, so each
    // workstation keeps its own connection.
    case Section::DBParams: return QStringLiteral("DBParams_") + computerName;
    case Section::Internet: return QStringLiteral("Internet_") + computerName;
    case Section::Obmen: return QStringLiteral("Obmen_") + computerName;
    // Sections without the computer name are read and written by every workstation that uses the
    // same store.
    case Section::Discounts: return QStringLiteral("Discounts");
    case Section::Devices: return QStringLiteral("Devices_") + computerName;
    case Section::Params: return QStringLiteral("Params");
    case Section::Check: return QStringLiteral("Check");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return {};
}

const QList<Setting> &all()
{
    using S = Section;
    using K = Kind;
    // Built once on first call and handed out by reference; entry order is the save order, so a
    // new entry goes where it should be written. The five DBParams entries marked true are the
    // connection settings, with defaults from the constants of data/db/IConnectionSettings.h.
    static const QList<Setting> table = {
        {S::Internet, "Использовать прокси-сервер", "0", "cbUseProxy", K::Flag},
        {S::Internet, "Адрес прокси-сервера", "", "edtProxyAddress", K::Text},
        {S::Internet, "Порт прокси-сервера", "3128", "edtProxyPort", K::Text},
        {S::Internet, "Пользователь прокси-сервера", "", "edtProxyUser", K::Text},
        {S::Internet, "Пароль пользователя прокси-сервера", "", "edtProxyPassword", K::Text},

        {S::DBParams, "DBName", QStringLiteral("{program}") + kDefaultDBFileName, "edtDBFileName", K::Text, true},
        {S::DBParams, "DBUser", kDefaultDBUser, "edtUserName", K::Text, true},
        {S::DBParams, "DBPassword", kDefaultDBPassword, "edtUserPassword", K::Text, true},
        {S::DBParams, "DBDLLName", kDefaultDBClientLibrary, "edtDLLName", K::Text, true},
        {S::DBParams, "DBCharset", kDefaultDBCharset, "edtCharsetName", K::Text, true},
        {S::DBParams, "Backup_With_ZOtch", "1", "cbBackupWithZOtch", K::Flag},
        {S::DBParams, "Extended_ZOtch", "1", "cbExtendedZOtch", K::Flag},
        {S::DBParams, "Print_Info_After_ZOtch", "1", "cbPrintInfoKKM", K::Flag},
        {S::DBParams, "Spisanie_After_ZOtch", "1", "cbSpisanieAfterZOtch", K::Flag},

        {S::Obmen, "Каталог импорта", "", "edtDirImport", K::Text},
        {S::Obmen, "Каталог печатных форм", "{program}Forms", "edtDirForms", K::Text},
        {S::Obmen, "Принтер для печати", "", "edtNamePrinter", K::Text},
        {S::Obmen, "Запуск программы автообмена", "0", "cbStartObmen", K::Flag},

        {S::Discounts, "GNVLP_discount_is_enabled", "1", "frmDiscountOnGNVLS", K::FlagUnlessZero},
        {S::Discounts, "Min_nacenka", "5", "edtMinDiscount", K::WholeOfDecimal},

        {S::Devices, "Использовать ККМ", "1", "cbUseKKM", K::Flag},
        {S::Devices, "Вид ККМ", "0", "cbTypeKKM", K::Index},
        {S::Devices, "ККМ порт", "0", "cbPortKKM", K::Index},
        {S::Devices, "ККМ скорость", "8", "cbBaudRate", K::Index},
        {S::Devices, "ККМ таймаут", "50", "edtTimeout", K::Whole},
        {S::Devices, "Пароль кассира", kDefaultKKMPassword, "edtKKMPassword", K::Text},

        {S::Params, "Наименование организации", "", "edtNameOrg", K::Text},
        {S::Params, "Код торгового зала", "", "edtPointCode", K::Text},
        {S::Params, "Start_Data_Work", "01.01.2001", "dtNakladClosed", K::Date},
        {S::Params, "Адрес точки", "", "edtPointAddress", K::Text},
        {S::Params, "Телефон организации", "", "edtPhoneOrg", K::Text},
        {S::Params, "ИНН организации", "", "edtINN", K::Text},
        {S::Params, "Период истекающих сроков годности", "5", "cbGDateSrok", K::Index},
        {S::Params, "Выделение истекающих сроков годности", "255", "clGDateSelColor", K::Color},
        {S::Params, "Печатная форма ценников", "", "edtFormCennik", K::Text},
        {S::Params, "Предварительный просмотр ценников", "0", "cbPreviewCenniki", K::Flag},
        {S::Params, "Печатная форма этикеток", "", "edtFormEtiketka", K::Text},
        {S::Params, "Предварительный просмотр этикетки", "0", "cbPreviewEtiketki", K::Flag},
        {S::Params, "Печатная форма стелажек", "", "edtFormStelag", K::Text},
        {S::Params, "Предварительный просмотр стелажек", "0", "cbPreviewStelag", K::Flag},
        {S::Params, "Печатная форма товарного чека", "КвиронУчет_Товарный чек.fr3", "edtFormTorgCheck", K::Text},
        {S::Params, "Предварительный просмотр товарного чека", "0", "cbPreviewTovCheck", K::Flag},

        {S::Check, "Тип оплаты 1", "Наличными", "cbPayType1", K::PayType},
        {S::Check, "Тип оплаты 2", "", "cbPayType2", K::PayType},
        {S::Check, "Тип оплаты 3", "", "cbPayType3", K::PayType},
        {S::Check, "Тип оплаты 4", "Кредитной картой", "cbPayType4", K::PayType},
    };
    // The same table object is returned on every call, so callers may keep the reference.
    return table;
}

QString defaultOf(const Setting &setting, const QString &programFolder)
{
    // Defaults are plain text whatever the kind; flags and indexes are stored as their decimal
    // text.
    QString value = setting.defaultValue;
    // Every "{program}" becomes the folder plus a slash: with folder /opt/desk, "{program}Forms"
    // gives "/opt/desk/Forms"; a default without the marker is returned unchanged.
    value.replace(QStringLiteral("{program}"), programFolder + '/');
    return value;
}

}
