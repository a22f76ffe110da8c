/*
 * Builds the dialog that starts a stock count or edits the running count's options, and the
 * progress window shown while a count starts or the catalogue reloads. The radio buttons choose
 * where the sheet comes from, and the check boxes hold the counting options. options() reads both
 * into an InventoryOptions and setOptions() writes one back. Each click on a source refreshes
 * lblInfo through sourceInfoText. prepareForStart and prepareForParams switch the one dialog
 * between its two uses, and StockCountStartProgress owns one TfrmDBOpening whose show and hide it
 * plugs into a StockCountStartSteps.
 */
#include "workplace/inventory/UFormStartInventarization.h"

#include "data/inventory/StockCountStart.h"
#include "data/ui/UFormDBOpening.h"
#include "platform/ui/HandlerGuard.h"

#include <QCoreApplication>
#include <QTimer>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Joins a fixed first line and two lines chosen by the source, separated by a space, a CR LF break
// and a space, and ends with a space; FromBase, for example, gives the first line, then "ведомость
// будет заполнена из имеющихся", then "остатков". A value outside the four cases leaves both lines
// empty.
QString sourceInfoText(SheetSource source)
{
    QString second;
    QString third;
    switch (source) {
    case SheetSource::FromBase:
        second = QStringLiteral("ведомость будет заполнена из имеющихся");
        third = QStringLiteral("остатков");
        break;
    case SheetSource::FromServer:
        second = QStringLiteral("ведомость будет заполнена из единого");
        third = QStringLiteral("справочника торговых наименований");
        break;
    case SheetSource::Empty:
        second = QStringLiteral("ведомость будет чистой и позиции");
        third = QStringLiteral("будут добавляться по мере ввода");
        break;
    case SheetSource::FromFile:
        second = QStringLiteral("ведомость будет заполнена из указанного");
        third = QStringLiteral("Вами файла");
        break;
    }
    const QString joint = QStringLiteral(" \r\n ");
    return QStringLiteral("в данном режиме инвентаризационная") + joint + second + joint + third + ' ';
}

namespace {

// Creates a W from its caption and parent and sets its object name, so the radio buttons, check
// boxes, buttons and lblInfo are all made the same way.
template <typename W>
W *named(QWidget *parent, const char *name, const QString &text)
{
    auto *w = new W(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}

TfrmStartInventarization::TfrmStartInventarization(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStartInventarization"));
    setWindowTitle(QStringLiteral("Начать инвентаризацию"));
    rbFromFile = named<QRadioButton>(this, "rbFromFile", QStringLiteral("Из файла"));
    rbFromBase = named<QRadioButton>(this, "rbFromBase", QStringLiteral("Данные по остаткам"));
    rbFromServer = named<QRadioButton>(this, "rbFromServer", QStringLiteral("Справочник наименований"));
    rbEmpty = named<QRadioButton>(this, "rbEmpty", QStringLiteral("Пустой список"));
    // The first lblInfo text therefore describes FromBase.
    rbFromBase->setChecked(true);
    edtLoadFromFile = new QLineEdit(this);
    edtLoadFromFile->setObjectName(QStringLiteral("edtLoadFromFile"));
    cbZaprosQnt = named<QCheckBox>(this, "cbZaprosQnt", QStringLiteral("Запрашивать количество при вводе данных"));
    cbFindPrihod = named<QCheckBox>(this, "cbFindPrihod", QStringLiteral("Искать приход при вводе данных"));
    cbAddFoundedTovar = named<QCheckBox>(this, "cbAddFoundedTovar", QStringLiteral("Увеличивать количество если товар найден в списке"));
    cbLoadFromPrihod = named<QCheckBox>(this, "cbLoadFromPrihod", QStringLiteral("Автоматически добавлять товары из приходов"));
    cbUpdateESN = named<QCheckBox>(this, "cbUpdateESN", QStringLiteral("Обновить единый справочник"));
    btnUpdateEtalonNames = named<QPushButton>(this, "btnUpdateEtalonNames", QStringLiteral("Обновить\nсправочник\nнаименований"));
    lblInfo = named<QLabel>(this, "lblInfo", QString());
    lblInfo->setWordWrap(true);
    btnOk = named<QPushButton>(this, "btnOk", QString());
    btnCancel = named<QPushButton>(this, "btnCancel", QString());

    // Once fileRow is added to the group box's layout, all four radio buttons become children of
    // the group box, which makes them mutually exclusive.
    auto *sources = new QGroupBox(this);
    auto *sourceLayout = new QVBoxLayout(sources);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(rbFromFile);
    fileRow->addWidget(edtLoadFromFile, 1);
    sourceLayout->addLayout(fileRow);
    for (QRadioButton *rb : {rbFromBase, rbFromServer, rbEmpty})
        sourceLayout->addWidget(rb);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sources);
    layout->addWidget(lblInfo);
    for (QCheckBox *cb : {cbZaprosQnt, cbFindPrihod, cbAddFoundedTovar, cbLoadFromPrihod, cbUpdateESN})
        layout->addWidget(cb);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUpdateEtalonNames);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // clicked comes only from the user, not from setChecked, which is why setOptions refreshes
    // lblInfo itself.
    for (QRadioButton *rb : {rbFromFile, rbFromBase, rbFromServer, rbEmpty})
        connect(rb, &QRadioButton::clicked, this, ui::guard([this] { showSourceInfo(); }));
    connect(btnOk, &QPushButton::clicked, this, ui::guard([this] { accept(); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guard([this] { reject(); }));
    prepareForStart();
    showSourceInfo();
}

void TfrmStartInventarization::prepareForStart()
{
    for (QRadioButton *rb : {rbFromFile, rbFromBase, rbFromServer, rbEmpty})
        rb->setEnabled(true);
    edtLoadFromFile->setEnabled(true);
    cbUpdateESN->setVisible(true);
    btnUpdateEtalonNames->setVisible(false);
    btnOk->setText(QStringLiteral("Начать\nинвентаризацию"));
    btnCancel->setText(QStringLiteral("Не начинать\nинвентаризацию"));
}

// Only the sources and the path are locked; the option check boxes stay enabled, so the running
// count's options can still be changed here.
void TfrmStartInventarization::prepareForParams()
{
    for (QRadioButton *rb : {rbFromFile, rbFromBase, rbFromServer, rbEmpty})
        rb->setEnabled(false);
    edtLoadFromFile->setEnabled(false);
    btnUpdateEtalonNames->setVisible(true);
    btnOk->setText(QStringLiteral("Применить параметры"));
    btnCancel->setText(QStringLiteral("Отменить изменения"));
}

// The source falls back to FromFile when none of the other three is checked, so the file button
// needs no test of its own.
InventoryOptions TfrmStartInventarization::options() const
{
    InventoryOptions o;
    o.source = rbFromBase->isChecked()     ? SheetSource::FromBase
               : rbFromServer->isChecked() ? SheetSource::FromServer
               : rbEmpty->isChecked()      ? SheetSource::Empty
                                           : SheetSource::FromFile;
    o.zaprosQnt = cbZaprosQnt->isChecked();
    o.findPrihod = cbFindPrihod->isChecked();
    o.addIfFind = cbAddFoundedTovar->isChecked();
    o.addFromPrihod = cbLoadFromPrihod->isChecked();
    return o;
}

// setChecked(false) on the checked button of an exclusive group does nothing, so for FromFile it
// is the explicit check of rbFromFile that moves the check. For the other three sources, checking
// the matching button clears the rest.
void TfrmStartInventarization::setOptions(const InventoryOptions &o)
{
    rbFromBase->setChecked(o.source == SheetSource::FromBase);
    rbFromServer->setChecked(o.source == SheetSource::FromServer);
    rbEmpty->setChecked(o.source == SheetSource::Empty);
    if (o.source == SheetSource::FromFile)
        rbFromFile->setChecked(true);
    cbZaprosQnt->setChecked(o.zaprosQnt);
    cbFindPrihod->setChecked(o.findPrihod);
    cbAddFoundedTovar->setChecked(o.addIfFind);
    cbLoadFromPrihod->setChecked(o.addFromPrihod);
    showSourceInfo();
}

// Surrounding spaces are dropped; a blank edit gives an empty name.
QString TfrmStartInventarization::fileName() const { return edtLoadFromFile->text().trimmed(); }

bool TfrmStartInventarization::updateCatalogue() const { return cbUpdateESN->isChecked(); }

void TfrmStartInventarization::showSourceInfo() { lblInfo->setText(sourceInfoText(options().source)); }

StockCountStartProgress::StockCountStartProgress() : window_(new TfrmDBOpening)
{
    // Freed here, never by a close.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
}

StockCountStartProgress::~StockCountStartProgress() { delete window_; }

namespace {

void showProgress(TfrmDBOpening &window, const QString &label)
{
    window.setInfo(label);
    window.endSteps();
    window.show();
    // Its timer would hide it as soon as the main window is seen.
    window.Timer1->stop();
    window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}

void StockCountStartProgress::show(const QString &label) { showProgress(*window_, label); }

void StockCountStartProgress::hide() { window_->hide(); }

// The callbacks capture this, so this object must outlive every use of the steps it was attached
// to.
void StockCountStartProgress::attach(StockCountStartSteps &steps)
{
    steps.showAttempt = [this](int attempt) { show(QStringLiteral("Загрузка данных из файла (попытка №%1)").arg(attempt)); };
    steps.showWaiting = [this] { show(QStringLiteral("Ожидание добавления препаратов")); };
    steps.spreadsheetLoaded = [this] { hide(); };
}

// With the shared database-opening window already open, the reload runs in it and leaves it shown
// afterwards. Otherwise a window of its own is made, and its destructor frees it whether load
// returns or throws.
void runWithCatalogueProgress(const std::function<void()> &load)
{
    const QString label = QStringLiteral("Загрузка эталонного справочника");
    if (frmDBOpening) {
        showProgress(*frmDBOpening, label);
        load();
        return;
    }
    StockCountStartProgress own;
    own.show(label);
    load();
}
