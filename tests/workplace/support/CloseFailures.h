#pragma once
#include <QString>
#include <QStringList>

// A trigger that makes the receipt's closing statement fail while the counter
// TEST_CLOSE_FAILS is above 0 (the register has printed by then).
namespace closefailures {

inline QStringList installStatements()
{
    return {QStringLiteral("create sequence TEST_CLOSE_FAILS"), QStringLiteral("create exception TEST_CLOSE_FAILED 'Сбой закрытия чека'"),
            QStringLiteral("create trigger TEST_FAIL_CLOSE for TBL_CHECK active before update position 50 as "
                           "declare variable N bigint; begin "
                           "if (NEW.STATE_CHECK = 3 and gen_id(TEST_CLOSE_FAILS, 0) > 0) then begin "
                           "N = gen_id(TEST_CLOSE_FAILS, -1); exception TEST_CLOSE_FAILED; end end")};
}

// Adds that many failures to the counter.
inline QString addFailures(int times) { return QStringLiteral("select gen_id(TEST_CLOSE_FAILS, %1) from RDB$DATABASE").arg(times); }

}
