// The fake web service as a program, for trying the system by hand:
//   kv_fake_webservice [--port N] [--fixtures DIR]
// Then start the programs with KVIRON_SERVER_ADDRESS=127.0.0.1:N.
#include "tests/fakes/webservice/FakeWebService.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port to listen on (0: any free port).", "N", "0");
    QCommandLineOption fixturesOption("fixtures", "Folder of the reply fixtures.", "DIR", fakews::FakeWebService::defaultFixtureDir());
    parser.addOption(portOption);
    parser.addOption(fixturesOption);
    parser.process(app);

    fakews::FakeWebService service(parser.value(fixturesOption));
    QTextStream out(stdout);
    if (!service.listen(parser.value(portOption).toUShort())) {
        QTextStream(stderr) << "cannot listen\n";
        return 1;
    }
    QObject::connect(&service, &fakews::FakeWebService::requestRecorded, [&] {
        const auto &r = service.requests().last();
        out << r.method << ' ' << r.target << Qt::endl;
    });
    out << "listening on " << service.address() << Qt::endl;
    return app.exec();
}
