/*
 * Creates a rental agreement for one unit. It first checks the request, then, inside one
 * transaction, reads the unit's tenant and current agreement and inserts the AGREEMENTS row. Next
 * it registers the rent through RecurringCharges::add, links the unit to the new agreement and
 * commits. The two helpers turn unset dates into typed nulls and build the where clause that both
 * the unit's select and its update use.
 */
#include "ledger/RentalAgreements.h"

#include "data/Database.h"
#include "data/SqlText.h"
#include "ledger/RecurringCharges.h"

#include <QSqlQuery>

namespace {

// An invalid QDate becomes a null QVariant of date type, so an unset firstDue, leaseStart,
// leaseEnd, moveIn or moveOut is bound as NULL.
QVariant dateValue(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

// The unit id is written into the SQL text through sqlNumber, so the select and the final update
// address the same row.
QString unitWhere(int apId)
{
    return QStringLiteral(" where apid=") + sqlNumber(qint64(apId));
}

} // namespace

namespace RentalAgreements {

CreatedAgreement create(Database& db, const NewAgreement& a)
{
    // An empty string from Agreements::check means the request passes; any text is the refusal,
    // thrown before the database is touched.
    const QString refusal = Agreements::check(a);
    if (!refusal.isEmpty())
        throw AgreementRefused(refusal);

    // Every read and write below happens inside tx, and only the commit at the end makes them
    // stand.
    Transaction tx(db);
    QSqlQuery unit =
        db.select(QStringLiteral("select tid, agreeid from apartments") + unitWhere(a.apId));
    if (!nextRow(unit))
        throw AgreementRefused(QStringLiteral("The apartment no longer exists!"));
    // A NULL tid or agreeid reads as -1. A unit without a tenant therefore fails tId <= 0, and any
    // non-null agreeid counts as an existing agreement: NULL gives -1 and passes, while 0 gives 0
    // and is refused.
    const int tId = unit.value(0).isNull() ? -1 : unit.value(0).toInt();
    const int agreeId = unit.value(1).isNull() ? -1 : unit.value(1).toInt();
    // Releases the select's result before the other statements run on the same connection.
    unit.finish();
    if (tId <= 0)
        throw AgreementRefused(QStringLiteral("No tenant has been assigned to this apartment!"));
    if (agreeId != -1)
        throw AgreementRefused(QStringLiteral("There is an existing rental agreement!"));

    CreatedAgreement made;
    // The key is drawn from the generator before the insert so that the same value can serve as
    // the row's RID and later as the unit's AGREEID.
    made.rid = db.NextKey(QStringLiteral("GEN_AGREEMENTS_ID"));
    {
        // Prepared inside the transaction: the driver ties a statement to the one it was
        // prepared in.
        QSqlQuery q = db.prepare(QStringLiteral(
            "insert into agreements (RID, APID, TID, RENT, RECURS, FIRSTDUE, LEASESTART, "
            "LEASEEND, MOVEIN, MOVEOUT, LEASETERM, TERMS, LATEFEE, PERDAY, DAMAGE, COMPLETED) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, cast(? as varchar(41)), ?, ?, ?, ?, 0)"));
        q.addBindValue(made.rid);
        q.addBindValue(a.apId);
        q.addBindValue(tId);
        q.addBindValue(a.rent.toSql());
        q.addBindValue(a.recurs);
        q.addBindValue(dateValue(a.firstDue));
        q.addBindValue(dateValue(a.leaseStart));
        q.addBindValue(dateValue(a.leaseEnd));
        q.addBindValue(dateValue(a.moveIn));
        q.addBindValue(dateValue(a.moveOut));
        q.addBindValue(a.leaseTerm);
        q.addBindValue(a.terms);
        q.addBindValue(a.lateFee.toSql());
        q.addBindValue(a.perDay.toSql());
        q.addBindValue(a.damage.toSql());
        db.execPrepared(q);
    }

    // The agreement's rent is a recurring charge like any other, due first on the first
    // payment date.
    RecurringCharges::Values rent;
    rent.type = QStringLiteral("Rent");
    rent.amount = a.rent;
    rent.lateFee = a.lateFee;
    rent.perDay = a.perDay;
    rent.freq = a.recurs;
    rent.startDate = a.leaseStart;
    rent.endDate = a.leaseEnd;
    // The rent goes in as an ordinary RECUR row for the unit's tenant; its id and posting results
    // are copied into the returned record.
    const RecurringCharges::Added added =
        RecurringCharges::add(db, a.apId, tId, rent, a.firstPayment);
    made.recId = added.recId;
    made.chargesPosted = added.chargesPosted;
    made.completed = added.completed;

    // AGREEID is set only after the agreement and its charge exist; a later create for this unit
    // then stops at the agreeId check.
    db.exec(QStringLiteral("update apartments set agreeid=") + sqlNumber(qint64(made.rid)) +
            unitWhere(a.apId));
    tx.commit();
    return made;
}

} // namespace RentalAgreements
