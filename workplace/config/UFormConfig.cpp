/*
 * Builds the settings form and keeps it in step with the desk model. The build functions name each
 * widget after a control in configsettings::all(), so showSetting, valueOf, watchEdits and
 * applyEditRight find every control by name and treat it by its setting's kind. Edits go to the
 * model through model_.edit as they happen, and the model's signals refill the widgets, with
 * showing_ keeping a fill from echoing back. attachDatabase puts the users, discount, hot key and
 * pay type data on one transaction behind three grids; saving commits grid edits, the settings and
 * that transaction.
 */
#include "workplace/config/UFormConfig.h"

#include "workplace/model/ConfigSettings.h"
#include "workplace/model/DeskModel.h"
#include "workplace/model/SettingText.h"
#include "workplace/config/FileNameEdit.h"
#include "workplace/config/UsersEditor.h"
#include "workplace/hotkeys/USelectHotKeys.h"
#include "workplace/hotkeys/ShortKeyCode.h"
#include "platform/db/Attachment.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"
#include "data/ui/grid/ColorSwatch.h"
#include "data/net/WebServiceAddress.h"
#include "platform/ui/NamedWidget.h"
#include "workplace/update/SelfUpdate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmConfig *frmConfig = nullptr;

using configsettings::Kind;
using configsettings::Setting;

namespace {

// The template choosers start on kTemplateFilter, which is one of the entries listed in
// kTemplateFilters.
const QString kTemplateFilters = QStringLiteral("Все файлы (*.*);;Печатные формы (*.fr3)");
const QString kTemplateFilter = QStringLiteral("Печатные формы (*.fr3)");

using ui::named;

QCheckBox *checkBox(const char *name, const QString &caption) { return named<QCheckBox>(name, caption); }

// Items keep their order, so an Index setting stored as "2" shows the third item, and valueOf
// stores the position back the same way.
QComboBox *list(const char *name, const QStringList &items)
{
    auto *box = named<QComboBox>(name);
    box->addItems(items);
    return box;
}

// Every print template field is a file chooser with the same filter list and preset, so the four
// template rows behave alike.
TFileNameEdit *templateField(const char *name) { return named<TFileNameEdit>(name, TFileNameEdit::Mode::File, nullptr, kTemplateFilters, kTemplateFilter); }

// The grid is parented to the group and appended to the group's layout; callers that want it on
// top move it afterwards with insertWidget, as the users and discounts grids do.
grid::DataGrid *gridIn(QGroupBox *group, const char *name)
{
    auto *grid = named<grid::DataGrid>(name, group);
    group->layout()->addWidget(grid);
    return grid;
}

// Flags are stored as "1" or "0"; showSetting treats only "1" as checked.
QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The highest value of a number field, as the settings table limits it.
int maximumOf(std::string_view control)
{
    // The first setting with this control name wins; a name the table lacks gives 0, which narrows
    // the spin box to the range 0 to 0.
    for (const Setting &setting : configsettings::all()) {
        if (setting.control == control)
            return setting.maximum;
    }
    return 0;
}

} // namespace

TfrmConfig::TfrmConfig(desk::DeskModel &model, QWidget *parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Настройки"));

    // The tabs show in the order they are added; showConnectionPage and applyEditRight find the
    // database tab by its widget, not by its index.
    sPageControl1 = named<QTabWidget>("sPageControl1");
    sPageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; }"));
    tsMainParams = named<QWidget>("tsMainParams");
    tsDB = named<QWidget>("tsDB");
    tsUsersDiscounts = named<QWidget>("tsUsersDiscounts");
    tsVisualSettings = named<QWidget>("tsVisualSettings");
    tsPrinting = named<QWidget>("tsPrinting");
    sPageControl1->addTab(tsMainParams, QStringLiteral("Основные параметры"));
    sPageControl1->addTab(tsDB, QStringLiteral("Данные"));
    sPageControl1->addTab(tsUsersDiscounts, QStringLiteral("Скидки / Пользователи"));
    sPageControl1->addTab(tsVisualSettings, QStringLiteral("Оформление"));
    sPageControl1->addTab(tsPrinting, QStringLiteral("Печатные формы"));
    // The build functions must run before the connects below, since they create btnUpdate,
    // sBitBtn1, cbUseKKM, edtDirForms and the other widgets those connects dereference.
    buildMainParams();
    buildData();
    buildUsersDiscounts();
    buildVisual();
    buildPrinting();

    btnSave = named<QPushButton>("btnSave", QStringLiteral("Сохранить"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSave);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sPageControl1);
    layout->addLayout(bottom);

    // grpUsers and grpDiscounts got empty vertical layouts in buildUsersDiscounts; each button row
    // goes into them now, and the grids that attachDatabase adds later are inserted above it at
    // index 0.
    btnAddUser = named<QPushButton>("btnAddUser", QStringLiteral("Добавить пользователя"));
    btnDeleteUser = named<QPushButton>("btnDeleteUser", QStringLiteral("Удалить пользователя"));
    btnAddDiscount = named<QPushButton>("btnAddDiscount", QStringLiteral("Добавить скидку"));
    btnDeleteDiscount = named<QPushButton>("btnDeleteDiscount", QStringLiteral("Удалить скидку"));
    // Each tuple pairs a group with its add and remove buttons, so both groups get the same row of
    // two buttons and a stretch.
    for (auto [group, add, remove] : {std::tuple{grpUsers, btnAddUser, btnDeleteUser}, std::tuple{grpDiscounts, btnAddDiscount, btnDeleteDiscount}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(add);
        row->addWidget(remove);
        row->addStretch();
        static_cast<QVBoxLayout *>(group->layout())->addLayout(row);
    }
    connect(btnAddUser, &QPushButton::clicked, this, ui::guard([this] { btnAddUserClick(); }));
    connect(btnDeleteUser, &QPushButton::clicked, this, ui::guard([this] { btnDeleteUserClick(); }));
    connect(btnAddDiscount, &QPushButton::clicked, this, ui::guard([this] { btnAddDiscountClick(); }));
    connect(btnDeleteDiscount, &QPushButton::clicked, this, ui::guard([this] { btnDeleteDiscountClick(); }));

    connect(btnSave, &QPushButton::clicked, this, ui::guard([this] { btnSaveClick(); }));
    connect(btnUpdate, &QPushButton::clicked, this, ui::guard([this] { btnUpdateClick(); }));
    connect(btnBackupNow, &QPushButton::clicked, this, ui::guard([this] { btnBackupNowClick(); }));
    connect(sBitBtn1, &QPushButton::clicked, this, ui::guard([this] { sBitBtn1Click(); }));
    connect(sBitBtn2, &QPushButton::clicked, this, ui::guard([this] { sBitBtn2Click(); }));
    connect(btnImportExecute, &QPushButton::clicked, this, ui::guard([this] { btnImportExecuteClick(); }));
    connect(cbUseKKM, &QCheckBox::toggled, this, ui::guard([this] { cbUseKKMClick(); }));
    connect(cbUseProxy, &QCheckBox::toggled, this, ui::guard([this] { cbUseProxyClick(); }));
    connect(edtDirForms, &TFileNameEdit::textChanged, this, ui::guard([this] { edtDirFormsChange(); }));
    // The import button starts from the timer's current state and then follows its enabledChanged
    // signal, so it is only clickable while the timer is enabled.
    btnImportExecute->setEnabled(model_.importTimer().isEnabled());
    connect(&model_.importTimer(), &desk::ImportTimer::enabledChanged, btnImportExecute, &QPushButton::setEnabled);
    // A settingsChanged refills every control; showSettings sets showing_ so the refill does not
    // go back to the model as edits.
    connect(&model_, &desk::DeskModel::settingsChanged, this, [this] { showSettings(); });
    // New pay type names rebuild the four pay type lists under showing_.
    connect(&model_, &desk::DeskModel::payTypeNamesChanged, this, [this] { fillPayTypeLists(); });
    connect(&model_, &desk::DeskModel::updateOfferedChanged, btnUpdate, &QPushButton::setEnabled);
    // A change of user re-applies the edit right to every setting control, the buttons and the
    // grid columns.
    connect(&model_, &desk::DeskModel::userChanged, this, [this] { applyEditRight(); });
    connect(&model_, &desk::DeskModel::settingsSaved, this, &TfrmConfig::settingsSaved);
    connect(&model_, &desk::DeskModel::connectionSaved, this,
            [this](bool databaseChanged) { ui::showUnderTitle(connectionSavedText(model_.settings().dbName, databaseChanged), ui::Icon::Information); });

    // FormCreate: the connection settings the model loaded; a form made after the
    // model's load shows the rest too.
    if (model_.loaded()) {
        // A model that loaded before this form existed has already sent its signals, so the form
        // reads the update offer, the pay types and all settings itself.
        btnUpdate->setEnabled(model_.updateOffered());
        fillPayTypeLists();
        showSettings();
    } else {
        // Before the load only connection settings are filled, so the database tab shows the
        // stored connection even without a loaded model.
        for (const Setting &setting : configsettings::all()) {
            if (setting.connection)
                showSetting(setting);
        }
    }
    // watchEdits connects after the first fill, so that fill never calls model_.edit; later fills
    // rely on showing_ instead.
    watchEdits();
    // Runs last because it walks every setting's control, which only exists once all build
    // functions have run.
    applyEditRight();
}

TfrmConfig::~TfrmConfig()
{
    // Resets the global only when it still points at this form, so destroying another instance
    // leaves it in place.
    if (frmConfig == this)
        frmConfig = nullptr;
}

void TfrmConfig::buildMainParams()
{
    btnUpdate = named<QPushButton>("btnUpdate", QStringLiteral("Обновить программу"));
    // Stays off until the model offers an update, through updateOfferedChanged or the
    // updateOffered read in the constructor.
    btnUpdate->setEnabled(false);
    lblVerProg = named<QLabel>("lblVerProg");
    lblVerBase = named<QLabel>("lblVerBase");
    auto *update = new QGroupBox;
    auto *updateLayout = new QFormLayout(update);
    updateLayout->addRow(btnUpdate);
    updateLayout->addRow(QStringLiteral("Версия программы"), lblVerProg);
    updateLayout->addRow(QStringLiteral("Версия базы"), lblVerBase);

    pnlUseKKM = named<QWidget>("pnlUseKKM");
    cbUseKKM = checkBox("cbUseKKM", QStringLiteral("Использовать ККМ"));
    cbTypeKKM = list("cbTypeKKM", configsettings::kkmTypes());
    cbPortKKM = list("cbPortKKM", configsettings::comPorts());
    cbBaudRate = list("cbBaudRate", configsettings::baudRates());
    edtTimeout = named<QSpinBox>("edtTimeout");
    // Range 0 to the table's maximum for edtTimeout, so the spin box cannot hold a value above
    // what the setting allows.
    edtTimeout->setRange(0, maximumOf("edtTimeout"));
    edtKKMPassword = named<QLineEdit>("edtKKMPassword");
    sBitBtn1 = named<QPushButton>("sBitBtn1", QStringLiteral("Список оснований"));
    // Filled by fillPayTypeLists with a blank first item followed by the model's pay type names.
    cbPayType1 = named<QComboBox>("cbPayType1");
    cbPayType2 = named<QComboBox>("cbPayType2");
    cbPayType3 = named<QComboBox>("cbPayType3");
    cbPayType4 = named<QComboBox>("cbPayType4");
    auto *kkmFields = new QFormLayout;
    kkmFields->addRow(QStringLiteral("Вид ККМ"), cbTypeKKM);
    kkmFields->addRow(QStringLiteral("Порт"), cbPortKKM);
    kkmFields->addRow(QStringLiteral("Скорость"), cbBaudRate);
    kkmFields->addRow(QStringLiteral("Таймаут"), edtTimeout);
    kkmFields->addRow(QStringLiteral("Пароль кассира"), edtKKMPassword);
    auto *bases = new QGroupBox(QStringLiteral("Основания расходов"));
    auto *basesLayout = new QFormLayout(bases);
    basesLayout->addRow(sBitBtn1);
    basesLayout->addRow(QStringLiteral("Тип оплаты 1"), cbPayType1);
    basesLayout->addRow(QStringLiteral("Тип оплаты 2"), cbPayType2);
    basesLayout->addRow(QStringLiteral("Тип оплаты 3"), cbPayType3);
    basesLayout->addRow(QStringLiteral("Тип оплаты 4"), cbPayType4);
    // pnlKKMFields wraps the register fields and the bases group, so cbUseKKMClick can show or
    // hide all of them at once while the check box stays visible.
    pnlKKMFields = named<QWidget>("pnlKKMFields");
    auto *fieldsLayout = new QVBoxLayout(pnlKKMFields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addLayout(kkmFields);
    fieldsLayout->addWidget(bases);
    auto *kkmLayout = new QVBoxLayout(pnlUseKKM);
    kkmLayout->addWidget(cbUseKKM);
    kkmLayout->addWidget(pnlKKMFields);

    edtNameOrg = named<QLineEdit>("edtNameOrg");
    edtPointCode = named<QLineEdit>("edtPointCode");
    edtPointCode->setToolTip(QStringLiteral("для импорта необходимо заполнить код точки"));
    edtDirImport = named<TFileNameEdit>("edtDirImport", TFileNameEdit::Mode::Folder);
    btnImportExecute = named<QPushButton>("btnImportExecute", QStringLiteral("Выполнить импорт данных"));
    edtPointAddress = named<QLineEdit>("edtPointAddress");
    edtPhoneOrg = named<QLineEdit>("edtPhoneOrg");
    edtINN = named<QLineEdit>("edtINN");
    cbStartObmen = checkBox("cbStartObmen", QStringLiteral("Запуск программы автообмена"));
    dtNakladClosed = named<QDateEdit>("dtNakladClosed");
    // Display format and range come from configsettings; showSetting and valueOf use the same
    // format to parse and print the stored date.
    dtNakladClosed->setDisplayFormat(QString::fromLatin1(configsettings::kDateFormat));
    dtNakladClosed->setDateRange(configsettings::kFirstDate, configsettings::kLastDate);
    dtNakladClosed->setCalendarPopup(true);
    auto *point = new QGroupBox;
    auto *pointLayout = new QFormLayout(point);
    pointLayout->addRow(QStringLiteral("Наименование организации"), edtNameOrg);
    pointLayout->addRow(QStringLiteral("Код точки в системе"), edtPointCode);
    auto *importRow = new QHBoxLayout;
    importRow->addWidget(edtDirImport);
    importRow->addWidget(btnImportExecute);
    pointLayout->addRow(QStringLiteral("Каталог импорта"), importRow);
    pointLayout->addRow(QStringLiteral("Адрес точки"), edtPointAddress);
    pointLayout->addRow(QStringLiteral("Телефон организации"), edtPhoneOrg);
    pointLayout->addRow(QStringLiteral("ИНН организации"), edtINN);
    pointLayout->addRow(cbStartObmen);
    pointLayout->addRow(QStringLiteral("Дата начала работы"), dtNakladClosed);

    auto *layout = new QHBoxLayout(tsMainParams);
    auto *left = new QVBoxLayout;
    left->addWidget(update);
    left->addWidget(pnlUseKKM);
    left->addStretch();
    layout->addLayout(left);
    // Aligned to the top so the point group keeps its natural height instead of stretching to the
    // left column.
    layout->addWidget(point, 0, Qt::AlignTop);
}

void TfrmConfig::buildData()
{
    pnlProxy = named<QWidget>("pnlProxy");
    cbUseProxy = checkBox("cbUseProxy", QStringLiteral("Использовать прокси-сервер"));
    edtProxyAddress = named<QLineEdit>("edtProxyAddress");
    edtProxyPort = named<QLineEdit>("edtProxyPort");
    edtProxyUser = named<QLineEdit>("edtProxyUser");
    edtProxyPassword = named<QLineEdit>("edtProxyPassword");
    edtProxyPassword->setEchoMode(QLineEdit::Password);
    auto *proxyFields = new QFormLayout;
    proxyFields->addRow(QStringLiteral("Адрес"), edtProxyAddress);
    proxyFields->addRow(QStringLiteral("Порт"), edtProxyPort);
    proxyFields->addRow(QStringLiteral("Пользователь"), edtProxyUser);
    proxyFields->addRow(QStringLiteral("Пароль"), edtProxyPassword);
    // The form layout goes into pnlProxyFields so cbUseProxyClick can hide all four fields with
    // the panel while cbUseProxy stays visible.
    pnlProxyFields = named<QWidget>("pnlProxyFields");
    pnlProxyFields->setLayout(proxyFields);
    // Zero margins line the proxy fields up with the check box above them.
    proxyFields->setContentsMargins(0, 0, 0, 0);
    auto *proxyLayout = new QVBoxLayout(pnlProxy);
    proxyLayout->addWidget(cbUseProxy);
    proxyLayout->addWidget(pnlProxyFields);

    // Filled once at build time from net::webServiceAddress() and made read-only here.
    edtServerAddress = named<QLineEdit>("edtServerAddress", net::webServiceAddress());
    edtServerAddress->setReadOnly(true);

    // Unlike the template fields, no preset filter is passed; the list offers all files and
    // database files.
    edtDBFileName = named<TFileNameEdit>("edtDBFileName", TFileNameEdit::Mode::File, nullptr, QStringLiteral("All files (*.*);;Файлы БД (*.fdb *.gdb)"));
    edtUserName = named<QLineEdit>("edtUserName");
    edtUserPassword = named<QLineEdit>("edtUserPassword");
    edtUserPassword->setEchoMode(QLineEdit::Password);
    edtDLLName = named<QLineEdit>("edtDLLName");
    edtCharsetName = named<QLineEdit>("edtCharsetName");
    cbBackupWithZOtch = checkBox("cbBackupWithZOtch", QStringLiteral("Создавать архивную копию при снятии Z-отчета"));
    btnBackupNow = named<QPushButton>("btnBackupNow", QStringLiteral("Создать архивную копию сейчас"));
    sBitBtn2 = named<QPushButton>("sBitBtn2", QStringLiteral("Загрузить МНН"));
    cbPrintInfoKKM = checkBox("cbPrintInfoKKM", QStringLiteral("Печатать информацию ККМ после Z-отчета"));
    cbExtendedZOtch = checkBox("cbExtendedZOtch", QStringLiteral("Расширенный Z-отчет"));
    cbSpisanieAfterZOtch = checkBox("cbSpisanieAfterZOtch", QStringLiteral("Списание после Z-отчета"));
    auto *db = new QGroupBox(QStringLiteral("База данных"));
    auto *dbLayout = new QFormLayout(db);
    dbLayout->addRow(QStringLiteral("Файл БД"), edtDBFileName);
    dbLayout->addRow(QStringLiteral("Пользователь"), edtUserName);
    dbLayout->addRow(QStringLiteral("Пароль"), edtUserPassword);
    dbLayout->addRow(QStringLiteral("Библиотека"), edtDLLName);
    dbLayout->addRow(QStringLiteral("Кодировка"), edtCharsetName);
    dbLayout->addRow(cbBackupWithZOtch);
    dbLayout->addRow(btnBackupNow);
    dbLayout->addRow(sBitBtn2);
    dbLayout->addRow(cbPrintInfoKKM);
    dbLayout->addRow(cbExtendedZOtch);
    dbLayout->addRow(cbSpisanieAfterZOtch);

    auto *layout = new QVBoxLayout(tsDB);
    layout->addWidget(pnlProxy);
    auto *server = new QFormLayout;
    server->addRow(QStringLiteral("Адрес сервера"), edtServerAddress);
    layout->addLayout(server);
    layout->addWidget(db);
    layout->addStretch();
}

void TfrmConfig::buildUsersDiscounts()
{
    grpUsers = named<QGroupBox>("grpUsers", QStringLiteral("Пользователи"));
    // The layout is created empty; the constructor adds the button row, and attachDatabase's grid
    // is inserted above it.
    new QVBoxLayout(grpUsers);
    frmDiscountOnGNVLS = checkBox("frmDiscountOnGNVLS", QStringLiteral("Скидка на ЖНВЛС"));
    edtMinDiscount = named<QDoubleSpinBox>("edtMinDiscount");
    // Two decimals up to the table's maximum; valueOf prints the value with QString::number, so
    // 12.50 is stored as "12.5".
    edtMinDiscount->setRange(0, maximumOf("edtMinDiscount"));
    edtMinDiscount->setDecimals(2);
    grpDiscounts = named<QGroupBox>("grpDiscounts", QStringLiteral("Скидки"));
    new QVBoxLayout(grpDiscounts);
    auto *discount = new QFormLayout;
    discount->addRow(frmDiscountOnGNVLS);
    discount->addRow(QStringLiteral("Мин. процент наценки (%)"), edtMinDiscount);
    auto *layout = new QVBoxLayout(tsUsersDiscounts);
    // Both groups get stretch 1, so spare height is split between the two grids while the discount
    // fields between them keep their natural height.
    layout->addWidget(grpUsers, 1);
    layout->addLayout(discount);
    layout->addWidget(grpDiscounts, 1);
}

void TfrmConfig::buildVisual()
{
    cbGDateSrok = list("cbGDateSrok", configsettings::expiryPeriods());
    // Holds its colour as an integer, set and read through setWinColor and winColor for Color
    // settings.
    clGDateSelColor = named<ColorSwatch>("clGDateSelColor");
    grpHotKeys = named<QGroupBox>("grpHotKeys", QStringLiteral("Клавиши управления"));
    // The layout stays empty until buildHotKeysGrid adds the hot key grid.
    new QVBoxLayout(grpHotKeys);
    auto *expiry = new QHBoxLayout;
    expiry->addWidget(new QLabel(QStringLiteral("Истекающий срок годности старше")));
    expiry->addWidget(cbGDateSrok);
    expiry->addWidget(clGDateSelColor);
    expiry->addStretch();
    auto *layout = new QVBoxLayout(tsVisualSettings);
    layout->addLayout(expiry);
    layout->addWidget(grpHotKeys, 1);
}

void TfrmConfig::buildPrinting()
{
    edtFormCennik = templateField("edtFormCennik");
    edtFormEtiketka = templateField("edtFormEtiketka");
    edtFormStelag = templateField("edtFormStelag");
    edtFormTorgCheck = templateField("edtFormTorgCheck");
    cbPreviewCenniki = checkBox("cbPreviewCenniki", QStringLiteral("Предварительный просмотр"));
    cbPreviewEtiketki = checkBox("cbPreviewEtiketki", QStringLiteral("Предварительный просмотр"));
    cbPreviewStelag = checkBox("cbPreviewStelag", QStringLiteral("Предварительный просмотр"));
    cbPreviewTovCheck = checkBox("cbPreviewTovCheck", QStringLiteral("Предварительный просмотр"));
    // A change of this folder becomes the starting folder of the template choosers, through
    // edtDirFormsChange.
    edtDirForms = named<TFileNameEdit>("edtDirForms", TFileNameEdit::Mode::Folder);
    edtNamePrinter = named<QLineEdit>("edtNamePrinter");
    auto *layout = new QFormLayout(tsPrinting);
    // Each template row puts the path field, stretched, beside its preview box.
    const auto row = [layout](const QString &caption, QWidget *field, QWidget *preview) {
        auto *line = new QHBoxLayout;
        line->addWidget(field, 1);
        line->addWidget(preview);
        layout->addRow(caption, line);
    };
    row(QStringLiteral("Печатная форма ценников"), edtFormCennik, cbPreviewCenniki);
    row(QStringLiteral("Печатная форма этикеток"), edtFormEtiketka, cbPreviewEtiketki);
    row(QStringLiteral("Печатная форма стелажек"), edtFormStelag, cbPreviewStelag);
    layout->addRow(QStringLiteral("Каталог печатных форм"), edtDirForms);
    layout->addRow(QStringLiteral("Принтер для печати"), edtNamePrinter);
    row(QStringLiteral("Печатная форма товарного чека"), edtFormTorgCheck, cbPreviewTovCheck);
}

void TfrmConfig::showSetting(const Setting &setting)
{
    // The control is looked up among the form's children by the object name named<> gave it, so
    // every control name in the table must match one set in the build functions.
    QWidget *control = findChild<QWidget *>(QString::fromLatin1(setting.control));
    Q_ASSERT(control);
    // model_.text gives the stored text, which each kind below parses its own way.
    const QString text = model_.text(setting);
    switch (setting.kind) {
    // A Text setting may sit in a line edit or a file name field; a control of another type is
    // left as it is.
    case Kind::Text:
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(text);
        else if (auto *field = qobject_cast<TFileNameEdit *>(control))
            field->setText(text);
        break;
    case Kind::Flag:
    // FlagUnlessZero shows like Flag: only the text "1" checks the box, so "2" or an empty text
    // show unchecked.
    case Kind::FlagUnlessZero: qobject_cast<QCheckBox *>(control)->setChecked(text == QLatin1String("1")); break;
    // The text is the item position; a text that is no number converts to 0 and selects the first
    // item.
    case Kind::Index: qobject_cast<QComboBox *>(control)->setCurrentIndex(text.toInt()); break;
    case Kind::Whole: qobject_cast<QSpinBox *>(control)->setValue(text.toInt()); break;
    case Kind::WholeOfDecimal: qobject_cast<QDoubleSpinBox *>(control)->setValue(text.toDouble()); break;
    case Kind::Date: qobject_cast<QDateEdit *>(control)->setDate(QDate::fromString(text, QString::fromLatin1(configsettings::kDateFormat))); break;
    // Colours are kept as the integer text of winColor and converted straight back here.
    case Kind::Color: qobject_cast<ColorSwatch *>(control)->setWinColor(text.toInt()); break;
    case Kind::PayType: {
        // A stored name that is no type shows nothing and stays stored until a type is chosen.
        auto *box = qobject_cast<QComboBox *>(control);
        box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
        break;
    }
    }
}

void TfrmConfig::showSettings()
{
    // showing_ stays set for the whole loop, so each control's change signal skips model_.edit and
    // the shown values are not written back.
    showing_ = true;
    for (const Setting &setting : configsettings::all())
        showSetting(setting);
    showing_ = false;
    // Called outright because setChecked emits no toggled signal when the state stays the same,
    // which would leave a panel's visibility unchanged.
    cbUseProxyClick();
    cbUseKKMClick();
}

QString TfrmConfig::valueOf(const Setting &setting) const
{
    // Mirrors showSetting: the control is found by name, and its value is printed in the text form
    // the model stores.
    QWidget *control = findChild<QWidget *>(QString::fromLatin1(setting.control));
    Q_ASSERT(control);
    switch (setting.kind) {
    case Kind::Text:
        // A Text control that is not a line edit is taken for a file name field.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return edit->text();
        return qobject_cast<TFileNameEdit *>(control)->text();
    case Kind::Flag:
    case Kind::FlagUnlessZero: return flagText(qobject_cast<QCheckBox *>(control)->isChecked());
    // Stores the position, e.g. the third item gives "2"; with no current item the text is "-1".
    case Kind::Index: return QString::number(qobject_cast<QComboBox *>(control)->currentIndex());
    case Kind::Whole: return QString::number(qobject_cast<QSpinBox *>(control)->value());
    // Uses QString::number's shortest form, e.g. 5.00 gives "5" and 12.50 gives "12.5".
    case Kind::WholeOfDecimal: return QString::number(qobject_cast<QDoubleSpinBox *>(control)->value());
    // Printed in kDateFormat, the same format showSetting parses.
    case Kind::Date: return qobject_cast<QDateEdit *>(control)->date().toString(QString::fromLatin1(configsettings::kDateFormat));
    case Kind::Color: return QString::number(qobject_cast<ColorSwatch *>(control)->winColor());
    // Stores the chosen name, not its position, so a reordered list still finds it; the blank
    // first item stores an empty text.
    case Kind::PayType: return qobject_cast<QComboBox *>(control)->currentText();
    }
    // Reached only for a kind not handled above.
    return {};
}

void TfrmConfig::watchEdits()
{
    for (const Setting &setting : configsettings::all()) {
        // Each setting's control gets one change handler; the signals differ by widget type, but
        // all end in the same lambda.
        QWidget *control = findChild<QWidget *>(QString::fromLatin1(setting.control));
        // Unless showing_ is set, the lambda passes the control's current text form from valueOf
        // to model_.edit, so the model sees each change as it is made.
        const auto edited = [this, &setting] {
            if (!showing_)
                model_.edit(setting, valueOf(setting));
        };
        // The first matching widget type picks the signal; a control of any other type gets no
        // handler and is not watched.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            connect(edit, &QLineEdit::textChanged, this, edited);
        else if (auto *field = qobject_cast<TFileNameEdit *>(control))
            connect(field, &TFileNameEdit::textChanged, this, edited);
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            connect(box, &QCheckBox::toggled, this, edited);
        else if (auto *list = qobject_cast<QComboBox *>(control))
            connect(list, &QComboBox::currentIndexChanged, this, edited);
        else if (auto *whole = qobject_cast<QSpinBox *>(control))
            connect(whole, &QSpinBox::valueChanged, this, edited);
        else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(control))
            connect(decimal, &QDoubleSpinBox::valueChanged, this, edited);
        else if (auto *date = qobject_cast<QDateEdit *>(control))
            connect(date, &QDateEdit::dateChanged, this, edited);
        else if (auto *color = qobject_cast<ColorSwatch *>(control))
            connect(color, &ColorSwatch::colorChosen, this, edited);
    }
}

void TfrmConfig::fillPayTypeLists()
{
    const QStringList &names = model_.payTypeNames();
    // showing_ keeps clear() and addItems from calling model_.edit; clear() changes the current
    // index, which would otherwise store an empty pay type.
    showing_ = true;
    for (QComboBox *box : {cbPayType1, cbPayType2, cbPayType3, cbPayType4}) {
        box->clear();
        // The blank first item lets a pay type slot stay unset, and valueOf stores it as an empty
        // text.
        box->addItem(QString());
        box->addItems(names);
    }
    showing_ = false;
}

void TfrmConfig::showVersions()
{
    lblVerProg->setText(selfupdate::runningVersionText());
    // Without a schemaVersion source the label shows version 0.
    lblVerBase->setText(QStringLiteral("Версия - ") + QString::number(sources_.schemaVersion ? sources_.schemaVersion() : 0));
}

void TfrmConfig::LoadSettings()
{
    showVersions();
    // The update button, the payment types' lists and the fields follow the model's
    // signals as it loads.
    desk::loadSettings(model_, sources_.payTypeNames);
}

bool TfrmConfig::SaveSettings() { return model_.save(); }

QString TfrmConfig::connectionSavedText(const QString &dbName, bool databaseChanged)
{
    QString text = QStringLiteral("Настройки подключения к базе данных сохранены. Программа подключится к базе данных "
                                  "«%1» после перезапуска: закройте программу и запустите ее снова.")
                       .arg(dbName);
    // The note about a new database is appended only when databaseChanged is true; both sentences
    // name dbName.
    if (databaseChanged)
        text += QStringLiteral(" Если базы данных «%1» еще нет, при запуске будет создана новая.").arg(dbName);
    return text;
}

void TfrmConfig::offerConnectionSettings(bool clearDatabaseName)
{
    // connectionOnly_ lets applyEditRight open the connection settings even without the edit
    // right, and makes btnSaveClick save only the connection.
    connectionOnly_ = true;
    // The default path of lost settings is where the database is not; the user names
    // the real one.
    if (clearDatabaseName)
        edtDBFileName->setText(QString());
    applyEditRight();
    // The database tab is brought forward, being the only tab left enabled.
    sPageControl1->setCurrentWidget(tsDB);
}

void TfrmConfig::endConnectionSettingsOffer()
{
    // Leaving the mode restores the normal edit right and enables the other tabs again.
    connectionOnly_ = false;
    applyEditRight();
}

bool TfrmConfig::saveConnectionSettings()
{
    // A blank or whitespace-only file name is refused before the model is asked, and focus goes to
    // the field's line edit.
    if (edtDBFileName->text().trimmed().isEmpty()) {
        ui::showUnderTitle(QStringLiteral("Укажите файл базы данных."), ui::Icon::Warning);
        edtDBFileName->lineEdit()->setFocus();
        return false;
    }
    // When the model fails, false is returned and onConnectionSettingsSaved is not called.
    if (!model_.saveConnection())
        return false;
    if (onConnectionSettingsSaved)
        onConnectionSettingsSaved();
    return true;
}

void TfrmConfig::btnSaveClick()
{
    // In connection-only mode the right is not checked and only the connection is saved; the grid
    // datasets are left untouched.
    if (connectionOnly_) {
        saveConnectionSettings();
        return;
    }
    if (!canEdit())
        return;
    // Pending cell edits go into the datasets first, so the commit below includes them.
    commitPendingGridEdits();
    SaveSettings();
    // commitRetaining commits the grid datasets' changes while the transaction stays active, so
    // the open datasets stay usable; without a database there is nothing to commit.
    if (trConfig_ && trConfig_->isActive())
        trConfig_->commitRetaining();
}

void TfrmConfig::commitPendingGridEdits()
{
    for (grid::DataGrid *grid : {DBGridEh1, DBGridEh2, DBGridEh3}) {
        // The grids stay null until attachDatabase builds them.
        if (grid)
            grid->view()->commitPendingEdit();
    }
}

void TfrmConfig::attachDatabase(fb::Attachment &db)
{
    // One transaction is shared by the users editor and all three datasets, so the one commit in
    // btnSaveClick covers every grid.
    trConfig_ = std::make_unique<fb::Transaction>(db);
    users_ = std::make_unique<TUsersEditor>(db, *trConfig_);
    discounts_ = std::make_unique<fb::Dataset>(db, *trConfig_);
    // The field list feeds the select, insert and update statements; its names must be separated
    // by exactly ", " because the splits below cut on that.
    const QString discountFields = QStringLiteral("IS_ACTIVE_DISOUNT, TIME_DISCOUNT, PROC_DISCOUNT, SUM_DISCOUNT, VALUE_DISCOUNT, DAY_1_DISCOUNT, "
                                                  "DAY_2_DISCOUNT, DAY_3_DISCOUNT, DAY_4_DISCOUNT, DAY_5_DISCOUNT, DAY_6_DISCOUNT, DAY_7_DISCOUNT, "
                                                  "TIME_DISCOUNT_START, TIME_DISCOUNT_END");
    QStringList assignments;
    // Example: TIME_DISCOUNT gives "TIME_DISCOUNT = :TIME_DISCOUNT" for the update's set list.
    for (const QString &field : discountFields.split(QStringLiteral(", ")))
        assignments << field + QStringLiteral(" = :") + field;
    discounts_->setSelectSql(QStringLiteral("select ID, %1 from TBL_DISCOUNT_LIST "
                                            "order by TIME_DISCOUNT desc, PROC_DISCOUNT desc, VALUE_DISCOUNT")
                                 .arg(discountFields));
    // The values list puts ":" before the first name and ", :" between names, e.g. "A, B" gives
    // ":A, :B"; returning ID yields the new row's key.
    discounts_->setInsertSql(QStringLiteral("insert into TBL_DISCOUNT_LIST (%1) values (:%2) returning ID")
                                 .arg(discountFields, discountFields.split(QStringLiteral(", ")).join(QStringLiteral(", :"))));
    // Updates and deletes find the row through the OLD_ID parameter.
    discounts_->setUpdateSql(QStringLiteral("update TBL_DISCOUNT_LIST set %1 where ID = :OLD_ID").arg(assignments.join(QStringLiteral(", "))));
    discounts_->setDeleteSql(QStringLiteral("delete from TBL_DISCOUNT_LIST where ID = :OLD_ID"));
    discountsModel_ = std::make_unique<fb::DatasetModel>(discounts_.get());

    hotKeys_ = std::make_unique<fb::Dataset>(db, *trConfig_);
    // Hot keys are keyed by NAME_ACTION, which the update and delete match through
    // OLD_NAME_ACTION.
    hotKeys_->setSelectSql(QStringLiteral("select NAME_ACTION, CODE_KEY, NAME_KEY from TBL_SHORT_KEYS order by NAME_ACTION"));
    hotKeys_->setInsertSql(QStringLiteral("insert into TBL_SHORT_KEYS (NAME_ACTION, CODE_KEY, NAME_KEY) values (:NAME_ACTION, :CODE_KEY, :NAME_KEY)"));
    hotKeys_->setUpdateSql(QStringLiteral("update TBL_SHORT_KEYS set CODE_KEY = :CODE_KEY, NAME_KEY = :NAME_KEY where NAME_ACTION = :OLD_NAME_ACTION"));
    hotKeys_->setDeleteSql(QStringLiteral("delete from TBL_SHORT_KEYS where NAME_ACTION = :OLD_NAME_ACTION"));
    hotKeysModel_ = std::make_unique<fb::DatasetModel>(hotKeys_.get());
    // All three fields are read-only in the model, so the key changes only through updateRow in
    // DBGridEh3Columns1EditButtons0Click.
    hotKeysModel_->setReadOnly(QStringLiteral("NAME_ACTION"));
    hotKeysModel_->setReadOnly(QStringLiteral("NAME_KEY"));
    hotKeysModel_->setReadOnly(QStringLiteral("CODE_KEY"));
    // The main window's keys follow the list, its edits before the save included.
    const auto publish = [this] { publishHotKeys(); };
    // Any reset, change, insert or removal republishes the whole list.
    connect(hotKeys_.get(), &fb::Dataset::wasReset, this, publish);
    connect(hotKeys_.get(), &fb::Dataset::rowChanged, this, publish);
    connect(hotKeys_.get(), &fb::Dataset::rowInserted, this, publish);
    connect(hotKeys_.get(), &fb::Dataset::rowRemoved, this, publish);
    usersPays_ = std::make_unique<fb::Dataset>(db, *trConfig_);
    usersPays_->setSelectSql(QStringLiteral("select ID, NAME_PAY, USE_KKM from TBL_TYPES_PAY order by NAME_PAY"));

    // Write failures from the discount and hot key models show as an error box under the title.
    for (fb::DatasetModel *model : {discountsModel_.get(), hotKeysModel_.get()})
        connect(model, &fb::DatasetModel::writeFailed, this, [](const QString &message) { ui::showUnderTitle(message, ui::Icon::Error); });
    // The grids need the models made above; applyEditRight runs again afterwards so the new users
    // and discounts columns follow the edit right.
    buildUsersGrid();
    buildDiscountsGrid();
    buildHotKeysGrid();
    applyEditRight();
}

void TfrmConfig::buildUsersGrid()
{
    DBGridEh1 = gridIn(grpUsers, "DBGridEh1");
    // gridIn appended the grid after the button row; moving it to index 0 with stretch 1 puts it
    // above the buttons and gives it the spare height.
    static_cast<QVBoxLayout *>(grpUsers->layout())->insertWidget(0, DBGridEh1, 1);
    DBGridEh1->setModel(users_->model());
    QList<grid::Column> columns{grid::column("NAME_USER", QStringLiteral("Пользователь"), 150).editable(),
                                grid::column("PASSWORD_USER", QStringLiteral("Пароль"), 80).editable(),
                                grid::column("WITH_KKM_PAY", QStringLiteral("Платежи|ККМ"), 50).editable().withCheckBoxes(),
                                grid::column("WITHOUT_KKM_PAY", QStringLiteral("Платежи|без ККМ"), 50).editable().withCheckBoxes()};
    // groups and fields pair by position, so both lists must keep the same order and length; e.g.
    // index 2 gives EN_CONFIG_VIEW and EN_CONFIG_EDIT under "Настройки".
    const QStringList groups{QStringLiteral("Чек"),    QStringLiteral("Приход"),         QStringLiteral("Настройки"),
                             QStringLiteral("Расход"), QStringLiteral("Инвентаризация"), QStringLiteral("Накладная")};
    const QStringList fields{"EN_CHECK", "EN_PRIHOD", "EN_CONFIG", "EN_RASHOD", "EN_INVENTAR", "EN_NAKLAD"};
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // Each right group adds two check box columns, view then edit, after the four fixed
        // columns, twelve in all.
        columns << grid::column(fields[i] + "_VIEW", QStringLiteral("Права|%1|Смотреть").arg(groups[i]), 70).editable().withCheckBoxes()
                << grid::column(fields[i] + "_EDIT", QStringLiteral("Права|%1|Изменять").arg(groups[i]), 70).editable().withCheckBoxes();
    }
    DBGridEh1->setColumns(columns);
}

void TfrmConfig::buildDiscountsGrid()
{
    DBGridEh2 = gridIn(grpDiscounts, "DBGridEh2");
    // As with the users grid, it moves above the button row and takes the spare height.
    static_cast<QVBoxLayout *>(grpDiscounts->layout())->insertWidget(0, DBGridEh2, 1);
    DBGridEh2->setModel(discountsModel_.get());
    QList<grid::Column> columns{grid::column("IS_ACTIVE_DISOUNT", QStringLiteral("Активная"), 70).editable().withCheckBoxes(),
                                grid::column("PROC_DISCOUNT", QStringLiteral("Признак процентной скидки"), 80).editable().withCheckBoxes(),
                                grid::column("SUM_DISCOUNT", QStringLiteral("Признак суммовой скидки"), 80).editable().withCheckBoxes(),
                                grid::column("TIME_DISCOUNT", QStringLiteral("Временная скидка|Признак"), 60).editable().withCheckBoxes(),
                                grid::column("TIME_DISCOUNT_START", QStringLiteral("Временная скидка|Начало"), 70).editable(),
                                grid::column("TIME_DISCOUNT_END", QStringLiteral("Временная скидка|Окончание"), 80).editable()};
    const QStringList days{"Пнд.", "Втр.", "Срд.", "Чтв.", "Птн.", "Сбт.", "Вск."};
    // Index i maps to DAY_<i+1>_DISCOUNT, e.g. i = 0 gives DAY_1_DISCOUNT under the first weekday
    // label, matching the seven day fields in discountFields.
    for (qsizetype i = 0; i < days.size(); ++i)
        columns
            << grid::column(QStringLiteral("DAY_%1_DISCOUNT").arg(i + 1), QStringLiteral("Временная скидка|Дни|") + days[i], 40).editable().withCheckBoxes();
    // The value column comes last, after the seven day columns.
    columns << grid::column("VALUE_DISCOUNT", QStringLiteral("Значение скидки"), 80).editable();
    DBGridEh2->setColumns(columns);
}

void TfrmConfig::buildHotKeysGrid()
{
    DBGridEh3 = gridIn(grpHotKeys, "DBGridEh3");
    DBGridEh3->setModel(hotKeysModel_.get());
    // The action is owned by the grid and fires from the key column's cell button.
    auto *capture = new QAction(QStringLiteral("..."), DBGridEh3);
    capture->setObjectName(QStringLiteral("actCaptureHotKey"));
    connect(capture, &QAction::triggered, this, ui::guard([this] { DBGridEh3Columns1EditButtons0Click(); }));
    grid::Column action = grid::column("NAME_ACTION", QStringLiteral("Операция"), 250).editable();
    // Both columns are read-only, so a key is only set through the capture dialog.
    action.readOnly = true;
    grid::Column key = grid::column("NAME_KEY", QStringLiteral("Клавиши"), 120).editable();
    key.readOnly = true;
    key.buttons = {grid::CellButton{QStringLiteral("EditButton"), capture}};
    DBGridEh3->setColumns({action, key});
}

void TfrmConfig::openDatasets()
{
    if (!trConfig_)
        return;
    // The transaction is started if needed before any dataset opens, since all four read through
    // it; before attachDatabase nothing happens.
    trConfig_->ensureStarted();
    users_->open();
    discounts_->open();
    hotKeys_->open();
    usersPays_->open();
}

void TfrmConfig::closeDatasets()
{
    if (!trConfig_)
        return;
    // Only the datasets close; the transaction keeps its state.
    users_->close();
    discounts_->close();
    hotKeys_->close();
    usersPays_->close();
}

void TfrmConfig::publishHotKeys()
{
    QList<desk::HotKeyTable::Entry> entries;
    // While the dataset is closed the loop adds nothing, so an empty list is assigned.
    for (int row = 0; hotKeys_->isOpen() && row < hotKeys_->rowCount(); ++row)
        entries.append({hotKeys_->value(row, QStringLiteral("CODE_KEY")).toInt(), hotKeys_->value(row, QStringLiteral("NAME_ACTION")).toString()});
    model_.hotKeys().assign(entries);
}

// Judged by the hot key dataset alone.
bool TfrmConfig::datasetsOpen() const { return hotKeys_ && hotKeys_->isOpen(); }

void TfrmConfig::btnAddUserClick()
{
    // Without the edit right or an open users editor the click does nothing.
    if (!canEdit() || !users_ || !users_->isOpen())
        return;
    // The dialog lives on this stack frame; the form layout reparents the two fields into it, so
    // they are destroyed with it.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgNewUser"));
    dialog.setWindowTitle(QStringLiteral("Новый пользователь"));
    auto *name = named<QLineEdit>("edtNewUserName");
    auto *password = named<QLineEdit>("edtNewUserPassword");
    password->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *layout = new QFormLayout(&dialog);
    layout->addRow(QStringLiteral("Пользователь"), name);
    layout->addRow(QStringLiteral("Пароль"), password);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // addUser gives a negative number when no user was added, otherwise the source row, which is
    // mapped to the grid's row before it is selected.
    const int row = users_->addUser(name->text(), password->text());
    if (row >= 0)
        DBGridEh1->setCurrentRow(DBGridEh1->gridModel()->rowOfSourceRow(row));
}

void TfrmConfig::btnDeleteUserClick()
{
    // The signed-in user's id goes along with the selected source row.
    if (canEdit() && users_ && users_->isOpen())
        users_->deleteUser(DBGridEh1->currentSourceRow(), model_.currentUser().id);
}

void TfrmConfig::btnAddDiscountClick()
{
    if (!canEdit() || !discounts_ || !discounts_->isOpen())
        return;
    try {
        // A new discount starts inactive, with the percent flag set and value 0; the other fields
        // are not given.
        const QVariantMap values{{QStringLiteral("IS_ACTIVE_DISOUNT"), 0},
                                 {QStringLiteral("TIME_DISCOUNT"), 0},
                                 {QStringLiteral("PROC_DISCOUNT"), 1},
                                 {QStringLiteral("SUM_DISCOUNT"), 0},
                                 {QStringLiteral("VALUE_DISCOUNT"), 0}};
        discounts_->appendRow(values);
    } catch (const std::exception &error) {
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
    }
}

void TfrmConfig::btnDeleteDiscountClick()
{
    if (!canEdit() || !discounts_ || !discounts_->isOpen())
        return;
    const int row = DBGridEh2->currentSourceRow();
    // A source row outside the dataset, e.g. -1 with nothing selected, is ignored.
    if (row < 0 || row >= discounts_->rowCount())
        return;
    try {
        discounts_->deleteRow(row);
    } catch (const std::exception &error) {
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
    }
}

void TfrmConfig::DBGridEh3Columns1EditButtons0Click()
{
    if (!canEdit() || !hotKeys_ || !hotKeys_->isOpen())
        return;
    const int row = DBGridEh3->currentSourceRow();
    if (row < 0 || row >= hotKeys_->rowCount())
        return;
    // An existing frmSelectHotKeys dialog is reused; otherwise one owned by this call is made and
    // destroyed on return.
    std::unique_ptr<TfrmSelectHotKeys> own;
    if (!frmSelectHotKeys)
        own = std::make_unique<TfrmSelectHotKeys>(this);
    TfrmSelectHotKeys &dialog = frmSelectHotKeys ? *frmSelectHotKeys : *own;
    dialog.setActionName(hotKeys_->value(row, QStringLiteral("NAME_ACTION")).toString());
    dialog.setKeyCode(hotKeys_->value(row, QStringLiteral("CODE_KEY")).toInt());
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // Key texts longer than hotkeys::kMaxKeyTextLength are refused with a warning, and the row is
    // left as it was.
    if (dialog.keyText().size() > hotkeys::kMaxKeyTextLength) {
        ui::showUnderTitle(QStringLiteral("Сочетание клавиш \"%1\" слишком длинное. Выберите другое.").arg(dialog.keyText()), ui::Icon::Warning);
        return;
    }
    try {
        // CODE_KEY goes in as qint64 and NAME_KEY as the dialog's text; a failure shows as an
        // error box.
        hotKeys_->updateRow(row, {{QStringLiteral("CODE_KEY"), qint64(dialog.keyCode())}, {QStringLiteral("NAME_KEY"), dialog.keyText()}});
    } catch (const std::exception &error) {
        ui::showUnderTitle(QString::fromUtf8(error.what()), ui::Icon::Error);
    }
}

void TfrmConfig::btnBackupNowClick()
{
    if (onBackupNow)
        onBackupNow();
}

void TfrmConfig::sBitBtn1Click()
{
    if (onEditPayTypes)
        onEditPayTypes();
    // LoadSettings runs after the handler, or without one, so the pay type lists are rebuilt from
    // the names then available.
    LoadSettings();
}

void TfrmConfig::btnUpdateClick()
{
    // Without confirmUpdate the update starts at once; onUpdateInstalled runs only when the
    // outcome is Installed.
    if (confirmUpdate && !confirmUpdate())
        return;
    if (selfupdate::downloadAndInstall(model_.programFolder()) == selfupdate::Outcome::Installed && onUpdateInstalled)
        onUpdateInstalled();
}

// Asks the import timer for a run now instead of importing here.
void TfrmConfig::btnImportExecuteClick() { model_.importTimer().runNow(); }

void TfrmConfig::sBitBtn2Click()
{
    if (onLoadMnn)
        onLoadMnn();
}

// The register and proxy fields show only while they are in use; the panels keep
// the height their layouts ask for.
void TfrmConfig::cbUseKKMClick() { pnlKKMFields->setVisible(cbUseKKM->isChecked()); }

void TfrmConfig::cbUseProxyClick() { pnlProxyFields->setVisible(cbUseProxy->isChecked()); }

void TfrmConfig::edtDirFormsChange()
{
    // The new folder becomes the starting folder of the price tag, label and receipt template
    // choosers.
    for (TFileNameEdit *field : {edtFormCennik, edtFormEtiketka, edtFormTorgCheck})
        field->setInitialDir(edtDirForms->text());
}

bool TfrmConfig::canEdit() const { return model_.currentUser().has(Right::EN_CONFIG_EDIT); }

// The button's enabled state serves as the record of the update offer.
bool TfrmConfig::updateOffered() const { return btnUpdate->isEnabled(); }

// Goes through click(), so the same guarded handler and confirmation run; a disabled button does
// nothing.
void TfrmConfig::requestUpdate() { btnUpdate->click(); }

void TfrmConfig::showConnectionPage()
{
    sPageControl1->setCurrentWidget(tsDB);
    // Focus goes into the file field's inner line edit.
    edtDBFileName->lineEdit()->setFocus();
}

void TfrmConfig::applyEditRight()
{
    const bool editable = canEdit();
    for (const Setting &setting : configsettings::all()) {
        // Example: without the right, in connection-only mode a connection setting is editable and
        // every other setting is not; with the right, all are.
        const bool on = editable || (connectionOnly_ && setting.connection);
        QWidget *control = findChild<QWidget *>(QString::fromLatin1(setting.control));
        // Line edits and file fields go read-only rather than disabled, so their text can still be
        // selected; other controls are disabled.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setReadOnly(!on);
        else if (auto *field = qobject_cast<TFileNameEdit *>(control))
            field->setReadOnly(!on);
        else
            control->setEnabled(on);
    }
    // Save stays usable in connection-only mode, where it saves the connection.
    btnSave->setEnabled(editable || connectionOnly_);
    // Without a connection only the tab of the connection fields is of use.
    for (int index = 0; index < sPageControl1->count(); ++index) {
        if (sPageControl1->widget(index) != tsDB)
            sPageControl1->setTabEnabled(index, !connectionOnly_);
    }
    // Backup and MNN loading are off in connection-only mode whatever the right.
    for (QPushButton *button : {btnBackupNow, sBitBtn2})
        button->setEnabled(!connectionOnly_);
    // The add and delete buttons follow the right alone, connection-only mode or not.
    for (QPushButton *button : {btnAddUser, btnDeleteUser, btnAddDiscount, btnDeleteDiscount})
        button->setEnabled(editable);
    // Null grids are skipped; the hot key grid is left out since its columns are read-only anyway.
    for (grid::DataGrid *grid : {DBGridEh1, DBGridEh2}) {
        if (!grid)
            continue;
        // Columns are copied, changed and set back, since readOnly belongs to each column value.
        QList<grid::Column> columns = grid->columns();
        for (grid::Column &c : columns)
            c.readOnly = !editable;
        grid->setColumns(columns);
    }
}
