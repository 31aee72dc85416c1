#include "ledger/RentAdjustment.h"

#include "data/Database.h"
#include "data/SqlText.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

AdjustmentRefused::AdjustmentRefused(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

const QString RentAdjustment::NothingSelected =
    QStringLiteral("No Building/Apartment/Tenant Selected!");
const QString RentAdjustment::NoAmount = QStringLiteral("No amount entered!");
const QString RentAdjustment::NoPercentage = QStringLiteral("No percentage increase entered!");
const QString RentAdjustment::Done = QStringLiteral("Rates adjusted successfully");
const QString RentAdjustment::TooLarge =
    QStringLiteral("This adjustment would make the %1 of unit %2 (suite %3) more than %4, the "
                   "most an amount can be. Nothing was changed.");
const QString RentAdjustment::BelowZero =
    QStringLiteral("This adjustment would make %1 rent(s) less than zero. Nothing was changed.");

Money RentAdjustment::factor() const
{
    // value has at most two decimals, so value / 100 is whole ten-thousandths.
    return Money::fromUnits(Money::Scale + value.units() / 100);
}

QString RentAdjustment::operatorText() const
{
    if (kind == Kind::Amount)
        return QStringLiteral(" + ") + value.toSql();
    // The factor as a plain decimal: 1.05, 1.035, 0.9.
    QString number = factor().toSql();
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    return QStringLiteral(" * ") + number;
}

namespace RentAdjust {

namespace {

// The rows of one table an adjustment reaches, as a condition with its bound values.
struct Rows
{
    QString where;
    QVariantList binds;
};

Rows unitsIn(const RentAdjustment& a)
{
    switch (a.scope) {
    case RentAdjustment::Scope::AllUnits:
        return {QString(), {}};
    case RentAdjustment::Scope::Tenant:
        return {QStringLiteral("TID = ?"), {a.id}};
    case RentAdjustment::Scope::Building:
        return {QStringLiteral("BID = ?"), {a.id}};
    case RentAdjustment::Scope::Unit:
        return {QStringLiteral("APID = ?"), {a.id}};
    }
    return {};
}

// Agreements and recurring charges that are running (a NULL flag counts as not completed),
// in the adjustment's scope.
Rows runningIn(const RentAdjustment& a, const QString& extra = QString())
{
    Rows r{QStringLiteral("coalesce(COMPLETED, 0) = 0") + extra, {}};
    switch (a.scope) {
    case RentAdjustment::Scope::AllUnits:
        break;
    case RentAdjustment::Scope::Tenant:
        r.where += QStringLiteral(" and TID = ?");
        r.binds << a.id;
        break;
    case RentAdjustment::Scope::Building:
        r.where += QStringLiteral(" and APID in (select APID from apartments where BID = ?)");
        r.binds << a.id;
        break;
    case RentAdjustment::Scope::Unit:
        r.where += QStringLiteral(" and APID = ?");
        r.binds << a.id;
        break;
    }
    return r;
}

QSqlQuery run(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    db.execPrepared(q);
    return q;
}

// The new value of COLUMN, worked out by the engine from the old one; its operand is bound
// first (operand()), as exact decimal text cast so that the engine keeps all of its decimals.
QString newValue(const QString& column, const RentAdjustment& a)
{
    return a.kind == RentAdjustment::Kind::Percentage
               ? QStringLiteral("round(%1 * cast(? as numeric(18,4)), 2)").arg(column)
               : QStringLiteral("%1 + cast(? as numeric(18,2))").arg(column);
}

// The operand of newValue() followed by the values of the rows' condition.
QVariantList withOperand(const Rows& rows, const RentAdjustment& a)
{
    QVariantList binds{(a.kind == RentAdjustment::Kind::Percentage ? a.factor() : a.value).toSql()};
    binds << rows.binds;
    return binds;
}

QString andWhere(const Rows& rows)
{
    return rows.where.isEmpty() ? QString() : QStringLiteral(" and ") + rows.where;
}

// The rows whose new value a NUMERIC(15,2) column could not hold, as a condition on the old
// value (with its bound values) that the engine works out without overflowing itself.
// Empty when no stored value can get there.
Rows tooLarge(const QString& column, const RentAdjustment& a)
{
    const QString largest = Money::fromUnits(Money::ColumnMaxUnits).toSql();
    if (a.kind == RentAdjustment::Kind::Amount)
        return {QStringLiteral("abs(%1 + cast(? as numeric(18,2))) > cast(? as numeric(18,2))")
                    .arg(column),
                {a.value.toSql(), largest}};
    // The new value in cents is round(old cents * F / 10000) for a factor of F ten-thousandths:
    // it passes the largest one (M cents) once |old cents| * |F| reaches M * 10000 + 5000.
    const int64_t f = a.factor().units();
    if (f == 0)
        return {};
    const uint64_t reach = uint64_t(Money::ColumnMaxUnits / 100) * 10000 + 5000;
    const uint64_t factor = f < 0 ? uint64_t(-f) : uint64_t(f);
    const uint64_t safeCents = (reach + factor - 1) / factor - 1;
    // A column keeps whole cents in 63 bits: no stored value is beyond 10^17 cents.
    if (safeCents >= Q_UINT64_C(100000000000000000))
        return {};
    return {QStringLiteral("abs(%1) > cast(? as numeric(18,2))").arg(column),
            {Money::fromCents(int64_t(safeCents)).toSql()}};
}

// Which rent a table's column is, for the messages.
QString rentOf(const QString& table)
{
    if (table.compare(QLatin1String("apartments"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("asking rent");
    if (table.compare(QLatin1String("agreements"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("rent of the agreement");
    return QStringLiteral("recurring rent");
}

// A rent is never taken past what the column holds (the engine would store it all the same),
// nor made negative: such an adjustment is refused whole, the first naming the first unit it
// would reach. The first is asked first, so that the engine never works out a value that large.
void refuseOutOfRange(Database& db, const QString& table, const QString& column, const Rows& rows,
                      const RentAdjustment& a)
{
    if (const Rows over = tooLarge(column, a); !over.where.isEmpty()) {
        const QString suite = table.compare(QLatin1String("apartments"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("SUITE")
                                  : QStringLiteral("(select first 1 p.SUITE from apartments p "
                                                   "where p.APID = t.APID)");
        QSqlQuery q =
            run(db,
                QStringLiteral("select first 1 t.APID, %1 from %2 t where %3%4 order by t.APID")
                    .arg(suite, table, over.where, andWhere(rows)),
                over.binds + rows.binds);
        if (nextRow(q))
            throw AdjustmentRefused(RentAdjustment::TooLarge.arg(
                rentOf(table), QString::number(q.value(0).toInt()), q.value(1).toString(),
                Money::fromUnits(Money::ColumnMaxUnits).format()));
    }
    QSqlQuery q = run(db,
                      QStringLiteral("select count(*) from %1 where %2 < 0 and %3 >= 0%4")
                          .arg(table, newValue(column, a), column, andWhere(rows)),
                      withOperand(rows, a));
    const int negative = nextRow(q) ? q.value(0).toInt() : 0;
    if (negative > 0)
        throw AdjustmentRefused(RentAdjustment::BelowZero.arg(negative));
}

RentChange change(Database& db, const QString& table, const QString& column, const Rows& rows,
                  const RentAdjustment& a)
{
    const QString where = rows.where.isEmpty() ? QString() : QStringLiteral(" where ") + rows.where;
    auto sum = [&] {
        QSqlQuery q =
            run(db,
                QStringLiteral("select count(%1), %2 from %3%4")
                    .arg(column, sqlExact(QStringLiteral("sum(%1)").arg(column)), table, where),
                rows.binds);
        return nextRow(q) ? std::pair{q.value(0).toInt(), Money::fromVariant(q.value(1))}
                          : std::pair{0, Money()};
    };
    RentChange c;
    const auto [count, before] = sum();
    c.rows = count;
    c.before = before;
    refuseOutOfRange(db, table, column, rows, a);
    run(db,
        QStringLiteral("update %1 set %2 = %3%4").arg(table, column, newValue(column, a), where),
        withOperand(rows, a));
    c.after = sum().second;
    return c;
}

// The rows in scope whose value the adjustment alters; refused as change() would refuse.
int changing(Database& db, const QString& table, const QString& column, const Rows& rows,
             const RentAdjustment& a)
{
    refuseOutOfRange(db, table, column, rows, a);
    QSqlQuery q = run(db,
                      QStringLiteral("select count(*) from %1 where %2 <> %3%4")
                          .arg(table, newValue(column, a), column, andWhere(rows)),
                      withOperand(rows, a));
    return nextRow(q) ? q.value(0).toInt() : 0;
}

void checkRequest(const RentAdjustment& a)
{
    if (a.scope != RentAdjustment::Scope::AllUnits && a.id <= 0)
        throw AdjustmentRefused(RentAdjustment::NothingSelected);
    if (a.value != a.value.roundedToCents())
        throw AdjustmentRefused(
            QStringLiteral("Amounts and percentages have at most two decimals."));
}

const QString Apartments = QStringLiteral("apartments");
const QString Agreements = QStringLiteral("agreements");
const QString Recur = QStringLiteral("recur");
const QString Rent = QStringLiteral("RENT");
const QString Amount = QStringLiteral("AMOUNT");
const QString RentType = QStringLiteral(" and lower(TYPE) = 'rent'");

} // namespace

RentAdjustResult adjust(Database& db, const RentAdjustment& a)
{
    checkRequest(a);
    const bool units = a.target != RentAdjustment::Target::CurrentAgreements;
    const bool agreements = a.target != RentAdjustment::Target::FutureRates;
    RentAdjustResult r;
    // Half an adjustment is not kept: every statement or none.
    Transaction tx(db);
    if (units)
        r.units = change(db, Apartments, Rent, unitsIn(a), a);
    if (agreements) {
        r.agreements = change(db, Agreements, Rent, runningIn(a), a);
        r.recurring = change(db, Recur, Amount, runningIn(a, RentType), a);
    }
    tx.commit();
    return r;
}

RentAdjustCount count(Database& db, const RentAdjustment& a)
{
    checkRequest(a);
    RentAdjustCount c;
    if (a.target != RentAdjustment::Target::CurrentAgreements)
        c.units = changing(db, Apartments, Rent, unitsIn(a), a);
    if (a.target != RentAdjustment::Target::FutureRates) {
        c.agreements = changing(db, Agreements, Rent, runningIn(a), a);
        c.recurring = changing(db, Recur, Amount, runningIn(a, RentType), a);
    }
    return c;
}

QString question(const RentAdjustCount& c)
{
    return QStringLiteral("This adjustment changes the rent of %1 unit(s), %2 rental agreement(s) "
                          "and %3 recurring rent charge(s). Do you want to apply it?")
        .arg(c.units)
        .arg(c.agreements)
        .arg(c.recurring);
}

} // namespace RentAdjust
