/*
 * Builds the reports page: the template titles of the templates folder in a list on the left, and
 * a preview of the chosen template on the right. Showing the page reloads the list. Clicking a
 * title loads and prepares that template into the one report object that the preview, the print
 * button and the designer all share. A Ctrl+right-click on the refresh panel opens the designer on
 * that same report. setLinks gives the report the connection variables and the connection opener
 * that templates use to reach the database.
 */
#include "workplace/reportspage/UFormOtch.h"
#include "workplace/reportspage/ReportsPageList.h"
#include "data/reports/ReportDbSource.h"
#include "data/reports/TemplatesFolder.h"
#include "platform/report/ReportWindows.h"
#include "platform/report/PreviewWidget.h"
#include "platform/report/Report.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/MessageService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TfrmOtch::TfrmOtch(QWidget *parent) : TWorkForm(parent)
{
    setObjectName(QStringLiteral("frmOtch"));
    setWindowTitle(QStringLiteral("Отчеты"));

    auto *gbList = new QGroupBox(QStringLiteral("Список доступных отчетов"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    auto *lblCaption = new QLabel(QStringLiteral("Выбранный отчет"), gbList);
    lblSelected = new QLabel(gbList);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    lblSelected->setWordWrap(true);
    // The button sits on its own panel so that the designer gesture works on the panel's margin as
    // well as on the button (see eventFilter).
    pnlRefresh = new QWidget(gbList);
    pnlRefresh->setObjectName(QStringLiteral("pnlRefresh"));
    btnRefresh = new QPushButton(QStringLiteral("Обновить список"), pnlRefresh);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    auto *refreshLayout = new QHBoxLayout(pnlRefresh);
    refreshLayout->setContentsMargins(4, 4, 4, 4);
    refreshLayout->addWidget(btnRefresh);
    lbOtch = new QListWidget(gbList);
    lbOtch->setObjectName(QStringLiteral("lbOtch"));
    auto *listLayout = new QVBoxLayout(gbList);
    listLayout->addWidget(lblCaption);
    listLayout->addWidget(lblSelected);
    listLayout->addWidget(pnlRefresh);
    listLayout->addWidget(lbOtch, 1);

    auto *right = new QWidget(this);
    btnPrint = new QPushButton(QStringLiteral("Печатать"), right);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    frxPreview1 = new report::PreviewWidget(right);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *printRow = new QHBoxLayout;
    printRow->addWidget(btnPrint);
    printRow->addStretch(1);
    rightLayout->addLayout(printRow);
    rightLayout->addWidget(frxPreview1, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(gbList);
    splitter->addWidget(right);
    // When the window widens, only the preview side grows.
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    frxReport1 = new report::Report(this);
    frxReport1->setObjectName(QStringLiteral("frxReport1"));
    // The preview shows this same report, so whatever is loaded and prepared in frxReport1 is what
    // appears there and what gets printed.
    frxPreview1->setReport(frxReport1);

    // Both are watched because a click on the button is delivered to the button, not to the panel
    // beneath it.
    pnlRefresh->installEventFilter(this);
    btnRefresh->installEventFilter(this);
    connect(btnRefresh, &QPushButton::clicked, this, ui::guard([this] { btnRefreshClick(); }));
    // The item's text is the template title, which lbOtchClick turns back into a file name.
    connect(lbOtch, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { ui::guarded([this, item] { lbOtchClick(item->text()); }); });
    connect(btnPrint, &QPushButton::clicked, this, ui::guard([this] { btnPrintClick(); }));
}

void TfrmOtch::setLinks(OtchLinks links)
{
    links_ = std::move(links);
    // The function is copied out of links_ so the lambda owns its copy. When it is unset, default
    // connect options are offered.
    std::function<fb::ConnectOptions()> connection = links_.connection;
    reports::offerConnectionVariables(*frxReport1, [connection] { return connection ? connection() : fb::ConnectOptions{}; });
    // The client library as the settings name it when the template connects.
    frxReport1->setConnectionOpener([library = links_.clientLibrary](const report::ConnectionParams &params, const QString &sql) {
        // The library name is read each time a template opens a connection, so a changed setting
        // takes effect without calling setLinks again. When it is unset, an empty name is passed.
        return reports::databaseConnectionOpener(library ? library() : QString())(params, sql);
    });
}

void TfrmOtch::FormShow()
{
    ui::guarded([this] { btnRefreshClick(); });
}

void TfrmOtch::btnRefreshClick()
{
    // The current title is remembered across the reload so the selection returns to it if it is
    // still listed. Otherwise the first row is selected, and an empty folder leaves nothing
    // selected. Selecting rows in code does not emit itemClicked, so the preview changes only when
    // a title is clicked.
    const QString selected = lbOtch->currentItem() ? lbOtch->currentItem()->text() : QString();
    lbOtch->clear();
    lbOtch->addItems(reportsPageTitles(reports::templatesFolder()));
    const QList<QListWidgetItem *> same = selected.isEmpty() ? QList<QListWidgetItem *>() : lbOtch->findItems(selected, Qt::MatchExactly);
    if (!same.isEmpty())
        lbOtch->setCurrentItem(same.first());
    else if (lbOtch->count() > 0)
        lbOtch->setCurrentRow(0);
}

void TfrmOtch::lbOtchClick(const QString &title)
{
    lblSelected->setText(title);
    // Clearing first means a failed load does not leave the previous template in the report.
    frxReport1->clear();
    // prepare runs only when the load succeeded. Either failure leaves prepared false, with the
    // reason in lastError.
    const bool prepared = frxReport1->loadFromFile(reportsPageFile(reports::templatesFolder(), title)) && frxReport1->prepare();
    // The preview is refreshed on failure too, before the error message is shown.
    frxPreview1->showPages(frxReport1->prepared());
    if (!prepared)
        ui::showMessage(QStringLiteral("Ошибка"), frxReport1->lastError(), ui::Icon::Error);
}

void TfrmOtch::btnPrintClick()
{
    // A cancelled print dialog fails without a text and says nothing.
    if (!report::print(*frxReport1, true) && !frxReport1->lastError().isEmpty())
        ui::showMessage(QStringLiteral("Ошибка"), frxReport1->lastError(), ui::Icon::Error);
}

void TfrmOtch::design() { report::design(*frxReport1, this); }

bool TfrmOtch::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on the refresh panel or its button is considered, and only Ctrl with
    // the right button opens the designer. Returning true stops the event there; every other event
    // goes to the base filter.
    if (event->type() == QEvent::MouseButtonRelease && (watched == pnlRefresh || watched == btnRefresh)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ControlModifier)) {
            ui::guarded([this] { design(); });
            return true;
        }
    }
    return TWorkForm::eventFilter(watched, event);
}
