/*
 * Shows the print queue in an editable grid and lets the user set or shift every line's copy
 * count, or clear the queue. It prints labels, price tags or shelf cards from the template each
 * setting names. Showing the dialog starts the transaction if needed, runs the list query and
 * copies its rows into TblList, which the grid edits and which later feeds the report dataset. A
 * print button's click loads its template, fills the report and opens the preview. A right-button
 * release with Ctrl on the same button opens the designer instead. Clearing deletes the queue,
 * commits and closes the dialog as accepted.
 */
#include "workplace/printlist/UFormListToPrint.h"
#include "data/printlist/PrintListSql.h"
#include "data/printlist/PrintTemplatePath.h"
#include "data/reports/TemplateRefusal.h"
#include "data/reports/TemplatesFolder.h"
#include "platform/report/ReportWindows.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a text-only tool button with an object name it can be looked up by; the hint becomes the
// tooltip and is empty when not given.
QToolButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

// Both statements run in the caller's transaction Tr, which is kept as Tr_ so the show and clear
// handlers can start or commit it.
TfrmListToPrint::TfrmListToPrint(fb::Attachment &db, fb::Transaction &Tr, QWidget *parent)
    : QDialog(parent), SQLList(db, Tr, printlistsql::list(), fb::Statement::Parameters::None),
      SQLClear(db, Tr, printlistsql::clear(), fb::Statement::Parameters::None), Tr_(Tr)
{
    setObjectName(QStringLiteral("frmListToPrint"));
    setWindowTitle(QStringLiteral("Список для печати"));
    buildControls();
}

void TfrmListToPrint::buildControls()
{
    btnQnt0 = button(this, "btnQnt0", QStringLiteral("= 0"));
    btnQnt1 = button(this, "btnQnt1", QStringLiteral("= 1"));
    btnMinus1 = button(this, "btnMinus1", QStringLiteral("- 1"));
    btnPlus1 = button(this, "btnPlus1", QStringLiteral("+ 1"));
    // The clear button has no caption, only the trash icon and its tooltip.
    btnClear = button(this, "btnClear", QString(), QStringLiteral("Очистить список"));
    btnClear->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    btnClear->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnEtiketki = button(this, "btnEtiketki", QStringLiteral("Этикетки"), QStringLiteral("Печатать этикетки"));
    btnCenniki = button(this, "btnCenniki", QStringLiteral("Ценники"), QStringLiteral("Печатать ценники"));
    btnStelag = button(this, "btnStelag", QStringLiteral("Стелажные"), QStringLiteral("Печатать стелажных карточек"));

    auto *top = new QHBoxLayout;
    for (QToolButton *b : {btnQnt0, btnQnt1, btnMinus1, btnPlus1, btnClear})
        top->addWidget(b);
    top->addStretch(1);
    for (QToolButton *b : {btnEtiketki, btnCenniki, btnStelag}) {
        top->addWidget(b);
        // The filter catches the Ctrl right-button release that opens the designer; a plain left
        // click still goes through clicked to printBy.
        b->installEventFilter(this);
        // Each print button passes itself, so printBy and templateOf can choose which of the three
        // template settings to read.
        connect(b, &QToolButton::clicked, this, ui::guard([this, b] { printBy(b); }));
    }

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(&TblList);
    // The two date columns are built apart because their display format is a field set on the
    // column after it is made.
    grid::Column distribData = grid::column("DISTRIB_DATA", "Накладная|Дата", 80).editable();
    distribData.displayFormat = QStringLiteral("dd.mm.yyyy");
    grid::Column gdate = grid::column("GDATE", "Срок годности", 80).editable();
    gdate.displayFormat = QStringLiteral("dd.mm.yyyy");
    DBGridEh1->setColumns({grid::column("QNT", "Кол-во этикеток", 70).editable(), grid::column("TRADE_NAME", "Торговое", 220).editable(),
                           grid::column("FABR_NAME", "Производитель", 140).editable(), grid::column("PRICE_ROZN", "Цена розн.", 70).editable(),
                           grid::column("EAN_EXTERNAL", "Штрих-код|Производителя", 110).editable(),
                           grid::column("EAN_INTERNAL", "Штрих-код|Внутренний", 100).editable(), grid::column("DISTRIB_NAME", "Поставщик", 120).editable(),
                           grid::column("DISTRIB_DOC", "Накладная|Номер", 70).editable(), distribData, grid::column("SERIES_TOVAR", "Серия", 80).editable(),
                           gdate});

    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 500);

    // Every count button goes through counts, which applies the change to the whole table and then
    // puts the current row back on the first line.
    connect(btnQnt0, &QToolButton::clicked, this, ui::guard([this] { counts([this] { TblList.setAllCounts(0); }); }));
    connect(btnQnt1, &QToolButton::clicked, this, ui::guard([this] { counts([this] { TblList.setAllCounts(1); }); }));
    connect(btnMinus1, &QToolButton::clicked, this, ui::guard([this] { counts([this] { TblList.addToAllCounts(-1); }); }));
    connect(btnPlus1, &QToolButton::clicked, this, ui::guard([this] { counts([this] { TblList.addToAllCounts(1); }); }));
    connect(btnClear, &QToolButton::clicked, this, ui::guard([this] { btnClearClick(); }));
}

int TfrmListToPrint::showModal() { return ui::runModal(*this); }

void TfrmListToPrint::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows that are not spontaneous reload the list, that is shows caused by the program
    // rather than by the window system restoring the window, so restoring a window keeps edited
    // counts.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TfrmListToPrint::FormShow()
{
    // The list query needs an open transaction. Its rows are copied into TblList and the statement
    // is closed, so the grid works on the table and not on an open cursor.
    Tr_.ensureStarted();
    SQLList.execute();
    TblList.load(SQLList);
    SQLList.close();
    // With an empty queue no current row is set.
    if (TblList.rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

void TfrmListToPrint::counts(const std::function<void()> &change)
{
    change();
    if (TblList.rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

void TfrmListToPrint::btnClearClick()
{
    // Deletes the queue in the database and commits, keeping the transaction for later statements,
    // then empties the local table and closes the dialog with Accepted.
    Tr_.ensureStarted();
    SQLClear.execute();
    Tr_.commitRetaining();
    TblList.clear();
    accept();
}

void TfrmListToPrint::FillPrintTable()
{
    // The dataset is rebuilt from TblList on each print or design, so counts edited since the last
    // print are used. The organisation-name variable is read from its link only when the report
    // asks for it, and is empty without a link.
    frxReport1->setDataset(PrintListDatasetName, TblList.FillPrintTable());
    frxReport1->addVariables(QStringLiteral(" Аптека"), {PrintListAptNameVariable});
    frxReport1->setVariableHandler([this](const QString &name, QVariant &value) {
        if (name != PrintListAptNameVariable)
            return false;
        value = links_.orgName ? links_.orgName() : QString();
        return true;
    });
}

QString TfrmListToPrint::templateOf(QToolButton *button)
{
    // Any button other than the labels or price tags button falls to the shelf-card setting.
    std::function<QString()> setting = button == btnEtiketki ? links_.etiketkaTemplate : button == btnCenniki ? links_.cennikTemplate : links_.stelagTemplate;
    const QString text = setting ? setting() : QString();
    const QString path = text.trimmed().isEmpty() ? QString() : printTemplatePath(text, reports::templatesFolder());
    // A blank setting, an empty resolved path, or a path that is not an existing file all give the
    // same warning and an empty result.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ui::showMessage(QStringLiteral("Ошибка"), PrintTemplateMissingText, ui::Icon::Warning);
        return {};
    }
    return path;
}

bool TfrmListToPrint::loadTemplateOf(QToolButton *button, const QString &notDone)
{
    const QString path = templateOf(button);
    if (path.isEmpty())
        return false;
    // A template that exists but fails to load shows the report's own error together with the text
    // saying what was not done.
    if (!frxReport1->loadFromFile(path)) {
        ui::showMessage(QStringLiteral("Ошибка"), reports::templateRefusal(notDone, frxReport1->lastError()), ui::Icon::Warning);
        return false;
    }
    return true;
}

void TfrmListToPrint::printBy(QToolButton *button)
{
    // printBy and designBy differ only in the cancelled-action text and in opening the preview or
    // the designer.
    if (!loadTemplateOf(button, reports::PrintCancelledText))
        return;
    FillPrintTable();
    report::showPreview(*frxReport1, this);
}

void TfrmListToPrint::designBy(QToolButton *button)
{
    if (!loadTemplateOf(button, reports::DesignCancelledText))
        return;
    FillPrintTable();
    report::design(*frxReport1, this);
}

bool TfrmListToPrint::eventFilter(QObject *watched, QEvent *event)
{
    // Only a right-button release with Ctrl held on a watched tool button opens the designer and
    // is consumed; every other event, plain right clicks included, goes on to the default
    // handling.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *b = qobject_cast<QToolButton *>(watched);
        if (b && mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ControlModifier)) {
            ui::guarded([this, b] { designBy(b); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
