#pragma once

#include "data/Database.h"

#include <QList>
#include <QStringList>

// The daily sums of the cashbook, of the charges billed and of what was paid of them by the
// end of their month (table DAILYSUMS, kept by triggers on CASHBOOK, CHARGES and PAYMENTS):
// the overview's twelve months read a few hundred rows of it instead of a year of history.
namespace DailySums {

// The statements a file needs for the sums, in batches that each commit on their own (a new
// table takes rows only once it is committed): the table and its index when missing, then the
// triggers with the sums filled from the rows the file holds. Nothing when all is there; a
// file with the table but not every trigger is filled afresh. Throws DbError.
QList<QStringList> missingStatements(Database& db);

// Replaces each day's many rows by one holding their sums, in a transaction of its own.
// Returns false, changing nothing, when another desk folds at the same time, when a
// transaction is open on DB, or on any error: the sums read the same either way.
bool fold(Database& db);

// Loading many rows at once (a generated portfolio): the triggers are switched off before,
// and switched on again with the sums filled from the rows after. Throws DbError.
void pause(Database& db);
void refill(Database& db);

// More rows than days in the table: how many a fold would take away.
int foldable(Database& db);

} // namespace DailySums
