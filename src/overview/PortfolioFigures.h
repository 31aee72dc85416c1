#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

class Database;

// The landlord's figures: what is owed and since when, what is let and what is empty, how the
// cashbook's months went and how much of what fell due was paid in time. Every amount is summed
// by the database over indexed columns and read as Money; nothing is read whole.
namespace PortfolioFigures {

// The units a figure counts: the whole portfolio, one building's, one owner's, or those whose
// building a report's condition on BID allows. Conditions hold only numbers, never typed text.
class Scope
{
public:
    static Scope all() { return Scope(); }
    static Scope building(int buildId);
    static Scope owner(int ownerId);
    // A report's building condition (" ( bid=2 OR  bid=5)"); blank means every unit.
    static Scope condition(const QString& bidCondition);

    bool isAll() const { return m_where.isEmpty(); }
    // The units as SQL: APARTMENTS as "a" (with BUILDINGS as "b" for an owner's), and the
    // condition on them; both empty for all.
    const QString& units() const { return m_units; }
    const QString& where() const { return m_where; }
    // The same units reached from one unit's key (a.apid = ...), for a condition on a row.
    const QString& unitByKey() const { return m_byKey; }

private:
    QString m_units;
    QString m_where;
    QString m_byKey;
};

// How long an open charge is past due on a day: due that day (current), 1 to 30, 31 to 60,
// 61 to 90, or more than 90 days.
enum AgeBand
{
    Current,
    Days1To30,
    Days31To60,
    Days61To90,
    Over90,
};
inline constexpr int AgeBandCount = 5;
// "Current", "1-30 days", "31-60 days", "61-90 days", "Over 90 days".
QString ageBandTitle(int band);
// The band of a charge due on DUE, seen on DAY (DUE on or before DAY).
int ageBandOf(const QDate& due, const QDate& day);

// What one tenant owes on a day, by age.
struct TenantArrears
{
    int tenantId = 0;
    QString lastName;
    QString firstName;
    QString building; // of the unit the charges are for
    QString suite;
    std::array<Money, AgeBandCount> owed{};
    Money total() const;
    QString name() const; // "Last, First"
};

// Every tenant who owed anything on DAY, by last and first name: the charges that had fallen
// due by then (FORDATE on or before DAY), each with what was still open of it that day (its
// AMT now, plus what payments dated after DAY have paid of it since). Throws DbError.
QList<TenantArrears> arrearsByTenant(Database& db, const Scope& scope, const QDate& day);

// The arrears panel: amount and number of tenants per band.
struct Arrears
{
    std::array<Money, AgeBandCount> amount{};
    std::array<int, AgeBandCount> tenants{};
    QList<TenantArrears> byTenant;
    Money total() const;
    // The tenants with anything owed in BAND.
    QList<TenantArrears> tenantsIn(int band) const;
};
Arrears arrears(Database& db, const Scope& scope, const QDate& day);

// Units let (a tenant and an agreement) and empty now, and the current agreements whose lease
// ends within 30, 60 and 90 days from today (today included; each count includes the shorter).
struct Occupancy
{
    int occupied = 0;
    int vacant = 0;
    std::array<int, 3> endingWithin{}; // 30, 60, 90 days
    static constexpr std::array<int, 3> Days{30, 60, 90};
    int units() const { return occupied + vacant; }
};
Occupancy occupancy(Database& db, const Scope& scope, const QDate& today);

// The twelve calendar months that end with TODAY's: the first day of each.
QList<QDate> lastTwelveMonths(const QDate& today);
// The first day of those twelve months and TODAY: the range the monthly figures cover.
QDate twelveMonthsFrom(const QDate& today);

// The cashbook's income and expense of a month (entries dated up to today).
struct MonthCash
{
    QDate month;
    Money income;
    Money expense;
    Money net() const { return income - expense; }
};
// Twelve months, oldest first; months without entries are zero. Throws DbError.
QList<MonthCash> monthlyCash(Database& db, const Scope& scope, const QDate& today);

// Of the charges that fell due in a month (up to today), what they were billed at and what
// payments dated by that month's end paid of them.
struct MonthCollection
{
    QDate month;
    Money due;
    Money paidInTime;
    // The share paid in hundredths of a percent (9950 is 99.50 %); 0 when nothing fell due.
    int basisPoints() const;
    // "99.5 %", or "-" when nothing fell due.
    QString rateText() const;
};
QList<MonthCollection> collection(Database& db, const Scope& scope, const QDate& today);

// The four panels at once.
struct Overview
{
    QDate day;
    Arrears arrears;
    Occupancy occupancy;
    QList<MonthCash> months;
    QList<MonthCollection> collection;
};
Overview load(Database& db, const Scope& scope, const QDate& today);

} // namespace PortfolioFigures
