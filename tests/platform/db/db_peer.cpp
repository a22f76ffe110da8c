// A second process for the tests: attaches to a local database file and inserts a row.
//   kv_db_peer <database> <id>
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kv_db_peer <database> <id>\n");
        return 2;
    }
    try {
        fb::Attachment db(fb::Client::load());
        fb::ConnectOptions options;
        options.database = args[1];
        db.connect(options);
        fb::Transaction tr(db);
        fb::Statement insert(db, tr, "insert into T (ID) values (:ID)");
        insert.setParam("ID", args[2].toInt());
        insert.execute();
        tr.commit();
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
