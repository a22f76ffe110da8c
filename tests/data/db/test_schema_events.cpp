/*
 * Checks that committed changes to stock lines, and a run of the recount procedure, make the
 * database post the two assortment events to a listener on the fixture's connection. The helper
 * commits the change through a second attachment and waits up to three seconds for the event. It
 * repeats this up to ten times and returns whether the named event was seen.
 */
#include "tests/data/db/RulesFixture.h"

#include "platform/db/EventListener.h"
#include "tests/support/dbtest/TestDatabase.h"

#include <QSet>
#include <QTest>

namespace {

class Events : public RulesFixture
{
protected:
    // Runs `change` in another connection until the listener reports `name` (the
    // listener's first report only registers it).
    bool changeUntilReported(const QString &name, const QString &change)
    {
        fb::EventListener listener(db.attachment(), {QStringLiteral("UPDATE_ASSORTIMENT"), QStringLiteral("UPDATE_ALL_ASSORTIMENT")});
        QSet<QString> received;
        // Every reported name is kept, so reports of the other event or repeats do no harm; only
        // the presence of `name` ends the loop.
        QObject::connect(&listener, &fb::EventListener::eventReceived, [&](const QString &event, int) { received.insert(event); });
        listener.start();
        // The change runs on a separate attachment opened with the fixture database's options.
        fb::Attachment other(dbtest::client());
        other.connect(db.options());
        for (int attempt = 0; attempt < 10 && !received.contains(name); ++attempt) {
            fb::Transaction tr(other);
            fb::Statement statement(other, tr, change, fb::Statement::Parameters::None);
            statement.execute();
            // Rows are fetched to the end so that a selectable statement does all its work before
            // the commit.
            while (statement.hasRows() && statement.next()) {}
            tr.commit();
            (void)QTest::qWaitFor([&] { return received.contains(name); }, 3000); // the caller checks
        }
        return received.contains(name);
    }
};

}

TEST_F(Events, StockChangesAreAnnounced)
{
    addStock(1, "10");
    // Raising the retail price of an existing line is expected to raise the single-assortment
    // event.
    EXPECT_TRUE(changeUntilReported(QStringLiteral("UPDATE_ASSORTIMENT"), QStringLiteral("update TBL_PRIHOD_DOC_LINES set PRICE_ROZN = PRICE_ROZN + 1")));
    // A new line, whose id comes from stepping the generator back by one, is expected to raise the
    // whole-assortment event.
    EXPECT_TRUE(changeUntilReported(QStringLiteral("UPDATE_ALL_ASSORTIMENT"),
                                    QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, QNT)"
                                                   " select gen_id(GEN_TBL_PRIHOD_DOC_LINES_ID, -1), 1, 1 from RDB$DATABASE")));
}

TEST_F(Events, RecountAnnouncesAllLines)
{
    addStock(1, "10");
    EXPECT_TRUE(changeUntilReported(QStringLiteral("UPDATE_ALL_ASSORTIMENT"), QStringLiteral("select count(*) from RECALC_BALANCE")));
}
