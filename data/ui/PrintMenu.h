#pragma once
// Print menus built from the templates present: each screen lists the files
// "КвиронУчет_" + its caption + suffix + "_" + title + ".fr3" of the
// templates folder, prints the chosen one through its report component and
// opens the designer.

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace report {
class Report;
}

inline const QString PrintMenuPrefix = QStringLiteral("КвиронУчет_");
inline const QString DesignReportCaption = QStringLiteral("Оформить отчет");
inline const QString PrintPriceTagsCaption = QStringLiteral("Напечатать ценники/этикетки");

// Rebuilds Popup for Form. The stock-balances screen (the form with the
// slot ShowPrintList) gets the price-tag item first. Each template item keeps
// the path of the file it listed, so it prints exactly that template.
void BuildPrintMenu(QWidget *Form, QMenu *Popup, const QString &Suffix);

// The OnClick of every template item: loads the item's template into the
// form's first report component (adding SortByColumns once per component)
// and shows the preview. Nothing when the file or the component is gone.
void PrintReportMenuItemClick(QAction *Item);
// The OnClick of "Оформить отчет": the modal designer on the form's first
// report component with whatever report it holds.
void DesignReportMenuItemClick(QAction *Item);

// Adds the script function SortByColumns (a call does nothing).
void RegisterSortFunction(report::Report &Report);

namespace printmenu {

// The form's first report component; null when it has none.
report::Report *firstReportOf(QWidget *Form);
// The form whose print menu holds Item.
QWidget *printMenuForm(const QAction *Item);

}
