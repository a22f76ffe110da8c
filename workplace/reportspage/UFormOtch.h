#pragma once
#include "platform/db/ConnectOptions.h"
#include "workplace/shared/WorkForm.h"

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
namespace report {
class PreviewWidget;
class Report;
}

struct OtchLinks
{
    std::function<fb::ConnectOptions()> connection; // the program's open connection
    std::function<QString()> clientLibrary;         // the settings' client library
};

// "Отчеты": the reports-page templates of the templates folder, previewed
// beside the list, printed, and designed. Templates reach the database through
// connection objects of their own.
class TfrmOtch final : public TWorkForm
{
    Q_OBJECT
public:
    explicit TfrmOtch(QWidget *parent = nullptr);

    void setLinks(OtchLinks links);

    void FormShow() override;
    void btnRefreshClick();
    void lbOtchClick(const QString &title);
    void btnPrintClick();
    void design();

    QLabel *lblSelected;
    QWidget *pnlRefresh;
    QPushButton *btnRefresh;
    QListWidget *lbOtch;
    QPushButton *btnPrint;
    report::PreviewWidget *frxPreview1;
    report::Report *frxReport1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OtchLinks links_;
};
