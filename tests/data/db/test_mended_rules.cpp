#include "tests/data/db/DataModuleFixture.h"

#include "data/db/DbScripts.h"
#include "data/db/FinalRules.h"
#include "data/db/PasswordHash.h"
#include "data/db/SchemaCompletion.h"
#include "data/db/SchemaInfo.h"

#include <QRegularExpression>

namespace {

// The rules as earlier installations left them: the scripts' own earlier forms where
// they have one, else the form before the mend.
QStringList earlierRuleForms()
{
    return {
        // The setting read as it is (an empty one fails every line); no cap, no vital-list rule.
        finalrules::definitionOf(QStringLiteral("TCL_DISCOUNT_PRICE_SET"), 15),
        // A return puts the quantity back into the free balance.
        finalrules::definitionOf(QStringLiteral("TBL_CHECK_SALED"), 36),
        // Only dated receipts count; the lock is looked at and taken in two steps.
        finalrules::definitionOf(QStringLiteral("RECALC_BALANCE"), 39),
        // The handler puts the count back, the ids taken stay taken.
        finalrules::definitionOf(QStringLiteral("END_INVENTARIZATION"), 41),
        QStringLiteral("CREATE OR ALTER TRIGGER TBL_CHECK_BD0 FOR TBL_CHECK ACTIVE BEFORE DELETE POSITION 0 AS\n"
                       "BEGIN\n"
                       "  IF (TRIM(OLD.NUM_KKM) <> '') THEN EXCEPTION CHECK_IN_KKM;\n"
                       "END"),
        QStringLiteral("CREATE OR ALTER TRIGGER TCL_RESERVER_TOVAR_DELETED FOR TBL_CHECK_LINES ACTIVE BEFORE DELETE POSITION 0 AS\n"
                       "BEGIN\n"
                       "  UPDATE TBL_PRIHOD_DOC_LINES\n"
                       "     SET QNT_BALANCE = QNT_BALANCE + OLD.QNT_SALE,\n"
                       "         QNT_RESERVED = COALESCE(QNT_RESERVED, 0) - OLD.QNT_SALE\n"
                       "   WHERE ID = OLD.PRIHOD_DOC_TOVAR;\n"
                       "END"),
        // Every update takes the pack size of the line's stock line.
        QStringLiteral("CREATE OR ALTER TRIGGER TBL_CHECK_LINES_SET_FASOVKA FOR TBL_CHECK_LINES ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
                       "DECLARE VARIABLE F INTEGER;\n"
                       "BEGIN\n"
                       "  SELECT FASOVKA FROM TBL_PRIHOD_DOC_LINES WHERE ID = NEW.PRIHOD_DOC_TOVAR INTO :F;\n"
                       "  IF (F IS NULL OR F < 1) THEN F = 1;\n"
                       "  NEW.FASOVKA = F;\n"
                       "  IF (NEW.QNT_FASOVKA IS NULL) THEN NEW.QNT_FASOVKA = F;\n"
                       "END"),
    };
}

// The creation script as it was before passwords were hashed and settings values
// widened: plain seeded passwords in a narrow column, values of 150 characters.
QString earlierCreationScript()
{
    QString script = dbscripts::creationScript();
    const auto replaceOnce = [&script](const QString &from, const QString &to) {
        EXPECT_EQ(script.count(from), 1) << from.toStdString();
        script.replace(from, to);
    };
    replaceOnce(QStringLiteral("PASSWORD_USER  VARCHAR(128)"), QStringLiteral("PASSWORD_USER  VARCHAR(30)"));
    replaceOnce(QStringLiteral("VALUE_PARAM VARCHAR(%1)").arg(schemacompletion::kSettingsValueLength), QStringLiteral("VALUE_PARAM VARCHAR(150)"));
    static const QRegularExpression hash(QStringLiteral("'\\$argon2id\\$[^']*'"));
    for (const char *plain : {"'1'", "'2'"}) {
        const QRegularExpressionMatch match = hash.match(script);
        EXPECT_TRUE(match.hasMatch());
        script.replace(match.capturedStart(), match.capturedLength(), QString::fromLatin1(plain));
    }
    return script;
}

class EarlierInstallation : public DataModule
{
protected:
    // A database that an earlier installation brought to `version`, at `path`.
    void buildEarlier(const QString &path, int version)
    {
        settings.params.dbName = path;
        fb::Attachment db(dbtest::client());
        fb::CreateOptions create;
        create.database = path;
        create.forcedWrites = false;
        db.create(create);
        {
            fb::Transaction tr(db);
            SchemaBuilder builder(db, tr, [](const QString &message, const QString &statement) {
                ADD_FAILURE() << message.toStdString() << "\n" << statement.toStdString();
            });
            builder.run(earlierCreationScript());
            if (version > 5)
                builder.upgrade(version);
            tr.commit();
        }
        for (const QString &form : earlierRuleForms())
            schemainfo::runDdl(db, form);
    }
    void run(TmdData &data, const QString &sql)
    {
        fb::Transaction tr(data.DB);
        fb::Statement statement(data.DB, tr, sql, fb::Statement::Parameters::None);
        statement.execute();
        statement.close();
        tr.commit();
    }
    QString text(TmdData &data, const QString &sql)
    {
        fb::Transaction tr(data.DB);
        fb::Statement statement(data.DB, tr, sql, fb::Statement::Parameters::None);
        const QString value = statement.executeScalar().toString();
        statement.close();
        tr.commit();
        return value;
    }
    int userFor(TmdData &data, const QString &password)
    {
        const std::optional<UserParams> user = data.SQLGetUserParams(password);
        return user ? user->id : 0;
    }
    // Everything a stock-count close may touch.
    QString closeState(TmdData &data)
    {
        return text(data, QStringLiteral("select (select count(*) from TBL_INVENTARIZATION) || '/' || (select count(*) from TBL_INVENTARIZATION_ARHIVE)"
                                         " || '/' || (select count(*) from TBL_CHECK) || '/' || (select count(*) from TBL_PRIHOD_DOC)"
                                         " || '/' || (select count(*) || ':' || sum(QNT_BALANCE) || ':' || sum(QNT_RESERVED) from TBL_PRIHOD_DOC_LINES)"
                                         " || '/' || gen_id(CUR_INVENTARIZATION, 0) || '/' || gen_id(GEN_TBL_CHECK_ID, 0)"
                                         " || '/' || gen_id(GEN_TBL_CHECK_LINES_ID, 0) || '/' || gen_id(GEN_TBL_PRIHOD_DOC_ID, 0)"
                                         " || '/' || gen_id(GEN_TBL_PRIHOD_DOC_LINES_ID, 0) from RDB$DATABASE"));
    }
};

class EarlierInstallationAt : public EarlierInstallation, public ::testing::WithParamInterface<int>
{};

}

// The database reaches the schema of a new one, mended rules included, and the rules
// behave as mended.
TEST_P(EarlierInstallationAt, GetsTheMendedRules)
{
    dbtest::TestDatabase fresh = schematest::templateCopy();
    const QStringList expected = schematest::metadata(fresh.attachment());
    buildEarlier(folder.filePath(QStringLiteral("earlier.fdb")), GetParam());

    TmdData data(settings);
    data.DataModuleCreate();
    ASSERT_TRUE(data.isConnected());
    EXPECT_EQ(data.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    expectNoMessage();

    const QStringList actual = schematest::metadata(data.DB);
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i;
    EXPECT_EQ(userFor(data, QStringLiteral("1")), 1);
    EXPECT_EQ(userFor(data, QStringLiteral("2")), 2);

    // Pricing: an empty mark-up setting reads as 0 (the earlier form failed every line).
    run(data, QStringLiteral("insert into TBL_PROG_PARAMS (ITEM_NAME, PARAM_NAME, VALUE_PARAM) values ('Discounts', 'Min_nacenka', '')"));
    run(data, QStringLiteral("insert into TBL_PRIHOD_DOC (ID, NUM_DOC) values (1, '1')"));
    run(data, QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR,"
                             " PRICE_ROZN) values (1, 1, 1, 1, 10, 10, 12)"));
    run(data, QStringLiteral("insert into TBL_CHECK (ID, STATE_CHECK, CLIENT_ID) values (1, 1, 0)"));
    run(data, QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (1, 1, 12, 4)"));
    run(data, QStringLiteral("insert into TBL_CHECK (ID, STATE_CHECK, CLIENT_ID) values (2, 2, 0)"));
    run(data, QStringLiteral("insert into TBL_CHECK_LINES (CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE) values (2, 1, 12, 2)"));
    // Closed without a date, as outgoing documents are.
    run(data, QStringLiteral("update TBL_CHECK set STATE_CHECK = 3 where ID = 1"));
    const QString balances = QStringLiteral("select QNT_BALANCE || '/' || QNT_RESERVED from TBL_PRIHOD_DOC_LINES where ID = 1");
    EXPECT_EQ(text(data, balances), "4.0000/2.0000");

    // Recount: the undated closed receipt stays sold, the undated held one reserved.
    EXPECT_EQ(text(data, QStringLiteral("select count(*) from RECALC_BALANCE")), "1");
    EXPECT_EQ(text(data, balances), "4.0000/2.0000");

    // Deleting the held receipt gives back what it reserved, and nothing more.
    run(data, QStringLiteral("delete from TBL_CHECK where ID = 2"));
    EXPECT_EQ(text(data, balances), "6.0000/0.0000");

    // A return keeps the quantity reserved on the new held receipt.
    run(data, QStringLiteral("update TBL_CHECK set STATE_CHECK = 4 where ID = 1"));
    EXPECT_EQ(text(data, balances), "6.0000/4.0000");
    EXPECT_EQ(text(data, QStringLiteral("select count(*) from TBL_CHECK where STATE_CHECK = 2")), "1");

    // A stock-count close that fails changes nothing, not even the ids.
    run(data, QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR,"
                             " PRICE_ROZN) values (2, 1, 2, 1, 2, 10, 12)"));
    run(data, QStringLiteral("insert into TBL_INVENTARIZATION_LIST (ID, TYPE_LIST_TOVARS) values (1, 1)"));
    run(data, QStringLiteral("select gen_id(CUR_INVENTARIZATION, 1 - gen_id(CUR_INVENTARIZATION, 0)) from RDB$DATABASE"));
    run(data, QStringLiteral("insert into TBL_INVENTARIZATION (PRIHOD_DOC_TOVAR) values (2)"));
    run(data, QStringLiteral("update TBL_INVENTARIZATION set REAL_BALANCE = 0"));
    run(data, QStringLiteral("delete from TBL_PRIHOD_DOC_LINES where ID = 2"));
    const QString before = closeState(data);
    run(data, QStringLiteral("execute procedure END_INVENTARIZATION(3, 1)"));
    EXPECT_EQ(closeState(data), before);

    // A sold line of a closed receipt pointed to another stock line keeps its price and pack size.
    run(data, QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR,"
                             " PRICE_ROZN, FASOVKA) values (3, 1, 1, 1, 5, 10, 12, 1)"));
    run(data, QStringLiteral("insert into TBL_PRIHOD_DOC_LINES (ID, PRIHOD_DOC_ID, TRADE_NAME_ID, FABR_NAME_ID, QNT, PRICE_DISTR,"
                             " PRICE_ROZN, FASOVKA) values (4, 1, 1, 1, 5, 7, 12, 10)"));
    run(data, QStringLiteral("insert into TBL_CHECK (ID, STATE_CHECK, CLIENT_ID) values (3, 1, 0)"));
    run(data, QStringLiteral("insert into TBL_CHECK_LINES (ID, CHECK_ID, PRIHOD_DOC_TOVAR, PRICE_SALE, QNT_SALE, DISCOUNT_PROC)"
                             " values (30, 3, 3, 12, 1, 50)"));
    run(data, QStringLiteral("update TBL_CHECK set STATE_CHECK = 3 where ID = 3"));
    run(data, QStringLiteral("update TBL_CHECK_LINES set PRIHOD_DOC_TOVAR = 4 where ID = 30"));
    EXPECT_EQ(text(data, QStringLiteral("select PRICE_WITH_DISCOUNT || '/' || DISCOUNT_SUM || '/' || FASOVKA"
                                        " from TBL_CHECK_LINES where ID = 30")),
              "12.00/0.00/1");

    // The next start finds the mark and applies nothing.
    data.closeDB();
    TmdData again(settings);
    again.DataModuleCreate();
    EXPECT_EQ(again.SQLGetDBVersionTag, dbscripts::kCurrentVersion);
    expectNoMessage();
}

INSTANTIATE_TEST_SUITE_P(Version, EarlierInstallationAt, ::testing::Values(30, 44, 45));

namespace {

struct StoppedConversion
{
    const char *name;
    QStringList done; // what the interrupted run had finished
};

}

// A password conversion cut short at any step is completed by the next start, and
// both users log in.
TEST_F(EarlierInstallation, PasswordConversionCompletesAfterAnInterruption)
{
    const QString drop = QStringLiteral("ALTER TABLE TBL_USERS DROP CONSTRAINT UNQ1_TBL_USERS");
    const QString widen = QStringLiteral("ALTER TABLE TBL_USERS ALTER PASSWORD_USER TYPE VARCHAR(128)");
    const QString add = QStringLiteral("ALTER TABLE TBL_USERS ADD CONSTRAINT UNQ1_TBL_USERS UNIQUE (PASSWORD_USER)");
    const QString hashFirst = QStringLiteral("UPDATE TBL_USERS SET PASSWORD_USER = '%1' WHERE ID = 1").arg(passwordhash::hash(QStringLiteral("1")));
    const StoppedConversion cases[] = {
        {"not begun", {}},
        {"constraint dropped", {drop}},
        {"column widened", {drop, widen}},
        {"constraint back, one user hashed", {drop, widen, add, hashFirst}},
    };
    int index = 0;
    for (const StoppedConversion &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        const QString path = folder.filePath(QStringLiteral("stopped-%1.fdb").arg(index++));
        buildEarlier(path, 45);
        {
            fb::Attachment db(dbtest::client());
            fb::ConnectOptions options;
            options.database = path;
            db.connect(options);
            for (const QString &sql : c.done)
                schemainfo::runDdl(db, sql);
        }
        TmdData data(settings);
        data.DataModuleCreate();
        expectNoMessage();
        EXPECT_EQ(userFor(data, QStringLiteral("1")), 1);
        EXPECT_EQ(userFor(data, QStringLiteral("2")), 2);
        EXPECT_TRUE(schemainfo::constraintExists(data.DB, QStringLiteral("UNQ1_TBL_USERS")));
        EXPECT_EQ(schemainfo::columnLength(data.DB, QStringLiteral("TBL_USERS"), QStringLiteral("PASSWORD_USER")), 128);
        EXPECT_EQ(text(data, QStringLiteral("select count(*) from TBL_USERS where PASSWORD_USER starting with '$argon2id$'")), "2");
    }
}

// A conversion that fails is shown, and the next start converts.
TEST_F(EarlierInstallation, FailedPasswordConversionIsShownAndRetried)
{
    const QString path = folder.filePath(QStringLiteral("refusing.fdb"));
    buildEarlier(path, 45);
    {
        fb::Attachment db(dbtest::client());
        fb::ConnectOptions options;
        options.database = path;
        db.connect(options);
        schemainfo::runDdl(db, QStringLiteral("CREATE TRIGGER TBL_USERS_REFUSE FOR TBL_USERS ACTIVE BEFORE UPDATE AS\n"
                                              "BEGIN\n  EXCEPTION CHECK_IN_KKM;\nEND"));
    }
    {
        TmdData data(settings);
        data.DataModuleCreate();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.first().caption, "Ошибка");
        EXPECT_TRUE(messages.shown.first().text.startsWith(QStringLiteral("Не удалось преобразовать пароли пользователей:\r\n")))
            << messages.shown.first().text.toStdString();
        EXPECT_TRUE(messages.shown.first().text.contains(QStringLiteral("Чек пробит на ККМ")));
        run(data, QStringLiteral("DROP TRIGGER TBL_USERS_REFUSE"));
    }
    messages.shown.clear();
    TmdData data(settings);
    data.DataModuleCreate();
    expectNoMessage();
    EXPECT_EQ(userFor(data, QStringLiteral("1")), 1);
    EXPECT_EQ(userFor(data, QStringLiteral("2")), 2);
}

// The mark the program was built with is the one of the scripts it carries.
TEST(MendedRulesMark, IsTheOneOfTheEmbeddedScripts)
{
    EXPECT_EQ(finalrules::mark(), finalrules::markOf(dbscripts::creationScript(), dbscripts::upgradeScript()));
    EXPECT_TRUE(finalrules::mark().startsWith(QLatin1String("KvironDesk rules ")));
}

// The mark follows the last form of each mended rule and nothing else of the scripts.
TEST(MendedRulesMark, FollowsTheLastFormsOfTheRulesOnly)
{
    const QString creation = QStringLiteral("CREATE TABLE T (ID INTEGER);\n"
                                            "SET TERM ^ ;\n"
                                            "CREATE PROCEDURE RECALC_BALANCE AS BEGIN EXIT; END^\n"
                                            "SET TERM ; ^\n");
    const QString upgrade = QStringLiteral("/* Обновление после версии 1 */\n"
                                           "SET TERM ^ ;\n"
                                           "CREATE OR ALTER PROCEDURE RECALC_BALANCE AS BEGIN SUSPEND; END^\n"
                                           "SET TERM ; ^\n");
    const QString base = finalrules::markOf(creation, upgrade);
    struct Case
    {
        const char *label;
        QString creation;
        QString upgrade;
        bool changes;
    };
    const Case cases[] = {
        {"another table", creation + QStringLiteral("CREATE TABLE U (ID INTEGER);\n"), upgrade, false},
        {"a comment above the rule", creation, QStringLiteral("-- note\n") + upgrade, false},
        {"an earlier form changed", QString(creation).replace(QStringLiteral("EXIT"), QStringLiteral("SUSPEND")), upgrade, false},
        {"the flag of a rule", creation, upgrade + QStringLiteral("ALTER PROCEDURE RECALC_BALANCE INACTIVE;\n"), false},
        {"the last form changed", creation, QString(upgrade).replace(QStringLiteral("SUSPEND"), QStringLiteral("EXIT")), true},
        {"another rule defined", creation,
         upgrade + QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER TBL_CHECK_BD0 FOR TBL_CHECK BEFORE DELETE AS BEGIN EXIT; END^\nSET TERM ; ^\n"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(finalrules::markOf(c.creation, c.upgrade) != base, c.changes) << c.label;
}
