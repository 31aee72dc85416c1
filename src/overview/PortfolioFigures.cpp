#include "overview/PortfolioFigures.h"

#include "data/DailySums.h"
#include "data/Database.h"
#include "data/SqlText.h"

#include <QHash>
#include <QSqlQuery>
#include <functional>

namespace PortfolioFigures {

namespace {

// The rows of a history table: for a scope with a condition, found through its units (the
// table's index on APID). The outer join makes the engine start from the units, and the date
// column is written so that its index is not taken instead: either would read a whole year of
// the portfolio to keep a building's lines (an index built on an empty table and never
// measured since looks useless to the engine). For every unit, straight from the table, whose
// date or amount index finds them. The conditions on the table's columns drop the units
// without rows.
QString from(const Scope& scope, const QString& table, const QString& alias)
{
    if (scope.isAll())
        return table + QLatin1Char(' ') + alias + QStringLiteral(" where 1 = 1");
    return QStringLiteral("%1 left join %2 %3 on %3.apid = a.apid where (%4)")
        .arg(scope.units(), table, alias, scope.where());
}

// A date or amount column in a condition: as it is for every unit, kept from its index for a
// scope (the units' rows are few; the index's range over the portfolio is not).
QString unindexed(const Scope& scope, const QString& column)
{
    return scope.isAll() ? column : column + QStringLiteral(" + 0");
}

QString units(const Scope& scope)
{
    return scope.isAll() ? QStringLiteral("apartments a where 1 = 1")
                         : QStringLiteral("%1 where (%2)").arg(scope.units(), scope.where());
}

QSqlQuery run(Database& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    db.execPrepared(q);
    return q;
}

int monthIndex(const QDate& d)
{
    return d.year() * 12 + d.month() - 1;
}

// A grouped query's rows (year, month, amounts...) into the twelve months.
template <typename Row>
void intoMonths(QSqlQuery& q, QList<Row>& months, const std::function<void(Row&)>& take)
{
    const int first = monthIndex(months.first().month);
    while (nextRow(q)) {
        const int at = q.value(0).toInt() * 12 + q.value(1).toInt() - 1 - first;
        if (at >= 0 && at < months.size())
            take(months[at]);
    }
}

// The whole portfolio's months from the daily sums: a few hundred rows whatever the history.
// Columns: year, month, income, expense, due, paid in time.
QSqlQuery summedMonths(Database& db, const QDate& from, const QDate& today)
{
    // Many rows a day (a month's posting, a busy day's payments) are folded into one once
    // they are worth a transaction; the sums read the same before and after.
    const int FoldAbove = 500;
    if (DailySums::foldable(db) > FoldAbove)
        DailySums::fold(db);
    QStringList sums;
    for (const char* column : {"income", "expense", "due", "paidintime"})
        sums << sqlExact(QStringLiteral("sum(s.%1)").arg(QLatin1String(column)));
    return run(db,
               QStringLiteral("select extract(year from s.sumdate), extract(month from "
                              "s.sumdate), ") +
                   sums.join(QStringLiteral(", ")) +
                   QStringLiteral(" from dailysums s where s.sumdate >= ? and s.sumdate <= ? "
                                  "group by 1, 2"),
               {from, today});
}

} // namespace

Scope Scope::building(int buildId)
{
    return condition(QStringLiteral("a.bid = ") + sqlNumber(qint64(buildId)));
}

Scope Scope::owner(int ownerId)
{
    Scope s;
    s.m_units = QStringLiteral("buildings b left join apartments a on a.bid = b.buildid");
    s.m_where = QStringLiteral("b.oid = ") + sqlNumber(qint64(ownerId));
    s.m_byKey = QStringLiteral("apartments a join buildings b on b.buildid = a.bid");
    return s;
}

Scope Scope::condition(const QString& bidCondition)
{
    Scope s;
    s.m_where = bidCondition.trimmed();
    if (!s.m_where.isEmpty())
        s.m_units = s.m_byKey = QStringLiteral("apartments a");
    return s;
}

QString ageBandTitle(int band)
{
    static const char* const titles[AgeBandCount] = {"Current", "1-30 days", "31-60 days",
                                                     "61-90 days", "Over 90 days"};
    return band >= 0 && band < AgeBandCount ? QLatin1String(titles[band]) : QString();
}

int ageBandOf(const QDate& due, const QDate& day)
{
    const qint64 late = due.daysTo(day);
    if (late <= 0)
        return Current;
    if (late <= 30)
        return Days1To30;
    if (late <= 60)
        return Days31To60;
    if (late <= 90)
        return Days61To90;
    return Over90;
}

Money TenantArrears::total() const
{
    Money sum;
    for (const Money& m : owed)
        sum += m;
    return sum;
}

QString TenantArrears::name() const
{
    if (lastName.isEmpty())
        return firstName;
    if (firstName.isEmpty())
        return lastName;
    return lastName + QStringLiteral(", ") + firstName;
}

QList<TenantArrears> arrearsByTenant(Database& db, const Scope& scope, const QDate& day)
{
    // Each charge due by DAY with what was open of it then: its AMT now (when open) and the
    // payments on it dated after DAY. A voided payment's lines are gone and its charges owe
    // again, so it counts as never made.
    const QString open = QStringLiteral("select c.chid, c.tid, c.apid, c.fordate, c.amt from ") +
                         from(scope, QStringLiteral("charges"), QStringLiteral("c")) +
                         QStringLiteral(" and %1 > 0 and c.fordate + 0 <= ?")
                             .arg(unindexed(scope, QStringLiteral("c.amt")));
    // Few payments are dated after the day: the units are looked at for those only.
    const QString paidSince =
        QStringLiteral("select c.chid, c.tid, c.apid, c.fordate, p.amount from payments p join "
                       "charges c on c.chid = p.chid ") +
        (scope.isAll() ? QStringLiteral("where 1 = 1")
                       : QStringLiteral("where exists (select 1 from %1 where (%2) and a.apid = "
                                        "c.apid)")
                             .arg(scope.unitByKey(), scope.where())) +
        QStringLiteral(" and p.datepaid > ? and c.fordate + 0 <= ?");
    const QString sql =
        QStringLiteral("select g.tid, t.lastname, t.firstname, b.description, a.suite, g.band, ") +
        sqlExact(QStringLiteral("g.bal")) +
        QStringLiteral(
            " from (select o.tid, max(o.apid) as apid, o.band, sum(o.bal) as bal from ("
            "select u.tid, u.apid, case when u.fordate >= ? then 0 when u.fordate >= ? then 1 "
            "when u.fordate >= ? then 2 when u.fordate >= ? then 3 else 4 end as band, "
            "sum(u.amt) as bal from (") +
        open + QStringLiteral(" union all ") + paidSince +
        QStringLiteral(") u group by u.chid, u.tid, u.apid, u.fordate having sum(u.amt) > 0) o "
                       "group by o.tid, o.band) g left join tenants t on t.tid = g.tid left "
                       "join apartments a on a.apid = g.apid left join buildings b on "
                       "b.buildid = a.bid order by t.lastname, t.firstname, g.tid, g.band");
    QSqlQuery q =
        run(db, sql, {day, day.addDays(-30), day.addDays(-60), day.addDays(-90), day, day, day});
    QList<TenantArrears> list;
    while (nextRow(q)) {
        const int tid = q.value(0).toInt();
        if (list.isEmpty() || list.last().tenantId != tid) {
            TenantArrears t;
            t.tenantId = tid;
            t.lastName = q.value(1).toString().trimmed();
            t.firstName = q.value(2).toString().trimmed();
            t.building = q.value(3).toString();
            t.suite = q.value(4).toString();
            list << t;
        }
        const int band = q.value(5).toInt();
        if (band >= 0 && band < AgeBandCount)
            list.last().owed[band] += Money::fromVariant(q.value(6));
    }
    return list;
}

Money Arrears::total() const
{
    Money sum;
    for (const Money& m : amount)
        sum += m;
    return sum;
}

QList<TenantArrears> Arrears::tenantsIn(int band) const
{
    QList<TenantArrears> list;
    for (const TenantArrears& t : byTenant)
        if (band >= 0 && band < AgeBandCount && !t.owed[band].isZero())
            list << t;
    return list;
}

Arrears arrears(Database& db, const Scope& scope, const QDate& day)
{
    Arrears a;
    a.byTenant = arrearsByTenant(db, scope, day);
    for (const TenantArrears& t : a.byTenant) {
        for (int band = 0; band < AgeBandCount; ++band) {
            if (t.owed[band].isZero())
                continue;
            a.amount[band] += t.owed[band];
            ++a.tenants[band];
        }
    }
    return a;
}

Occupancy occupancy(Database& db, const Scope& scope, const QDate& today)
{
    Occupancy o;
    const QString occupied = QStringLiteral("a.tid > 0 and a.agreeid > 0");
    QSqlQuery q = run(
        db,
        QStringLiteral("select count(*), sum(case when %1 then 1 else 0 end) from ").arg(occupied) +
            units(scope),
        {});
    if (nextRow(q)) {
        const int all = q.value(0).toInt();
        o.occupied = q.value(1).toInt();
        o.vacant = all - o.occupied;
    }
    QString sql = QStringLiteral("select ");
    QVariantList values;
    for (int i = 0; i < 3; ++i) {
        sql += QStringLiteral("sum(case when g.leaseend <= ? then 1 else 0 end)%1")
                   .arg(i < 2 ? QStringLiteral(", ") : QString());
        values << today.addDays(Occupancy::Days[i]);
    }
    sql += QStringLiteral(" from ") +
           (scope.isAll() ? QStringLiteral("apartments a") : scope.units()) +
           QStringLiteral(" left join agreements g on g.rid = a.agreeid where ") + occupied +
           QStringLiteral(" and g.leaseend >= ? and g.leaseend <= ?");
    if (!scope.isAll())
        sql += QStringLiteral(" and (%1)").arg(scope.where());
    values << today << today.addDays(Occupancy::Days[2]);
    QSqlQuery ending = run(db, sql, values);
    if (nextRow(ending))
        for (int i = 0; i < 3; ++i)
            o.endingWithin[i] = ending.value(i).toInt();
    return o;
}

QList<QDate> lastTwelveMonths(const QDate& today)
{
    QList<QDate> months;
    const QDate first(today.year(), today.month(), 1);
    for (int i = 11; i >= 0; --i)
        months << first.addMonths(-i);
    return months;
}

QDate twelveMonthsFrom(const QDate& today)
{
    return lastTwelveMonths(today).first();
}

QList<MonthCash> monthlyCash(Database& db, const Scope& scope, const QDate& today)
{
    QList<MonthCash> months;
    for (const QDate& m : lastTwelveMonths(today))
        months << MonthCash{m, Money(), Money()};
    if (scope.isAll()) {
        QSqlQuery q = summedMonths(db, months.first().month, today);
        intoMonths<MonthCash>(q, months, [&q](MonthCash& m) {
            m.income = Money::fromVariant(q.value(2));
            m.expense = Money::fromVariant(q.value(3));
        });
        return months;
    }
    QSqlQuery q = run(db,
                      QStringLiteral("select extract(year from k.tdate), extract(month from "
                                     "k.tdate), ") +
                          sqlExact(QStringLiteral("sum(k.income)")) + QStringLiteral(", ") +
                          sqlExact(QStringLiteral("sum(k.expense)")) + QStringLiteral(" from ") +
                          from(scope, QStringLiteral("cashbook"), QStringLiteral("k")) +
                          QStringLiteral(" and %1 >= ? and %1 <= ? group by 1, 2")
                              .arg(unindexed(scope, QStringLiteral("k.tdate"))),
                      {months.first().month, today});
    intoMonths<MonthCash>(q, months, [&q](MonthCash& m) {
        m.income = Money::fromVariant(q.value(2));
        m.expense = Money::fromVariant(q.value(3));
    });
    return months;
}

int MonthCollection::basisPoints() const
{
    if (due.units() <= 0)
        return 0;
    return int((__int128(paidInTime.units()) * 10000 + due.units() / 2) / due.units());
}

QString MonthCollection::rateText() const
{
    if (due.units() <= 0)
        return QStringLiteral("-");
    const int bp = basisPoints();
    QString text = QString::number(bp / 100);
    if (bp % 100)
        text += QLatin1Char('.') + QString::number(bp % 100).rightJustified(2, QLatin1Char('0'));
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text + QStringLiteral(" %");
}

QList<MonthCollection> collection(Database& db, const Scope& scope, const QDate& today)
{
    QList<MonthCollection> months;
    for (const QDate& m : lastTwelveMonths(today))
        months << MonthCollection{m, Money(), Money()};
    if (scope.isAll()) {
        QSqlQuery q = summedMonths(db, months.first().month, today);
        intoMonths<MonthCollection>(q, months, [&q](MonthCollection& m) {
            m.due = Money::fromVariant(q.value(4));
            m.paidInTime = Money::fromVariant(q.value(5));
        });
        return months;
    }
    const QVariantList range{months.first().month, today};
    QSqlQuery due =
        run(db,
            QStringLiteral("select extract(year from c.fordate), extract(month from "
                           "c.fordate), ") +
                sqlExact(QStringLiteral("sum(c.origamount)")) + QStringLiteral(" from ") +
                from(scope, QStringLiteral("charges"), QStringLiteral("c")) +
                QStringLiteral(" and %1 >= ? and %1 <= ? group by 1, 2")
                    .arg(unindexed(scope, QStringLiteral("c.fordate"))),
            range);
    intoMonths<MonthCollection>(
        due, months, [&due](MonthCollection& m) { m.due = Money::fromVariant(due.value(2)); });
    // In time: dated by the end of the month the charge fell due in, compared month by month
    // (a condition on the day paid alone would send the engine through that column's index).
    const QString paidFrom = QStringLiteral("%1 left join charges c on c.apid = a.apid left join "
                                            "payments p on p.chid = c.chid where (%2)")
                                 .arg(scope.units(), scope.where());
    QSqlQuery paid = run(
        db,
        QStringLiteral("select extract(year from c.fordate), extract(month from c.fordate), ") +
            sqlExact(QStringLiteral("sum(p.amount)")) + QStringLiteral(" from ") + paidFrom +
            QStringLiteral(" and c.fordate + 0 >= ? and c.fordate + 0 <= ? and extract(year from "
                           "p.datepaid) * 12 + extract(month from p.datepaid) <= extract(year "
                           "from c.fordate) * 12 + extract(month from c.fordate) group by 1, 2"),
        range);
    intoMonths<MonthCollection>(paid, months, [&paid](MonthCollection& m) {
        m.paidInTime = Money::fromVariant(paid.value(2));
    });
    return months;
}

Overview load(Database& db, const Scope& scope, const QDate& today)
{
    Overview o;
    o.day = today;
    o.arrears = arrears(db, scope, today);
    o.occupancy = occupancy(db, scope, today);
    o.months = monthlyCash(db, scope, today);
    o.collection = collection(db, scope, today);
    return o;
}

} // namespace PortfolioFigures
