/*
 * Builds the fake service's replies from files in a fixture folder. A static table maps each known
 * request path to a builder, and fixtureReplyFor looks up the request path, runs the builder and
 * sets the status and content type. Text fixtures are stored as UTF-8 and re-encoded to
 * Windows-1251. Some builders read the posted multipart names and answer per name from Name=Id
 * fixtures; others wrap a fixture or generated bytes in a single-entry zip.
 */
#include "tests/fakes/webservice/FixtureReplies.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ZipWriter.h"
#include <QFile>
#include <QHash>
#include <functional>

namespace fakews {
namespace {

QString readUtf8(const QString &path)
{
    // A missing or unreadable file gives an empty string, so a missing fixture yields an empty
    // body rather than an error.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Name=Id lines of a fixture, keyed by the name.
QHash<QString, QString> nameIds(const QString &fixtureDir, const QString &name)
{
    QHash<QString, QString> ids;
    for (const QString &line : readUtf8(fixtureDir + '/' + name).split('\n')) {
        // The last '=' splits the line, so a name may itself contain '='. eq > 0 skips lines with
        // no '=' or an empty name. Only the id is trimmed, which drops the CR left by CR LF
        // endings. A later duplicate name replaces an earlier one.
        const qsizetype eq = line.lastIndexOf('=');
        if (eq > 0)
            ids.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return ids;
}

// The names of the posted "names.txt" part.
QStringList postedNames(const RecordedRequest &request)
{
    // Only the first multipart part is read. Its Windows-1251 bytes are decoded and split on CR
    // LF, and the empty piece after a final CR LF is dropped, so "A\r\nB\r\n" gives two names.
    const QList<MultipartPart> parts = multipartParts(request);
    if (parts.isEmpty())
        return {};
    QStringList names = sys::fromWindows1251(parts.first().content).split(QStringLiteral("\r\n"));
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names;
}

QByteArray idLines(const QString &fixtureDir, const QString &idFile, const RecordedRequest &request)
{
    const auto ids = nameIds(fixtureDir, idFile);
    QByteArray out;
    // There is one line per posted name, in posted order, and a name missing from the fixture
    // answers 0. For posted A and X with only A=5 known, the reply is "5\r\n0\r\n".
    for (const QString &name : postedNames(request))
        out += ids.value(name, QStringLiteral("0")).toLatin1() + "\r\n";
    return out;
}

QByteArray unknownNameCount(const QString &fixtureDir, const RecordedRequest &request)
{
    const auto ids = nameIds(fixtureDir, QStringLiteral("trade_name_ids.txt"));
    int unknown = 0;
    // Each posted name absent from trade_name_ids.txt adds one, so a duplicate unknown name is
    // counted each time it is posted.
    for (const QString &name : postedNames(request))
        unknown += ids.contains(name) ? 0 : 1;
    return QByteArray::number(unknown) + "\r\n";
}

// A stand-in program file: 20000 fixed pseudo-random bytes.
QByteArray programFile()
{
    QByteArray bytes(20000, Qt::Uninitialized);
    quint32 state = 12345;
    // The fixed seed and fixed linear congruential step give identical bytes on every run. Each
    // byte is the top 8 bits of the 32-bit state, which wraps on unsigned overflow.
    for (char &b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

using Builder = std::function<QByteArray(const QString &, const RecordedRequest &)>;

const QHash<QString, Builder> &builders()
{
    // The local static is built by this lambda once, on the first call, and later calls return the
    // same table.
    static const QHash<QString, Builder> table = [] {
        const QString scripts = QStringLiteral("/client_scripts/version9/");
        // text(name) gives a builder that ignores the request and answers the named fixture
        // re-encoded. It captures the pointer, so the name must outlive the table, as the string
        // literals passed here do.
        auto text = [](const char *name) { return [name](const QString &dir, const RecordedRequest &) { return fixtureText(dir, name); }; };
        QHash<QString, Builder> t;
        t.insert(scripts + "get_list_by_ean13.php", text("get_list_by_ean13.txt"));
        t.insert(scripts + "find_trade_name_list.php", text("find_trade_name_list.txt"));
        t.insert(scripts + "get_mnn_by_tn.php", text("get_mnn_by_tn.txt"));
        t.insert(scripts + "zizudivezur_load_etalon_names.php", [](const QString &dir, const RecordedRequest &) {
            return sys::zipSingleEntry(QStringLiteral("etalon_names.xml"), fixtureText(dir, "etalon_names.xml"));
        });
        t.insert(scripts + "check_list_names.php", unknownNameCount);
        t.insert(scripts + "get_trade_name_list_id.php",
                 [](const QString &dir, const RecordedRequest &r) { return idLines(dir, QStringLiteral("trade_name_ids.txt"), r); });
        t.insert(scripts + "get_fabr_name_list_id.php",
                 [](const QString &dir, const RecordedRequest &r) { return idLines(dir, QStringLiteral("fabr_name_ids.txt"), r); });
        t.insert(scripts + "kvd_save_ostatki_list.php", text("upload_reply.txt"));
        t.insert(scripts + "kvd_save_sales_list.php", text("upload_reply.txt"));
        t.insert(QStringLiteral("/downloads/Zizudivezur/ver.ini"), text("ver.ini"));
        t.insert(QStringLiteral("/downloads/Zizudivezur/KvironDesk.zip"),
                 [](const QString &, const RecordedRequest &) { return sys::zipSingleEntry(QStringLiteral("KvironDesk.exe"), programFile()); });
        return t;
    }();
    return table;
}

}

QByteArray fixtureText(const QString &fixtureDir, const QString &name) { return sys::toWindows1251(readUtf8(fixtureDir + '/' + name)); }

RouteReply fixtureReplyFor(const QString &fixtureDir, const RecordedRequest &request)
{
    const auto it = builders().find(request.path());
    if (it == builders().end())
        return {404, "<html><body><h1>404 Not Found</h1></body></html>", "text/html"};
    const bool archive = request.path().endsWith(".zip") || request.path().endsWith("etalon_names.php");
    return {200, it.value()(fixtureDir, request), archive ? QByteArray("application/zip") : QByteArray("text/plain; charset=windows-1251")};
}

}
