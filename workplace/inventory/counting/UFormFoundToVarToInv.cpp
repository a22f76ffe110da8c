/*
 * Implements the dialog in which a found item gets its name, batch, prices and counted quantity.
 * The caller fills it with prepareForBarcode() or prepareForText(), and then load() filters the
 * given sheet rows and fills both tables. Choosing a sheet row selects its batch, and choosing a
 * batch copies that batch's prices, series, expiry and pack size into the edits. Each of the four
 * numeric edits has a NumberEntry that follows focus and keys; on leaving the edit or on Enter, it
 * takes the text or restores the last kept value with a beep. After confirm() stores the counted
 * quantity, entry() gathers the edits for the caller.
 */
#include "workplace/inventory/counting/UFormFoundToVarToInv.h"
#include "data/inventory/counting/CountingRules.h"
#include "platform/ui/Beeper.h"
#include "platform/ui/HandlerGuard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Builds a read-only table that selects whole single rows, with no row header and the last column
// stretched.
QTableWidget *grid(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColumnCount(int(titles.size()));
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// The workstation's decimal separator and no digit grouping, so the text reads back.
QString number(double v, int decimals = 2)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', decimals);
}

// True for Return on the main keyboard and for Enter on the keypad alike.
bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}

TfrmFoundTovarToInv::TfrmFoundTovarToInv(fb::Attachment &db, fb::Transaction &tr, PickName pickName, QWidget *parent)
    : QDialog(parent), db_(db), tr_(tr), pickName_(std::move(pickName))
{
    setObjectName(QStringLiteral("frmFoundTovarToInv"));
    setWindowTitle(QStringLiteral("Поиск товара"));
    auto *group = new QGroupBox(QStringLiteral("Поиск товара"), this);
    edtEAN13 = edit(group, "edtEAN13");
    edtTradeName = edit(group, "edtTradeName");
    edtFabrName = edit(group, "edtFabrName");
    edtQnt = edit(group, "edtQnt");
    edtParts = edit(group, "edtParts");
    edtPriceDistrib = edit(group, "edtPriceDistrib");
    edtPriceRozn = edit(group, "edtPriceRozn");
    edtSeries = edit(group, "edtSeries");
    edtGDate = edit(group, "edtGDate");
    edtFasovka = edit(group, "edtFasovka");
    btnFindTradeName = new QPushButton(QStringLiteral("..."), group);
    btnFindTradeName->setObjectName(QStringLiteral("btnFindTradeName"));
    btnFindFabrName = new QPushButton(QStringLiteral("..."), group);
    btnFindFabrName->setObjectName(QStringLiteral("btnFindFabrName"));
    // These buttons and the two below are not auto-default, so no button takes Enter from the
    // dialog itself; eventFilter() routes Enter instead.
    for (QPushButton *b : {btnFindTradeName, btnFindFabrName})
        b->setAutoDefault(false);

    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("Штрих-код"), edtEAN13);
    auto withButton = [group](QLineEdit *e, QPushButton *b) {
        auto *row = new QHBoxLayout;
        row->addWidget(e, 1);
        row->addWidget(b);
        return row;
    };
    form->addRow(QStringLiteral("Наименование"), withButton(edtTradeName, btnFindTradeName));
    form->addRow(QStringLiteral("Производитель"), withButton(edtFabrName, btnFindFabrName));
    auto *qnt = new QHBoxLayout;
    qnt->addWidget(edtQnt);
    qnt->addWidget(new QLabel(QStringLiteral("частей"), group));
    qnt->addWidget(edtParts);
    form->addRow(QStringLiteral("Количество целых упаковок"), qnt);
    form->addRow(QStringLiteral("Цена пост."), edtPriceDistrib);
    form->addRow(QStringLiteral("Цена розн."), edtPriceRozn);
    form->addRow(QStringLiteral("Серия"), edtSeries);
    form->addRow(QStringLiteral("Срог годн."), edtGDate);
    form->addRow(QStringLiteral("Фасовка"), edtFasovka);

    auto *gbInv = new QGroupBox(QStringLiteral("Партии в инвентаризации"), this);
    TblInv = grid(gbInv, "TblInv",
                  {QStringLiteral("Штрих-Код"), QStringLiteral("Наименование"), QStringLiteral("Производитель"), QStringLiteral("По программе"),
                   QStringLiteral("Подсчитано"), QStringLiteral("Серия")});
    (new QVBoxLayout(gbInv))->addWidget(TblInv);
    gbPrihod = new QGroupBox(QStringLiteral("Данные по приходу"), this);
    gbPrihod->setObjectName(QStringLiteral("gbPrihod"));
    TblPrihodSelect =
        grid(gbPrihod, "TblPrihodSelect",
             {QStringLiteral("Дата"), QStringLiteral("Остаток"), QStringLiteral("Цена пост."), QStringLiteral("Цена розн."), QStringLiteral("Серия"),
              QStringLiteral("Срок. годн."), QStringLiteral("Фасовка"), QStringLiteral("Наименование"), QStringLiteral("Производитель")});
    (new QVBoxLayout(gbPrihod))->addWidget(TblPrihodSelect);

    btnOk = new QPushButton(QStringLiteral("Добавить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    auto *btnCancel = new QPushButton(QStringLiteral("Отменить добавление"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(gbInv, 1);
    layout->addWidget(gbPrihod, 1);
    layout->addLayout(buttons);
    resize(800, 650);

    // Ok is enabled or disabled again on each change of the quantity, the parts or the retail
    // price.
    for (QLineEdit *e : {edtQnt, edtPriceRozn, edtParts})
        connect(e, &QLineEdit::textChanged, this, ui::guard([this] { CheckData(); }));
    connect(btnOk, &QPushButton::clicked, this, ui::guard([this] { confirm(); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guard([this] { reject(); }));
    connect(btnFindTradeName, &QPushButton::clicked, this, ui::guard([this] { findName(true); }));
    connect(btnFindFabrName, &QPushButton::clicked, this, ui::guard([this] { findName(false); }));
    // The first argument is the new current row; applyBatch ignores -1, which comes when the
    // current cell is cleared.
    connect(TblPrihodSelect, &QTableWidget::currentCellChanged, this, [this](int row) { ui::guarded([&] { applyBatch(row); }); });
    // Choosing a sheet row moves the batch table to that row's batch; a row out of range, such as
    // -1, does nothing.
    connect(TblInv, &QTableWidget::currentCellChanged, this, [this](int row) {
        ui::guarded([&] {
            if (row >= 0 && row < sheetRows_.size())
                selectBatchOfLine(sheetRows_[row].prihodDocTovar);
        });
    });
    // Only these four edits get a NumberEntry, and numberEntryOf finds it by the watched object.
    for (QLineEdit *e : {edtQnt, edtParts, edtPriceDistrib, edtPriceRozn})
        numbers_.emplace_back(e, counting::NumberEntry());
    for (QObject *o :
         {static_cast<QObject *>(edtTradeName), static_cast<QObject *>(edtFabrName), static_cast<QObject *>(edtPriceRozn), static_cast<QObject *>(edtQnt),
          static_cast<QObject *>(edtParts), static_cast<QObject *>(edtPriceDistrib), static_cast<QObject *>(TblPrihodSelect), static_cast<QObject *>(TblInv)})
        o->installEventFilter(this);
    // Sets Ok's state for the empty edits before any prepare call.
    CheckData();
}

void TfrmFoundTovarToInv::prepareForBarcode(const QString &ean13, const counting::FoundName &name)
{
    edtQnt->setText(QStringLiteral("1"));
    edtParts->clear();
    edtEAN13->setText(ean13);
    edtTradeName->setText(name.tradeName);
    // The ids come with the resolved name, whereas prepareForText sets both to -1.
    tradeNameTag_ = name.tradeNameId;
    edtFabrName->setText(name.fabrName);
    fabrNameTag_ = name.fabrNameId;
}

void TfrmFoundTovarToInv::prepareForText(const QString &text)
{
    edtEAN13->clear();
    edtTradeName->setText(text);
    tradeNameTag_ = -1;
    edtFabrName->clear();
    fabrNameTag_ = -1;
    edtQnt->setText(QStringLiteral("1"));
    edtParts->clear();
}

void TfrmFoundTovarToInv::load(const QList<SheetRow> &sheetRows)
{
    // Zeroed so that entry() reports 0 until confirm() computes a new quantity.
    CountedQuantity = 0;
    const QString ean = edtEAN13->text();
    const QString name = edtTradeName->text();
    sheetRows_.clear();
    // With a barcode, only rows with that exact barcode stay. Without one, a non-empty name keeps
    // the rows whose trade name contains it, case-sensitive, and an empty name keeps all rows.
    // E.g. no barcode and name "ab": "Tab 5" stays, "AB" does not.
    for (const SheetRow &r : sheetRows)
        if (!ean.isEmpty() ? r.ean13 == ean : (name.isEmpty() || r.tradeName.contains(name)))
            sheetRows_.append(r);
    TblInv->setRowCount(int(sheetRows_.size()));
    for (int i = 0; i < sheetRows_.size(); ++i) {
        const SheetRow &r = sheetRows_[i];
        // The program and counted balances are shown with four decimals.
        const QStringList cells{r.ean13, r.tradeName, r.fabrName, number(r.curBalance, 4), number(r.realBalance, 4), r.series};
        for (int c = 0; c < cells.size(); ++c)
            TblInv->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Batches are looked up by the barcode and by the name and ids as they stand now.
    batches_ = counting::loadBatches(db_, tr_, ean, counting::FoundName{name, tradeNameTag_, edtFabrName->text(), fabrNameTag_});
    {
        // Signals are blocked while rows are filled, so no fill step changes the current batch and
        // overwrites the edits.
        const QSignalBlocker block(TblPrihodSelect);
        TblPrihodSelect->setRowCount(int(batches_.size()));
        for (int i = 0; i < batches_.size(); ++i) {
            const counting::Batch &b = batches_[i];
            const QStringList cells{b.dataDoc.toString(QStringLiteral("dd.MM.yyyy")),
                                    number(b.qntBalance, 4),
                                    number(b.priceDistr),
                                    number(b.priceRozn),
                                    b.series,
                                    b.gdate,
                                    QString::number(b.fasovka),
                                    b.tradeName,
                                    b.fabrName};
            for (int c = 0; c < cells.size(); ++c)
                TblPrihodSelect->setItem(i, c, new QTableWidgetItem(cells[c]));
        }
    }
    // Clearing the current row makes the next setCurrentCell a real change, so its signal fills
    // the edits.
    TblPrihodSelect->setCurrentCell(-1, -1);
    gbPrihod->setVisible(findPrihod_);
    // Hidden, the batch list can only mean a new batch.
    selectBatchOfLine(findPrihod_ && !sheetRows_.isEmpty() ? sheetRows_.first().prihodDocTovar : 0);
    {
        // Blocked so that highlighting the first sheet row does not replace the batch chosen just
        // above; this matters when the batch group is hidden.
        const QSignalBlocker block(TblInv);
        if (!sheetRows_.isEmpty())
            TblInv->setCurrentCell(0, 0);
    }
    // Focus starts on the retail price, from which Enter moves on to the quantity.
    edtPriceRozn->setFocus();
    CheckData();
}

void TfrmFoundTovarToInv::selectBatchOfLine(int prihodLineId)
{
    // Falls back to the first batch when none has this id; e.g. id 0 with batches 17 and 23
    // selects row 0, batch 17.
    int row = 0;
    for (int i = 0; i < batches_.size(); ++i)
        if (batches_[i].prihodLineId == prihodLineId) {
            row = i;
            break;
        }
    if (batches_.isEmpty())
        return;
    // setCurrentCell on the current row emits nothing, so the batch is applied directly to refill
    // the edits.
    if (TblPrihodSelect->currentRow() == row)
        applyBatch(row);
    else
        TblPrihodSelect->setCurrentCell(row, 0);
}

void TfrmFoundTovarToInv::applyBatch(int row)
{
    if (row < 0 || row >= batches_.size())
        return;
    const counting::Batch &b = batches_[row];
    // The quantity edits are left alone; only the batch id and the batch's own fields change.
    batchTag_ = b.prihodLineId;
    edtPriceDistrib->setText(number(b.priceDistr));
    edtPriceRozn->setText(number(b.priceRozn));
    edtSeries->setText(b.series);
    edtGDate->setText(b.gdate);
    edtFasovka->setText(QString::number(b.fasovka));
}

void TfrmFoundTovarToInv::CheckData() { btnOk->setEnabled(counting::foundDataValid(edtPriceRozn->text(), edtQnt->text(), edtParts->text())); }

void TfrmFoundTovarToInv::confirm()
{
    // A disabled Ok means the data failed foundDataValid, so nothing is computed and the dialog
    // stays open.
    if (!btnOk->isEnabled())
        return;
    // Computed from the whole-pack, parts and pack-size texts; entry() reports it.
    CountedQuantity = counting::foundCountedQuantity(edtQnt->text(), edtParts->text(), edtFasovka->text());
    accept();
}

// A snapshot of the edits as text, together with the name ids and the batch last applied.
counting::FoundEntry TfrmFoundTovarToInv::entry() const
{
    counting::FoundEntry e;
    e.prihodLineId = batchTag_;
    e.ean13 = edtEAN13->text();
    e.name = counting::FoundName{edtTradeName->text(), tradeNameTag_, edtFabrName->text(), fabrNameTag_};
    e.priceDistrib = edtPriceDistrib->text();
    e.priceRozn = edtPriceRozn->text();
    e.series = edtSeries->text();
    e.gdate = edtGDate->text();
    e.fasovka = edtFasovka->text();
    e.countedQuantity = CountedQuantity;
    return e;
}

void TfrmFoundTovarToInv::findName(bool tradeNames)
{
    QLineEdit *target = tradeNames ? edtTradeName : edtFabrName;
    // Without a picker, both find buttons do nothing.
    if (!pickName_)
        return;
    const std::optional<webservice::ServerName> picked = pickName_(tradeNames, target->text());
    if (!picked)
        return;
    target->setText(picked->name);
    if (tradeNames) {
        tradeNameTag_ = picked->serverId;
        // A picked trade name that has a server id is also stored locally; a manufacturer only has
        // its id kept.
        if (picked->serverId != 0)
            counting::upsertTradeName(db_, tr_, picked->serverId, picked->name);
    } else {
        fabrNameTag_ = picked->serverId;
    }
}

counting::NumberEntry *TfrmFoundTovarToInv::numberEntryOf(QObject *watched)
{
    for (auto &[e, entry] : numbers_)
        if (e == watched)
            return &entry;
    return nullptr;
}

// On a refused value, the edit gets back its kept text, selected, with a beep, and Enter goes no
// further.
bool TfrmFoundTovarToInv::takeNumber(QLineEdit *edit, counting::NumberEntry &entry)
{
    if (entry.finish(edit->text()) == counting::NumberEntry::Verdict::Taken)
        return true;
    edit->setText(entry.kept());
    edit->selectAll();
    ui::beep();
    return false;
}

bool TfrmFoundTovarToInv::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtQnt && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, edtQnt, &QLineEdit::selectAll);
    counting::NumberEntry *number = numberEntryOf(watched);
    auto *numberEdit = number ? static_cast<QLineEdit *>(watched) : nullptr;
    if (number && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Another window or a popup for a moment: the entry goes on.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup neither restarts nor ends the entry:
        // coming back resumes it, and leaving this way takes no value.
        const bool forAMoment = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        ui::guarded([&] {
            if (event->type() == QEvent::FocusIn && forAMoment)
                number->resume(numberEdit->text());
            else if (event->type() == QEvent::FocusIn)
                number->begin(numberEdit->text());
            else if (!forAMoment)
                takeNumber(numberEdit, *number);
        });
    }
    if (number && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Each single-character press without Ctrl or Alt is reported to the entry, and the key
        // still reaches the edit.
        if (key->text().size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            number->key(key->text()[0]);
    }
    if (!isEnter(event))
        return QDialog::eventFilter(watched, event);
    ui::guarded([&] {
        // A refused number stops Enter here, so the focus stays on the edit with its restored
        // text.
        if (number && !takeNumber(numberEdit, *number))
            return;
        // Enter walks the form: the name edits open their pickers, and the retail price and batch
        // table go to the quantity. The quantity presses Ok when it is enabled, and the sheet
        // table goes to the batch table when it is shown. Enter is consumed for every watched
        // object, including those with no next step.
        if (watched == edtTradeName)
            btnFindTradeName->click();
        else if (watched == edtFabrName)
            btnFindFabrName->click();
        else if (watched == edtPriceRozn || watched == TblPrihodSelect)
            edtQnt->setFocus();
        else if (watched == edtQnt) {
            if (btnOk->isEnabled())
                btnOk->click();
        } else if (watched == TblInv) {
            if (gbPrihod->isVisible())
                TblPrihodSelect->setFocus();
            else
                edtQnt->setFocus();
        }
    });
    return true;
}
