#pragma once

class AppState;
class Database;

// The ledger's part of every start: the due charges are posted before anything is shown.
namespace StartupPosting {

// PostDueCharges, then the late-charges and expired-leases warnings. False when posting
// stopped on a database error (shown); skipped recurring charges are reported and the
// start-up goes on.
bool postAndWarn(AppState& state);

// A charge still owed whose date lies before today.
bool hasLateCharges(Database& db);
// A unit's current agreement whose lease ended before today.
bool hasExpiredLeases(Database& db);

} // namespace StartupPosting
