#pragma once
#include "data/kartoteka/MovementRows.h"

#include <QDialog>

class QMenu;
class SettingsStore;
namespace grid {
class DataGrid;
}

// "Движение товара": the movement rows of one trade name, modal.
class TfrmProductMovement final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProductMovement(QWidget *parent = nullptr);

    // Placement keys are read and written here; the goods picker's section first.
    void setPlacement(SettingsStore *settings, QString pickerSection);
    int showModal();
    // Placement from the picker's keys, then from its own, clamped.
    void restorePlacement();
    void savePlacement();

    MovementRows rows;
    grid::DataGrid *DBGridEh1;
    QMenu *mnuConfig;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SettingsStore *settings_ = nullptr;
    QString pickerSection_;
};
