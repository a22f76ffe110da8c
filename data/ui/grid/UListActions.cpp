/*
 * A checklist dialog that chooses which of a form's named actions a column shows as buttons.
 * execute fills the list from actionsOf and pre-checks names found in a comma list. It then runs
 * the dialog modally and, on acceptance, rebuilds the list and count from the checked items. The
 * first instance becomes frmListActions until destroyed.
 */
#include "data/ui/grid/UListActions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ui/grid/GridSettings.h"
#include "platform/ui/DialogRunner.h"

TfrmListActions *frmListActions = nullptr;

TfrmListActions::TfrmListActions(QWidget *parent)
    : QDialog(parent), clbActions(new QListWidget(this)), btnApply(new QPushButton(QStringLiteral("Применить"), this)),
      btnCancel(new QPushButton(QStringLiteral("Отменить"), this))
{
    setObjectName(QStringLiteral("frmListActions"));
    setWindowTitle(QStringLiteral("Доступные действия"));
    clbActions->setObjectName(QStringLiteral("clbActions"));
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(clbActions);
    layout->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (!frmListActions)
        frmListActions = this;
}

TfrmListActions::~TfrmListActions()
{
    if (frmListActions == this)
        frmListActions = nullptr;
}

QList<QAction *> TfrmListActions::actionsOf(const QObject *form)
{
    QList<QAction *> actions;
    if (!form)
        return actions;
    for (QAction *a : form->findChildren<QAction *>()) {
        // Unnamed actions, separators and actions GridSettings::isMenuItem reports are left out.
        if (!a->objectName().isEmpty() && !a->isSeparator() && !GridSettings::isMenuItem(a))
            actions << a;
    }
    return actions;
}

bool TfrmListActions::execute(const QObject *form, QString &commaList, int &count)
{
    clbActions->clear();
    for (QAction *a : actionsOf(form)) {
        // Ampersands are removed so mnemonic markers do not appear in the list text.
        auto *item = new QListWidgetItem(a->text().remove('&'), clbActions);
        // The object name is kept with each item, so the result is built from names rather than
        // shown texts.
        item->setData(Qt::UserRole, a->objectName());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The surrounding commas make the match exact: ",Add,Del," checks Add and Del but not
        // AddAll. A name at the very start of a list that lacks a leading comma is not matched.
        const bool listed = commaList.contains(QLatin1Char(',') + a->objectName() + QLatin1Char(','));
        item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    }
    // On rejection commaList and count are left unchanged.
    if (ui::runModal(*this) != QDialog::Accepted)
        return false;
    // With nothing checked the list is "," and count is 0.
    QString list = QStringLiteral(",");
    int checked = 0;
    for (int i = 0; i < clbActions->count(); ++i) {
        const QListWidgetItem *item = clbActions->item(i);
        if (item->checkState() == Qt::Checked) {
            list += item->data(Qt::UserRole).toString() + QLatin1Char(',');
            ++checked;
        }
    }
    commaList = list;
    count = checked;
    return true;
}
