/*
 * Supplies the SQL of the revenue report and its user list, and binds a RevenueQuery to the
 * report. The report block works out an opening balance at DS from the START_SUMMA generator (kept
 * in hundredths), the TBL_PRIHOD_DOC sums after the START_DATA day, and the totals and discounts
 * of state-3 checks. It then walks from DS to DE in windows. For each window it emits the
 * statistics query's rows together with the window's date text and balances, and it carries each
 * closing balance into the next window.
 */
#include "data/revenue/RevenueSql.h"

#include "platform/db/Dataset.h"

#include <QStringLiteral>

namespace revenuesql {

// The opening balance takes off discounts exactly as every window does, so a
// day's opening balance is the same whatever day the range starts on.
const char *const kPays = R"(execute block (
  DS date = :DS, DE date = :DE,
  DETAIL_BY_DATE integer = :DETAIL_BY_DATE, DETAIL_BY_DISCOUNT integer = :DETAIL_BY_DISCOUNT,
  DETAIL_BY_TYPE_PAY integer = :DETAIL_BY_TYPE_PAY, DETAIL_BY_NAME integer = :DETAIL_BY_NAME,
  USER_ID integer = :USER_ID)
returns (
  DT date, DT_TEXT varchar(21),
  BEGIN_SUM numeric(15,2), PRIHOD_SUM numeric(15,2), RASHOD_SUM numeric(15,2), END_SUM numeric(15,2),
  NAME_USER varchar(50), NAME_PAY varchar(50), PROC_DISCOUNT_CHECK integer,
  FULL_SUMM numeric(15,2), DISCOUNT_SUMM numeric(15,2), COUNT_CHECKS integer,
  AVG_IN_CHECK numeric(15,2), AVG_CHECK numeric(15,2))
as
declare START_DATE date;
declare W_FROM date;
declare W_TO date;
declare DISCOUNTS numeric(15,2);
declare STATS varchar(1000);
declare GROUPS varchar(20) = '';
begin
  START_DATE = dateadd(gen_id(START_DATA, 0) day to date '2001-01-01');
  BEGIN_SUM = gen_id(START_SUMMA, 0) / 100.00
    + coalesce((select sum(SUM_ROZN) from TBL_PRIHOD_DOC
                where DATA_DOC > :START_DATE and DATA_DOC < :DS), 0);
  select coalesce(sum(SUM_CHECK), 0), coalesce(sum(SUM_DISCOUNT_CHECK), 0) from TBL_CHECK
    where STATE_CHECK = 3 and DT_CHECK >= dateadd(1 day to :START_DATE) and DT_CHECK < :DS
    into :RASHOD_SUM, :DISCOUNTS;
  BEGIN_SUM = BEGIN_SUM - RASHOD_SUM - DISCOUNTS;

  STATS = 'select '
    || iif(DETAIL_BY_NAME = 1, 'u.NAME_USER', 'cast(null as varchar(50))') || ', '
    || iif(DETAIL_BY_TYPE_PAY = 1, 'p.NAME_PAY', 'cast(null as varchar(50))') || ', '
    || iif(DETAIL_BY_DISCOUNT = 1, 'cast(c.PROC_DISCOUNT_CHECK as integer)', 'cast(null as integer)')
    || ', sum(c.SUM_CHECK), sum(c.SUM_DISCOUNT_CHECK), count(*),'
    || ' avg(cast(c.POSITIONS_IN_CHECK as numeric(15,2))), avg(c.SUM_CHECK)'
    || ' from TBL_CHECK c'
    || ' left join TBL_TYPES_PAY p on p.ID = c.TYPE_PAY'
    || ' left join TBL_USERS u on u.ID = c.USER_ID'
    || ' where c.DT_CHECK >= :W_FROM and c.DT_CHECK < :W_END'
    || ' and coalesce(p.USE_KKM, 0) = 1 and c.STATE_CHECK = 3'
    || ' and (cast(:U as integer) = 0 or c.USER_ID = :U)';
  if (DETAIL_BY_NAME = 1) then GROUPS = '1';
  if (DETAIL_BY_TYPE_PAY = 1) then GROUPS = GROUPS || iif(GROUPS = '', '', ', ') || '2';
  if (DETAIL_BY_DISCOUNT = 1) then GROUPS = GROUPS || iif(GROUPS = '', '', ', ') || '3';
  if (GROUPS <> '') then STATS = STATS || ' group by ' || GROUPS || ' order by ' || GROUPS;

  W_FROM = DS;
  while (W_FROM <= DE) do
  begin
    W_TO = iif(DETAIL_BY_DATE = 1, W_FROM, DE);
    DT = W_FROM;
    DT_TEXT = extract(day from W_FROM) || '.' || extract(month from W_FROM) || '.' || extract(year from W_FROM);
    if (DETAIL_BY_DATE <> 1) then
      DT_TEXT = DT_TEXT || '-' || extract(day from W_TO) || '.' || extract(month from W_TO) || '.'
        || extract(year from W_TO);
    PRIHOD_SUM = coalesce((select sum(SUM_ROZN) from TBL_PRIHOD_DOC
                           where DATA_DOC >= :W_FROM and DATA_DOC <= :W_TO), 0);
    select coalesce(sum(SUM_CHECK), 0), coalesce(sum(SUM_DISCOUNT_CHECK), 0) from TBL_CHECK
      where STATE_CHECK = 3 and DT_CHECK >= :W_FROM and DT_CHECK < dateadd(1 day to :W_TO)
      into :RASHOD_SUM, :DISCOUNTS;
    END_SUM = BEGIN_SUM + PRIHOD_SUM - RASHOD_SUM - DISCOUNTS;
    for execute statement (STATS)
        (W_FROM := cast(W_FROM as timestamp), W_END := cast(dateadd(1 day to W_TO) as timestamp), U := USER_ID)
      into :NAME_USER, :NAME_PAY, :PROC_DISCOUNT_CHECK, :FULL_SUMM, :DISCOUNT_SUMM, :COUNT_CHECKS,
           :AVG_IN_CHECK, :AVG_CHECK
    do
      suspend;
    BEGIN_SUM = END_SUM;
    W_FROM = dateadd(1 day to W_TO);
  end
end)";

// Sorting by the third column puts the ID 0 row first and then the users by name; ID 0 is the
// value RevenueQuery uses for all users.
const char *const kUsers = R"(select 0 as ID, '<Все пользователи>' as NAME_USER, 0 as SORT_KEY from RDB$DATABASE
union all
select ID, NAME_USER, 1 from TBL_USERS
order by 3, 2)";

}

void bindRevenueQuery(fb::Dataset &pays, const RevenueQuery &query)
{
    // Both days are inclusive; when DS is after DE the window loop never runs and no rows come
    // back.
    pays.setParam(QStringLiteral("DS"), query.from);
    pays.setParam(QStringLiteral("DE"), query.to);
    // With byDate each day is its own window, so a range of three days gives three groups of rows;
    // without it one window spans the whole range and DT_TEXT shows both ends joined by '-'.
    pays.setParam(QStringLiteral("DETAIL_BY_DATE"), query.byDate ? 1 : 0);
    pays.setParam(QStringLiteral("DETAIL_BY_DISCOUNT"), query.byDiscount ? 1 : 0);
    // Each chosen detail adds its column position to the group by and order by list, so type of
    // payment plus discount gives "2, 3"; a grouped window without matching checks yields no rows,
    // yet its balances still carry on.
    pays.setParam(QStringLiteral("DETAIL_BY_TYPE_PAY"), query.byTypePay ? 1 : 0);
    // User id 0 both groups by user name and lets every check through the block's ":U = 0" test;
    // any other id keeps only that user's checks.
    pays.setParam(QStringLiteral("DETAIL_BY_NAME"), query.userId == 0 ? 1 : 0);
    // The user filter and the USE_KKM test narrow only the statistics; the balance columns count
    // every state-3 check.
    pays.setParam(QStringLiteral("USER_ID"), query.userId);
}
