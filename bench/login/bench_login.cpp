// Times the login with twenty users: the last user's password and a wrong one (every
// hash checked), next to the same checks made in turn at the former costs.
#include "data/db/PasswordHash.h"
#include "data/db/UserPasswords.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// With twenty stored hashes, a wrong password has twenty to check.
constexpr int kUsers = 20;

// User 20's password is "pass-20", which makes kUsers the last user.
QString passwordOf(int user) { return QStringLiteral("pass-%1").arg(user); }

// All users are deleted first so exactly twenty exist. Each hash is made by passwordhash::hash,
// the same path logIn checks against.
void addUsers(fb::Attachment &db)
{
    fb::Transaction tr(db);
    fb::Statement clear(db, tr, QStringLiteral("delete from TBL_USERS"), fb::Statement::Parameters::None);
    clear.execute();
    fb::Statement insert(db, tr, QStringLiteral("insert into TBL_USERS (ID, NAME_USER, PASSWORD_USER) values (:ID, :NAME, :HASH)"));
    for (int user = 1; user <= kUsers; ++user) {
        insert.setParam(QStringLiteral("ID"), user);
        insert.setParam(QStringLiteral("NAME"), QStringLiteral("Пользователь %1").arg(user));
        insert.setParam(QStringLiteral("HASH"), passwordhash::hash(passwordOf(user)));
        insert.execute();
    }
    tr.commit();
}

// The transaction is opened before the timer and committed after it, so only logIn is timed.
double loginSeconds(fb::Attachment &db, const QString &password)
{
    fb::Transaction tr(db);
    QElapsedTimer timer;
    timer.start();
    [[maybe_unused]] const auto user = userpasswords::logIn(db, tr, password);
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    tr.commit();
    return elapsed;
}

// The former login: every stored hash of the former costs checked in turn.
double formerSeconds(const QString &password)
{
    // Hashes are made at the interactive limits before timing. If any hash fails, the function
    // returns 0.
    std::vector<QString> hashes;
    for (int user = 1; user <= kUsers; ++user) {
        char out[crypto_pwhash_STRBYTES];
        const QByteArray bytes = passwordOf(user).toUtf8();
        if (crypto_pwhash_str(out, bytes.constData(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return 0;
        hashes.emplace_back(QString::fromLatin1(out));
    }
    QElapsedTimer timer;
    timer.start();
    // Stops at the first match. A wrong password is therefore checked against all twenty hashes.
    for (const QString &hash : hashes) {
        if (passwordhash::verify(hash, password))
            break;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The library must be initialised before crypto_pwhash_str is used in formerSeconds.
    if (sodium_init() < 0)
        return 1;
    // A copy under its own file name, so the deleted and inserted users do not touch other copies.
    dbtest::TestDatabase database = schematest::templateCopy(QStringLiteral("bench-login.fdb"));
    fb::Attachment &db = database.attachment();
    addUsers(db);
    // The core count is printed beside the times, since the login's time may depend on it.
    std::printf("%d users, %d cores\n", kUsers, QThread::idealThreadCount());
    const double last = loginSeconds(db, passwordOf(kUsers));
    const double wrong = loginSeconds(db, QStringLiteral("no such password"));
    std::printf("login, last user          %8.3f s\n", last);
    std::printf("login, wrong password     %8.3f s   (goal <= 1 s)\n", wrong);
    std::printf("former costs in turn      %8.3f s\n", formerSeconds(QStringLiteral("no such password")));
    return 0;
}
