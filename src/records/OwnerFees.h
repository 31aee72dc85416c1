#pragma once

#include <QString>

class Database;
class Dataset;
class QObject;

// The fees charged to an owner (FEES) and the disbursements made to the owner
// (DISBURSEMENTS), kept per owner by the fees and disbursements window of the owners screen.
namespace OwnerFees {

// FEES or DISBURSEMENTS linked to the owners table on OID, by date, and opened. Throws DbError.
Dataset* openFees(Database& db, Dataset& owners, QObject* parent);
Dataset* openDisbursements(Database& db, Dataset& owners, QObject* parent);

// Stores the pending row; a new one gets its key from GEN_FEES_ID or GEN_DISBURSEMENTS_ID and
// the owner's OID. Values are bound, never pasted into the SQL. Throws DbError.
void storeFee(Dataset& fees, Database& db, int oid);
void storeDisbursement(Dataset& disbursements, Database& db, int oid);

} // namespace OwnerFees
