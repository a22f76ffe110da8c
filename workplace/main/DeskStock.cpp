/*
 * Builds the stock lookup and recount on the data module's connection and puts them into the
 * shared services. The destructor takes them out again, so the services never point at members
 * that have been destroyed.
 */
#include "workplace/main/DeskStock.h"
#include "workplace/main/UMainForm.h"
#include "workplace/model/DeskServices.h"

#include "data/db/UData.h"

#include <QProgressBar>

desk::DeskStock::DeskStock(TmdData &data, TfrmMain &main, DeskServices &services)
    : services_(services), lookup_(data.DB), recount_(data.DB, [&data] { data.executeAndCommit(data.SQLFillAssortiment); })
{
    // This shows each progress step on the main window's bar right away. The repaint lets the bar
    // update while the recount still holds the thread.
    recount_.setProgress([&main](int position, int count) {
        main.ProgressBar->setMaximum(count);
        main.ProgressBar->setValue(position);
        main.repaint();
    });
    services_.stockLookup = &lookup_;
    services_.recount = &recount_;
}

desk::DeskStock::~DeskStock()
{
    services_.stockLookup = nullptr;
    services_.recount = nullptr;
}
