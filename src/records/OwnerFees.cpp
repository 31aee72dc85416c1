/*
 * Opens the per-owner FEES and DISBURSEMENTS datasets and stores their rows. One helper serves
 * both tables for each step, with the table, key and generator names passed in. Each dataset
 * follows the owners dataset on OID, so it holds only the current owner's rows.
 */
#include "records/OwnerFees.h"

#include "data/Database.h"
#include "data/Dataset.h"

namespace OwnerFees {

namespace {

Dataset* open(Database& db, Dataset& owners, const char* table, const char* key, QObject* parent)
{
    auto* d = new Dataset(db, QLatin1String(table), QLatin1String(key),
                          QStringLiteral("TDATE, ") + QLatin1String(key), parent);
    d->setMasterLink(&owners, QStringLiteral("OID"), QStringLiteral("OID"));
    d->open();
    return d;
}

void store(Dataset& d, Database& db, const char* generator, const char* key, int oid)
{
    // Key and OID are set only on insert; an edited row keeps both.
    if (d.state() == Dataset::State::Insert) {
        d.setValue(QLatin1String(key), db.NextKey(QLatin1String(generator)));
        d.setValue(QStringLiteral("OID"), oid);
    }
    d.post();
}

} // namespace

Dataset* openFees(Database& db, Dataset& owners, QObject* parent)
{
    return open(db, owners, "FEES", "FID", parent);
}

Dataset* openDisbursements(Database& db, Dataset& owners, QObject* parent)
{
    return open(db, owners, "DISBURSEMENTS", "DISID", parent);
}

void storeFee(Dataset& fees, Database& db, int oid)
{
    store(fees, db, "GEN_FEES_ID", "FID", oid);
}

void storeDisbursement(Dataset& disbursements, Database& db, int oid)
{
    store(disbursements, db, "GEN_DISBURSEMENTS_ID", "DISID", oid);
}

} // namespace OwnerFees
