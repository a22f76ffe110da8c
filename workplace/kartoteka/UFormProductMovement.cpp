/*
 * A modal dialog shows the movement rows held in `rows` in a DataGrid with fixed columns. On a
 * programmatic show it applies the saved grid layout, when layouts are available, and then
 * restores placement. On a programmatic hide it saves placement and then the grid layout.
 * Placement comes first from the picker's section, then the Top, Left, Height and Width keys of
 * its own section override it, each clamped.
 */
#include "workplace/kartoteka/UFormProductMovement.h"
#include "data/settings/SettingsStore.h"
#include "data/ui/WindowPlacement.h"
#include "data/ui/grid/GridLayouts.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/HandlerGuard.h"

#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// This is the dialog's own settings section, where Top, Left, Height and Width are read and
// written.
const QString kSection = QStringLiteral("frmProductMovement");

// The key is read as text with the current value as its default. Text that does not parse falls
// back to the current value: "abc" gives current, "120" gives 120.
int readInt(const SettingsStore &settings, const QString &key, int current)
{
    bool ok = false;
    const int value = settings.GetParam(kSection, key, QString::number(current)).toInt(&ok);
    return ok ? value : current;
}

} // namespace

TfrmProductMovement::TfrmProductMovement(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProductMovement"));
    setWindowTitle(QStringLiteral("Движение товара"));
    mnuConfig = new QMenu(this);
    mnuConfig->setObjectName(QStringLiteral("mnuConfig"));
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(&rows);
    const QString day = QStringLiteral("dd.mm.yyyy");
    DBGridEh1->setColumns({grid::column("DATA_DOC", "Документ|Дата", 80).formatted(day), grid::column("NUM_DOC", "Документ|Номер", 70),
                           grid::column("TYPE_DOC", "Документ|Вид", 70), grid::column("QNT_PRIHOD", "Приход", 70).aligned(Qt::AlignRight),
                           grid::column("QNT_RASHOD", "Расход", 70).aligned(Qt::AlignRight), grid::column("CUR_OSTATOK", "Тек. остаток", 70),
                           grid::column("SERIES_TOVAR", "Серия", 80), grid::column("NAME_CLIENT", "Контрагент", 180),
                           grid::column("PRICE_DISTR", "Вх. цена", 70), grid::column("PRICE_ROZN", "Розн. цена", 70),
                           grid::column("GDATE", "Срок годности", 80).formatted(day)});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    resize(900, 450);
}

void TfrmProductMovement::setPlacement(SettingsStore *settings, QString pickerSection)
{
    settings_ = settings;
    pickerSection_ = std::move(pickerSection);
}

int TfrmProductMovement::showModal() { return ui::runModal(*this); }

void TfrmProductMovement::restorePlacement()
{
    // Without setPlacement nothing is restored or saved.
    if (!settings_)
        return;
    placement::restore(*settings_, pickerSection_, *this);
    // Geometry is read after the picker's placement, so any own key that is missing keeps the
    // picker's value.
    const QRect g = geometry();
    // Top and left are kept at 0 or above, height at 20 or more and width at 40 or more. A stored
    // Left of "-15" becomes 0, and a Width of "10" becomes 40.
    const int top = std::max(0, readInt(*settings_, QStringLiteral("Top"), g.y()));
    const int left = std::max(0, readInt(*settings_, QStringLiteral("Left"), g.x()));
    const int height = std::max(20, readInt(*settings_, QStringLiteral("Height"), g.height()));
    const int width = std::max(40, readInt(*settings_, QStringLiteral("Width"), g.width()));
    setGeometry(left, top, width, height);
}

void TfrmProductMovement::savePlacement()
{
    // Only the dialog's own section is written; the picker's section is left as read.
    if (!settings_)
        return;
    const QRect g = geometry();
    settings_->SetParam(kSection, QStringLiteral("Top"), QString::number(g.y()));
    settings_->SetParam(kSection, QStringLiteral("Left"), QString::number(g.x()));
    settings_->SetParam(kSection, QStringLiteral("Height"), QString::number(g.height()));
    settings_->SetParam(kSection, QStringLiteral("Width"), QString::number(g.width()));
}

void TfrmProductMovement::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window.
    // These skip the layout and placement, which run only when the program shows the dialog.
    if (event->spontaneous())
        return;
    ui::guarded([this] {
        if (gridLayoutsAvailable())
            grid::showLayout(this, DBGridEh1, mnuConfig);
        restorePlacement();
    });
}

void TfrmProductMovement::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Likewise, a spontaneous hide such as minimizing saves nothing.
    if (event->spontaneous())
        return;
    ui::guarded([this] {
        savePlacement();
        if (gridLayoutsAvailable())
            grid::hideLayout(this, DBGridEh1);
    });
}
