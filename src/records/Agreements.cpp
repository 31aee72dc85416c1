/*
 * Checks and removes the rental agreements of units, and adds lease-term names. check only
 * compares dates. ofUnit follows a unit's AGREEID to the agreement and its tenant. remove calls
 * ofUnit inside one transaction, so the lookup and every delete and update commit together.
 * addLeaseTerm writes through the caller's Leases dataset rather than by plain SQL.
 * AgreementRefused carries the user's text both as a QString and as the runtime_error message.
 */
#include "records/Agreements.h"

#include "data/Database.h"
#include "data/Dataset.h"
#include "data/SqlText.h"

#include <QSqlQuery>

AgreementRefused::AgreementRefused(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

QString unitWhere(int apId)
{
    return QStringLiteral(" where apid=") + sqlNumber(qint64(apId));
}

} // namespace

namespace Agreements {

QString check(const NewAgreement& a)
{
    // The checks run in this order and the first failure wins, so a move-out before move-in is
    // reported even when the lease dates are also reversed.
    if (a.moveIn > a.moveOut)
        return QStringLiteral("Move-out date cannot be before move-in date!");
    if (a.leaseStart > a.leaseEnd)
        return QStringLiteral("Lease end date cannot be before Lease start date!");
    if (a.firstPayment < a.leaseStart || a.firstPayment > a.leaseEnd)
        return QStringLiteral("The first payment date is invalid!");
    return QString();
}

std::optional<UnitAgreement> ofUnit(Database& db, int apId)
{
    const QVariant agreeId =
        db.scalar(QStringLiteral("select agreeid from apartments") + unitWhere(apId));
    // A unit with no row, a null AGREEID and -1 all give nothing.
    if (!agreeId.isValid() || agreeId.isNull() || agreeId.toInt() == -1)
        return std::nullopt;
    UnitAgreement found;
    found.rid = agreeId.toInt();
    const QVariant tId = db.scalar(QStringLiteral("select tid from agreements where rid=") +
                                   sqlNumber(qint64(found.rid)));
    // tId stays 0 when no AGREEMENTS row has that RID, which is how a dangling AGREEID shows.
    found.tId = tId.isValid() && !tId.isNull() ? tId.toInt() : 0;
    return found;
}

bool remove(Database& db, int apId)
{
    Transaction tx(db);
    const std::optional<UnitAgreement> found = ofUnit(db, apId);
    if (!found)
        return false;
    const QString rid = sqlNumber(qint64(found->rid));
    const bool exists =
        db.scalar(QStringLiteral("select count(*) from agreements where rid=") + rid).toInt() > 0;
    // For a dangling AGREEID, exists is false and tId is 0, so no recurring charge is touched;
    // only the AGREEID reset below runs.
    if (exists) {
        // Only this unit's: the tenant may rent another unit under an agreement of its own.
        db.exec(QStringLiteral("Delete from recur where tid=") + sqlNumber(qint64(found->tId)) +
                QStringLiteral(" and apid=") + sqlNumber(qint64(apId)));
        db.exec(QStringLiteral("delete from agreements where rid=") + rid);
    }
    db.exec(QStringLiteral("update apartments set agreeid=-1") + unitWhere(apId));
    tx.commit();
    return exists;
}

bool addLeaseTerm(Database& db, Dataset& leases, const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return false;
    // lower() on both sides makes the check ignore case: with "Yearly" stored, " yearly " is
    // trimmed, matches and adds nothing.
    QSqlQuery q = db.prepare(QStringLiteral(
        "Select count(*) from leases where lower(name)=lower(cast(? as varchar(200)))"));
    q.addBindValue(name);
    db.execPrepared(q);
    const bool exists = nextRow(q) && q.value(0).toInt() > 0;
    // The count query is finished before the dataset starts its insert.
    q.finish();
    if (exists)
        return false;
    leases.append();
    try {
        leases.setValue(QStringLiteral("LEASEID"), db.NextKey(QStringLiteral("GEN_LEASES_ID")));
        leases.setValue(QStringLiteral("NAME"), name);
        leases.post();
    } catch (...) {
        leases.cancel();
        throw;
    }
    return true;
}

} // namespace Agreements
