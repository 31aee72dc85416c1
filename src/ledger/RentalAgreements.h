#pragma once

#include "records/Agreements.h"

class Database;

// A new rental agreement posts its rent at once, so writing one is the ledger's.
namespace RentalAgreements {

// Writes a rental agreement in one database transaction (joining the caller's when one is
// open): the AGREEMENTS row, the "Rent" RECUR row, the posting of that row up to today
// (its first charge is always stored, even when firstPayment lies in the future), and the
// unit's AGREEID. Throws AgreementRefused (the unit is missing, has no tenant, already has an
// agreement, or a date check fails), PostingError (the frequency cannot step a date) or
// DbError; after any throw nothing of it is stored (inside a caller's transaction, the caller
// rolls back).
CreatedAgreement create(Database& db, const NewAgreement& a);

} // namespace RentalAgreements
