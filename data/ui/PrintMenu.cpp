/*
 * Fills a form's print popup from report template files and runs the chosen template.
 * BuildPrintMenu stores a guarded pointer to the form on the popup, and each action keeps its
 * template path in its data. On a click, printMenuForm() walks up the action's parents to that
 * property and firstReportOf() takes the form's first report child. The template is then loaded
 * into that report and previewed. The design item opens the same report in the designer.
 */
#include "data/ui/PrintMenu.h"

#include "data/reports/TemplatesFolder.h"
#include "platform/report/Report.h"
#include "platform/report/ReportWindows.h"
#include "platform/report/UiHooks.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {

constexpr const char *FormProperty = "printMenuForm";
constexpr int TemplateExtensionLength = 4; // ".fr3"

// A form counts as the stock balances screen when its meta-object has a ShowPrintList() method;
// the menu then invokes that method by name.
bool isStockBalancesScreen(const QWidget *Form) { return Form->metaObject()->indexOfMethod("ShowPrintList()") >= 0; }

QString templatePathOf(const QAction *Item) { return Item->data().toString(); }

}

void RegisterSortFunction(report::Report &Report)
{
    Report.registerFunction({QStringLiteral("SortByColumns"), QStringLiteral("procedure SortByColumns(SortCols, SortOrder: string);"), QStringLiteral("Отчеты"),
                             QStringLiteral("Сортировка набора данных по колонкам"), nullptr});
}

report::Report *printmenu::firstReportOf(QWidget *Form)
{
    if (!Form)
        return nullptr;
    for (QObject *child : Form->children())
        if (auto *r = qobject_cast<report::Report *>(child))
            return r;
    return nullptr;
}

QWidget *printmenu::printMenuForm(const QAction *Item)
{
    for (const QObject *o = Item; o; o = o->parent())
        if (auto form = o->property(FormProperty).value<QPointer<QWidget>>())
            return form;
    return nullptr;
}

void BuildPrintMenu(QWidget *Form, QMenu *Popup, const QString &Suffix)
{
    Popup->clear();
    Popup->setProperty(FormProperty, QVariant::fromValue(QPointer<QWidget>(Form)));
    if (isStockBalancesScreen(Form)) {
        QAction *tags = Popup->addAction(PrintPriceTagsCaption);
        QObject::connect(tags, &QAction::triggered, Form, [Form] { QMetaObject::invokeMethod(Form, "ShowPrintList"); });
    }
    // File names are the head plus the caption plus ".fr3". For example, for a head H, the file H
    // + "Labels.fr3" shows as "Labels".
    const QString head = PrintMenuPrefix + Form->windowTitle() + Suffix + QLatin1Char('_');
    const QDir folder(reports::templatesFolder());
    // Hidden and system files are listed too, in the folder's own unsorted order.
    const QStringList files = folder.entryList({head + QStringLiteral("*.fr3")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &file : files) {
        QAction *item = Popup->addAction(file.mid(head.size(), file.size() - head.size() - TemplateExtensionLength));
        item->setData(folder.filePath(file));
        // The action is the connection's context, so the connection ends when the action is
        // deleted.
        QObject::connect(item, &QAction::triggered, item, [item] { PrintReportMenuItemClick(item); });
    }
    Popup->addSeparator();
    QAction *design = Popup->addAction(DesignReportCaption);
    QObject::connect(design, &QAction::triggered, design, [design] { DesignReportMenuItemClick(design); });
}

void PrintReportMenuItemClick(QAction *Item)
{
    const QString path = templatePathOf(Item);
    QWidget *form = printmenu::printMenuForm(Item);
    report::Report *component = printmenu::firstReportOf(form);
    if (path.isEmpty() || !QFileInfo::exists(path) || !component)
        return;
    // The tag marks a report whose SortByColumns is already registered, so each report component
    // registers it once.
    if (component->tag() == 0) {
        RegisterSortFunction(*component);
        component->setTag(1);
    }
    // A failed load goes to reportError and no preview is shown.
    if (!component->loadFromFile(path)) {
        report::reportError(component->lastError());
        return;
    }
    report::showPreview(*component, form);
}

void DesignReportMenuItemClick(QAction *Item)
{
    QWidget *form = printmenu::printMenuForm(Item);
    if (report::Report *component = printmenu::firstReportOf(form))
        report::design(*component, form);
}
