// Tries the grid by hand over a real database: a goods list with the settings
// menu (top-left title cell), the editor, sorting by title clicks and the
// layout stored per workstation in TBL_GRID_PARAMS.
#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include "tests/tools/grid_demo/DemoGoods.h"
#include "tests/tools/grid_demo/UFormGridDemo.h"
#include "data/ui/grid/UEditTableProperties.h"
#include "platform/db/Attachment.h"
#include "platform/db/Client.h"
#include "platform/db/Transaction.h"
#include "platform/sys/ComputerName.h"

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.filePath("grid_demo.fdb");
    const int rows = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 10000;

    fb::Attachment db(fb::Client::load());
    if (QFileInfo::exists(path)) {
        fb::ConnectOptions options;
        options.database = path;
        db.connect(options);
    } else {
        fb::CreateOptions options;
        options.database = path;
        db.create(options);
        createProgramSchema(db);
        createDemoGoods(db, rows);
    }
    fb::Transaction tr(db);
    TfrmEditTableProperties editor;
    TfrmGridDemo form(db, tr, editor, sys::computerName());
    form.show();
    if (qEnvironmentVariableIsSet("GRID_DEMO_SHOT")) {
        QApplication::processEvents();
        form.grab().save(qEnvironmentVariable("GRID_DEMO_SHOT"));
        form.hide();
        return 0;
    }
    const int result = app.exec();
    form.hide();
    tr.commit();
    return result;
}
