// Times the data module's start on a database already up to date, with its progress
// window shown and painted, up to where the password is asked, next to a bare attach
// of the same database and the first paint of the same window.
#include "data/db/UData.h"
#include "data/ui/UFormDBOpening.h"
#include "platform/db/Attachment.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

class FixedSettings final : public IConnectionSettings
{
public:
    explicit FixedSettings(ConnectionParams params) : params_(std::move(params)) {}
    ConnectionParams connectionParams() override { return params_; }

private:
    ConnectionParams params_;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double shownWindowSeconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    auto *window = new TfrmDBOpening;
    window->show();
    window->repaint();
    work();
    delete window;
    return double(timer.nsecsElapsed()) / 1e9;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    dbtest::TestDatabase database = schematest::templateCopy(QStringLiteral("bench-startup.fdb"));
    database.attachment().disconnect();
    ConnectionParams params = defaultConnectionParams(database.folder());
    params.dbName = database.path();
    FixedSettings settings(params);
    const auto start = [&] {
        TmdData data(settings);
        data.DataModuleCreate();
        if (!data.isConnected())
            std::fprintf(stderr, "the start did not connect\n");
    };
    const auto bare = [&] {
        fb::Attachment db(dbtest::client());
        db.connect(database.options());
    };
    start(); // the first start after the template's copy may complete the schema
    std::vector<double> starts;
    std::vector<double> floors;
    for (int run = 0; run < 5; ++run) {
        starts.push_back(shownWindowSeconds(start));
        floors.push_back(shownWindowSeconds(bare));
    }
    const double work = median(starts);
    const double floor = median(floors);
    std::printf("start to password prompt %8.3f s   bare attach and first paint %8.3f s   ratio %6.2f   (goal <= 1.3)\n",
                work, floor, floor > 0 ? work / floor : 0.0);
    return 0;
}
