#include "workplace/main/DeskStartUp.h"

#include "workplace/hotkeys/USelectHotKeys.h"
#include "workplace/main/DeskScreens.h"
#include "workplace/main/UMainForm.h"
#include "workplace/naklad/UNakladQuestion.h"
#include "workplace/osnov/UFormOsnov.h"

#include "data/db/UData.h"
#include "data/ui/grid/UEditTableProperties.h"

#include "platform/ui/MessageService.h"

#include <QApplication>

namespace desk {

void setUpApplication()
{
    const QString title = QStringLiteral("Квирон-Учет");
    QApplication::setApplicationName(title);
    ui::setApplicationTitle(title);
}

std::unique_ptr<TfrmMain> openMainWindow()
{
    auto window = std::make_unique<TfrmMain>();
    new TfrmEditTableProperties(window.get());
    createScreens(*window);
    frmSelectHotKeys = new TfrmSelectHotKeys(window.get());
    if (window->data())
        frmOsnov = new TfrmOsnov(window->data()->DB, window->data()->Tr, window.get());
    frmNakladQuestion = new TfrmNakladQuestion(window.get());
    window->show();
    return window;
}

}
