/*
 * Builds the exchange dialog and runs the exchange cycle behind it. The constructor lays out the
 * tabbed controls, then creates the log, the tray and an ExchangeCycle whose body is cycleBody and
 * whose interval comes from edtTimeoutPeriod. FormCreate then makes the data module and the
 * upload, MNN and invoice workers, opens the database and loads the settings. Settings pass
 * through stored_: they are read from the store into the controls, written back only after a load
 * has happened, and merged with unsaved edits while the dialog is open. Errors go to the log, to
 * the tray, and to at most one message box each time the dialog is shown.
 */
#include "sync/UMainFormObmen.h"
#include "sync/ExchangeCycle.h"
#include "sync/ExchangeUploads.h"
#include "sync/MnnBatch.h"
#include "sync/SyncDataModule.h"
#include "sync/SyncLog.h"
#include "sync/SyncTray.h"

#include "data/invoice/ImportPolicy.h"
#include "data/invoice/InvoiceImporter.h"
#include "data/net/WebServiceAddress.h"
#include <QCoreApplication>
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <limits>

// A global pointer to the live form; the destructor clears it only if it still points at that
// form.
TfrmMainObmen *frmMainObmen = nullptr;

namespace {

template <class W, class... Args>
W *make(const char *name, Args &&...args)
{
    // The widget starts without a parent; the layout or tab that takes it becomes its owner.
    auto *widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

const QString kTitle = QStringLiteral("Параметры обмена");

}

TfrmMainObmen::TfrmMainObmen(Options options, QWidget *parent) : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("frmMainObmen"));
    setWindowTitle(kTitle);
    frmMainObmen = this;
    buildControls();
    // The log writes into lbLog, so it can be made only after buildControls.
    log_ = std::make_unique<SyncLog>(*lbLog);
    tray_ = std::make_unique<SyncTray>();
    // The second callback reads the spin box each time it is called, so the period follows the
    // control rather than a saved copy.
    cycle_ = std::make_unique<ExchangeCycle>([this] { cycleBody(); }, [this] { return edtTimeoutPeriod->value(); });
    connect(cycle_.get(), &ExchangeCycle::cycleStarted, this, [this] { tray_->startAnimation(); });
    connect(cycle_.get(), &ExchangeCycle::failed, this, &TfrmMainObmen::cycleFailed);
    // Once a cycle ends, a refusal recorded by the upload error callback is told once and cleared
    // through std::exchange, and a quit requested during the cycle is carried out now.
    connect(cycle_.get(), &ExchangeCycle::cycleFinished, this, [this] {
        tray_->stopAnimation();
        if (!cycleRefusal_.isEmpty())
            tell(std::exchange(cycleRefusal_, QString()));
        if (quitPending_)
            emit quitRequested();
    });
    connect(tray_->N1, &QAction::triggered, this, ui::guard([this] { N1Click(); }));
    connect(tray_->N2, &QAction::triggered, this, ui::guard([this] { N2Click(); }));
    connect(tray_->N4, &QAction::triggered, this, ui::guard([this] { N4Click(); }));
    connect(btnImportExecute, &QPushButton::clicked, this, ui::guard([this] { btnImportExecuteClick(); }));
    // FormCreate runs last because the failures it reports go through log_ and tray_, and
    // LoadSettings needs the controls.
    FormCreate();
}

TfrmMainObmen::~TfrmMainObmen()
{
    // The proxy hook that points at this form is removed first. The workers built on data_'s
    // attachment are then released explicitly, before any members are destroyed.
    net::setProxySettings(nullptr);
    importer_.reset();
    mnn_.reset();
    uploads_.reset();
    if (frmMainObmen == this)
        frmMainObmen = nullptr;
}

void TfrmMainObmen::buildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize); // fixed border, sized by its contents
    pcMain = make<QTabWidget>("pcMain");
    pcMain->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 120px; }"));
    pcMain->tabBar()->setUsesScrollButtons(false);
    pcMain->tabBar()->setElideMode(Qt::ElideNone);
    root->addWidget(pcMain);

    tsMainParams = make<QWidget>("tsMainParams");
    auto *main = new QFormLayout(tsMainParams);
    edtPointCode = make<QLineEdit>("edtPointCode");
    main->addRow(QStringLiteral("Код точки в системе"), edtPointCode);
    edtDirImport = make<QLineEdit>("edtDirImport");
    btnImportExecute = make<QPushButton>("btnImportExecute", QStringLiteral("Выполнить импорт данных"));
    auto *importRow = new QHBoxLayout;
    importRow->addWidget(edtDirImport, 1);
    importRow->addWidget(btnImportExecute);
    main->addRow(QStringLiteral("Каталог импорта"), importRow);
    edtDirTemplates = make<QLineEdit>("edtDirTemplates");
    main->addRow(QStringLiteral("Каталог шаблонов"), edtDirTemplates);
    edtTimeoutPeriod = make<QSpinBox>("edtTimeoutPeriod");
    edtTimeoutPeriod->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    edtTimeoutPeriod->setValue(15);
    main->addRow(QStringLiteral("Обновлять каждые (мин.)"), edtTimeoutPeriod);
    dtNakladClosed = make<QDateEdit>("dtNakladClosed");
    dtNakladClosed->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtNakladClosed->setCalendarPopup(true);
    dtNakladClosed->setDate(QDate(2001, 1, 1));
    main->addRow(QStringLiteral("Дата запрета редактирования"), dtNakladClosed);
    pcMain->addTab(tsMainParams, QStringLiteral("Оновные параметры"));

    tsEnUpdates = make<QWidget>("tsEnUpdates");
    auto *updates = new QVBoxLayout(tsEnUpdates);
    cbUpdateMNN = make<QCheckBox>("cbUpdateMNN", QStringLiteral("Загружать МНН"));
    cbUploadOstatki = make<QCheckBox>("cbUploadOstatki", QStringLiteral("Выгружать остатки"));
    cbUploadOstatki->setChecked(true);
    cbUploadSales = make<QCheckBox>("cbUploadSales", QStringLiteral("Выгружать продажи за последние"));
    cbUploadSales->setChecked(true);
    edtCountSalesDay = make<QSpinBox>("edtCountSalesDay");
    edtCountSalesDay->setRange(ExchangeSettings::kMinSalesDays, ExchangeSettings::kMaxSalesDays);
    edtCountSalesDay->setValue(3);
    auto *salesRow = new QHBoxLayout;
    salesRow->addWidget(cbUploadSales);
    salesRow->addWidget(edtCountSalesDay);
    salesRow->addWidget(make<QLabel>("lblDays", QStringLiteral("дней")));
    salesRow->addStretch();
    cbLoadWaitingTovar = make<QCheckBox>("cbLoadWaitingTovar", QStringLiteral("Загружать ожидаемый товар"));
    cbLoadWaitingTovar->setEnabled(false);
    updates->addWidget(cbUpdateMNN);
    updates->addWidget(cbUploadOstatki);
    updates->addLayout(salesRow);
    updates->addWidget(cbLoadWaitingTovar);
    updates->addStretch();
    pcMain->addTab(tsEnUpdates, QStringLiteral("Что обновлять"));

    tsDB = make<QWidget>("tsDB");
    auto *servers = new QVBoxLayout(tsDB);
    auto *local = make<QGroupBox>("gbLocalDB", QStringLiteral("Локальная база данных"));
    auto *localForm = new QFormLayout(local);
    edtDBFileName = make<QLineEdit>("edtDBFileName");
    localForm->addRow(QStringLiteral("Файл базы данных"), edtDBFileName);
    edtDBUser = make<QLineEdit>("edtDBUser");
    localForm->addRow(QStringLiteral("Пользователь"), edtDBUser);
    cbBackupWithZOtch = make<QCheckBox>("cbBackupWithZOtch", QStringLiteral("Архивная копия при Z-отчете"));
    localForm->addRow(cbBackupWithZOtch);
    btnBackupNow = make<QPushButton>("btnBackupNow", QStringLiteral("Создать архивную копию сейчас"));
    localForm->addRow(btnBackupNow);
    auto *internet = make<QGroupBox>("gbInternet", QStringLiteral("Интернет-сервер"));
    auto *netForm = new QFormLayout(internet);
    // The address is shown read-only; the controls never read it back.
    edtServerAddress = make<QLineEdit>("edtServerAddress", net::webServiceAddress());
    edtServerAddress->setReadOnly(true);
    netForm->addRow(QStringLiteral("Интернет сервер"), edtServerAddress);
    cbUseProxy = make<QCheckBox>("cbUseProxy", QStringLiteral("Использовать прокси-сервер"));
    netForm->addRow(cbUseProxy);
    edtProxyAddress = make<QLineEdit>("edtProxyAddress");
    netForm->addRow(QStringLiteral("Адрес прокси-сервера"), edtProxyAddress);
    // 3128 is shown only until LoadSettings fills in the stored port.
    edtProxyPort = make<QLineEdit>("edtProxyPort", QStringLiteral("3128"));
    netForm->addRow(QStringLiteral("Порт"), edtProxyPort);
    edtProxyUser = make<QLineEdit>("edtProxyUser");
    netForm->addRow(QStringLiteral("Пользователь"), edtProxyUser);
    edtProxyPassword = make<QLineEdit>("edtProxyPassword");
    edtProxyPassword->setEchoMode(QLineEdit::Password);
    netForm->addRow(QStringLiteral("Пароль"), edtProxyPassword);
    servers->addWidget(local);
    servers->addWidget(internet);
    servers->addStretch();
    pcMain->addTab(tsDB, QStringLiteral("Параметры серверов"));

    tsLog = make<QWidget>("tsLog");
    auto *logLayout = new QVBoxLayout(tsLog);
    lbLog = make<QListWidget>("lbLog");
    logLayout->addWidget(lbLog);
    pcMain->addTab(tsLog, QStringLiteral("Лог работы"));

    lblInfo = make<QLabel>("lblInfo");
    lblInfo->setAlignment(Qt::AlignCenter);
    root->addWidget(lblInfo);
    FProgressBar = make<QProgressBar>("FProgressBar");
    FProgressBar->setValue(0);
    root->addWidget(FProgressBar);
    // The dialog opens on the "what to update" tab.
    pcMain->setCurrentWidget(tsEnUpdates);
}

void TfrmMainObmen::FormCreate()
{
    // The name is cut to 50 characters before it is used as the settings key and passed to the
    // data module.
    ComputerName = options_.computerName.left(50);
    ComputerId = options_.computerId;
    data_ = std::make_unique<TSyncDataModule>(options_.programDir, ComputerName, options_.cmdLineParams);
    // The error callback logs every upload error but keeps only the first as cycleRefusal_, which
    // is told when the cycle finishes.
    uploads_ = std::make_unique<ExchangeUploads>(
        data_->DB(), data_->Tr(), [this](const QString &t) { AddLog(t); },
        [this](const QString &t) {
            AddLog(QStringLiteral("Ошибка: ") + t);
            if (cycleRefusal_.isEmpty())
                cycleRefusal_ = t;
        });
    mnn_ = std::make_unique<MnnBatch>(data_->DB());
    // A time budget given in the options replaces MnnBatch's default.
    mnn_->setTimeBudget(options_.mnnTimeBudget.value_or(MnnBatch::kTimeBudget));
    importer_ = std::make_unique<invoice::InvoiceImporter>(data_->DB(), *this);
    // The form provides the proxy through proxyConfig; the destructor passes nullptr to take this
    // back.
    net::setProxySettings(this);
    // The connection works on without forced writes; nobody may be at the screen.
    data_->data().onForcedWritesFailure = [this](const QString &text) { warn(text); };
    // A store start problem is reported, but the open attempt below still runs.
    if (!data_->store().startProblem().isEmpty())
        cycleFailed(data_->store().startProblem());
    const QString problem = data_->tryOpen();
    if (!problem.isEmpty()) {
        // Not in a box: the program runs unseen; the log and the tray tell it.
        cycleFailed(problem);
        // settingsLoaded_ stays false, so writeSettings refuses to write the controls' defaults
        // over the store. The next cycleBody retries ensureOpen and then loads the settings.
        return;
    }
    LoadSettings();
}

net::ProxyConfig TfrmMainObmen::proxyConfig() const { return proxy_; }

void TfrmMainObmen::showControls(const ExchangeSettings &s)
{
    // The proxy fields are filled in for display, but controlsSettings takes the proxy from
    // proxy_, not from these controls.
    proxy_ = s.proxy;
    cbUseProxy->setChecked(s.proxy.useProxy);
    edtProxyAddress->setText(s.proxy.host);
    edtProxyPort->setText(s.proxy.port);
    edtProxyUser->setText(s.proxy.user);
    edtProxyPassword->setText(s.proxy.password);
    cbBackupWithZOtch->setChecked(s.backupWithZOtch);
    edtPointCode->setText(s.pointCode);
    dtNakladClosed->setDate(s.startDataWork);
    edtDirImport->setText(s.dirImport);
    edtTimeoutPeriod->setValue(s.timeoutPeriod);
    cbUpdateMNN->setChecked(s.updateMNN);
    cbUploadOstatki->setChecked(s.uploadOstatki);
    cbUploadSales->setChecked(s.uploadSales);
    edtCountSalesDay->setValue(s.countSalesDay);
}

ExchangeSettings TfrmMainObmen::controlsSettings() const
{
    ExchangeSettings s;
    s.proxy = proxy_;
    s.backupWithZOtch = cbBackupWithZOtch->isChecked();
    s.pointCode = edtPointCode->text();
    s.startDataWork = dtNakladClosed->date();
    s.dirImport = edtDirImport->text();
    s.timeoutPeriod = edtTimeoutPeriod->value();
    s.updateMNN = cbUpdateMNN->isChecked();
    s.uploadOstatki = cbUploadOstatki->isChecked();
    s.uploadSales = cbUploadSales->isChecked();
    s.countSalesDay = edtCountSalesDay->value();
    return s;
}

void TfrmMainObmen::LoadSettings()
{
    if (settingsLoaded_ && isVisible()) {
        // The open dialog keeps what its user changed; the rest is read again.
        const ExchangeSettings loaded = stored_;
        const ExchangeSettings edited = controlsSettings();
        stored_ = loadExchangeSettings(data_->store(), ComputerName);
        showControls(withEdits(stored_, loaded, edited));
    } else {
        reloadControls();
    }
    // Writes after every load with no earlier state passed, whereas SaveSettings passes stored_ so
    // that only changed keys are written.
    writeSettings(nullptr);
}

void TfrmMainObmen::reloadControls()
{
    stored_ = loadExchangeSettings(data_->store(), ComputerName);
    showControls(stored_);
    settingsLoaded_ = true;
}

void TfrmMainObmen::SaveSettings()
{
    // Only what the user changed: the other keys may have newer values from KvironDesk.
    writeSettings(&stored_);
}

void TfrmMainObmen::writeSettings(const ExchangeSettings *since)
{
    // Controls that never got the stored values would write their defaults over them.
    if (!data_ || saving_ || !settingsLoaded_)
        return;
    // saving_ blocks a re-entrant write while saveExchangeSettings runs.
    saving_ = true;
    const ExchangeSettings shown = controlsSettings();
    const bool ok = saveExchangeSettings(data_->store(), ComputerName, shown, since);
    // stored_ takes the shown values even when the save fails, so the next SaveSettings compares
    // against them.
    stored_ = shown;
    saving_ = false;
    if (!ok)
        AddLog(QStringLiteral("Ошибка: ") + data_->store().lastError());
}

void TfrmMainObmen::AddLog(const QString &text) { log_->AddLog(text); }

void TfrmMainObmen::cycleBody()
{
    // A refusal left over from an earlier cycle must not be told again after this one.
    cycleRefusal_.clear();
    // An exception from here ends the body; the cycle's failed signal is connected to cycleFailed.
    data_->ensureOpen();
    LoadSettings();
    const QString id = QString::number(ComputerId);
    const QString point = edtPointCode->text();
    if (cbUploadOstatki->isChecked())
        uploads_->UploadStock(id, point);
    if (cbUpdateMNN->isChecked()) {
        mnn::LoadProgress progress;
        progress.started = [this](int count) {
            // max(count, 1) keeps the range from being 0..0, which would turn the bar into a busy
            // indicator when there are no names.
            FProgressBar->setMaximum(std::max(count, 1));
            FProgressBar->setValue(0);
        };
        progress.asking = [this](const QString &name) { lblInfo->setText(QStringLiteral("Загрузка МНН для ") + name); };
        progress.stepped = [this] {
            // Clamped so that more steps than the starting count cannot push the value past the
            // maximum.
            FProgressBar->setValue(std::min(FProgressBar->value() + 1, FProgressBar->maximum()));
            repaint();
            // Handling events between names keeps the tray menu working, which is how a quit or
            // stop request reaches stopRequested during the batch.
            QCoreApplication::processEvents();
        };
        try {
            // With limit 1000, MnnBatch asks at most 1001 names in this run.
            mnn_->LoadMNN(1000, progress, [this] { return cycle_->stopRequested(); });
        } catch (...) {
            lblInfo->clear();
            throw;
        }
        lblInfo->clear();
        if (mnn_->gaveUp())
            AddLog(QStringLiteral("Ошибка: сервер не ответил на запросы МНН; загрузка МНН продолжится при следующем обмене"));
        if (mnn_->outOfTime())
            AddLog(QStringLiteral("Время загрузки МНН в этом обмене истекло; остальные наименования будут запрошены при следующем обмене"));
    }
    if (cbUploadSales->isChecked()) {
        const QDate today = QDate::currentDate();
        // k starts at 0, so with 3 days the dates uploaded are today, yesterday and the day
        // before.
        for (int k = 0; k < edtCountSalesDay->value(); ++k)
            uploads_->UploadSales(today.addDays(-k), id, point);
    }
}

void TfrmMainObmen::warn(const QString &message)
{
    AddLog(QStringLiteral("Ошибка: ") + message);
    tray_->showMessage(kTitle, message);
}

void TfrmMainObmen::cycleFailed(const QString &message)
{
    AddLog(QStringLiteral("Ошибка: ") + message);
    cycleRefusal_.clear(); // the failure is told in its place
    tell(message);
}

void TfrmMainObmen::tell(const QString &message)
{
    tray_->showMessage(kTitle, message);
    unshownError_ = message;
    // The message waits in unshownError_ unless a box can open now. boxShown_ allows one box per
    // showing and is reset by hideEvent.
    if (isVisible() && !boxShown_) {
        // One box while the dialog is open; the log keeps the rest.
        unshownError_.clear();
        boxShown_ = true;
        ui::showMessage(kTitle, message, ui::Icon::Error);
    }
}

// A manual check calls the timer's own handler instead of waiting for the next tick.
void TfrmMainObmen::N1Click() { cycle_->Timer1Timer(); }

void TfrmMainObmen::N2Click()
{
    show();
    raise();
    activateWindow();
}

void TfrmMainObmen::N4Click()
{
    // While the dialog is visible, quit only hides it; choosing quit again then ends the program.
    if (isVisible()) {
        hide();
        return;
    }
    cycle_->requestStop();
    if (cycle_->running()) {
        quitPending_ = true; // the cycle's remaining uploads run first
        return;
    }
    emit quitRequested();
}

void TfrmMainObmen::closeEvent(QCloseEvent *event)
{
    // The form never closes itself: a visible dialog is hidden.
    event->ignore();
    hide();
}

void TfrmMainObmen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    boxShown_ = false;
    // Only hides made by the program save the settings; spontaneous ones from the window system do
    // not.
    if (!event->spontaneous())
        ui::guarded([this] { SaveSettings(); });
}

void TfrmMainObmen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show made by the program reloads the controls, so the dialog opens on the stored values.
    if (data_ && !event->spontaneous())
        ui::guarded([this] { reloadControls(); });
    if (!unshownError_.isEmpty() && !boxShown_) {
        const QString message = unshownError_;
        unshownError_.clear();
        boxShown_ = true;
        // Queued so that the box opens after the dialog has appeared rather than inside its show
        // event.
        QMetaObject::invokeMethod(
            this, [message] { ui::showMessage(kTitle, message, ui::Icon::Error); }, Qt::QueuedConnection);
    }
}

void TfrmMainObmen::btnImportExecuteClick()
{
    // TimerImportNaklad is false while an import is running, and no import starts during a cycle.
    if (!TimerImportNaklad || cycle_->running())
        return;
    ImportInvoices();
}

void TfrmMainObmen::ImportInvoices()
{
    TimerImportNaklad = false;
    try {
        data_->ensureOpen();
        QString folder = edtDirImport->text();
        if (folder.isEmpty())
            folder = QDir::currentPath();
        importer_->run(folder, invoice::ImportPolicy::sync(edtPointCode->text()));
    } catch (const std::exception &error) {
        // The error is logged and the flag below is set again, so one failed import does not block
        // later ones.
        AddLog(QStringLiteral("Ошибка: ") + QString::fromUtf8(error.what()));
    }
    lblInfo->clear();
    TimerImportNaklad = true;
}

void TfrmMainObmen::loading(const QString &text)
{
    lblInfo->setText(text);
    // repaint shows the text at once during a long import, without going back to the event loop.
    lblInfo->repaint();
}

void TfrmMainObmen::loaded(const QString &text) { AddLog(text); }

void TfrmMainObmen::failed(const QList<invoice::ImportFailure> &failures)
{
    // Each failed file gets its own log line with its name and its error.
    for (const invoice::ImportFailure &failure : failures)
        AddLog(QStringLiteral("Ошибка импорта ") + failure.fileName + QStringLiteral(": ") + failure.error);
}
