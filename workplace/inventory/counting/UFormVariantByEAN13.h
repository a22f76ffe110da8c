#pragma once
#include "data/webservice/BarcodeVariants.h"

#include <QDialog>
#include <optional>

class QTableWidget;

// "Варианты по ШК": the trade names and makers the web service gives for a barcode.
class TfrmVariantsByEAN : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVariantsByEAN(QWidget *parent = nullptr);

    // TblVariants: the usable variants, the first one current.
    void setVariants(const QList<webservice::EanVariant> &variants);
    std::optional<webservice::EanVariant> current() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTableWidget *DBGridEh1;
    QList<webservice::EanVariant> variants_;
};
