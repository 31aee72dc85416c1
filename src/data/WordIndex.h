#pragma once

#include "data/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The words of the cashbook's descriptions, kept by a trigger: SEARCHWORDS holds each word
// once, CASHBOOKWORDS which entry has which. A search for a text anywhere in a description
// (CONTAINING, which no index serves) then reads the entries that have a word containing one
// of the text's words instead of the whole book. Words are what blanks separate, as written.
namespace WordIndex {

// The entries one search may name; a text that more have is searched without the index,
// which then finds its rows soon enough along the order.
constexpr int Limit = 1000;

// The statements a file needs for the index, in batches that each commit on their own (a new
// table takes rows only once it is committed): the tables, their indexes and the procedure
// that adds an entry's words; then the words of the entries already there with the trigger
// that keeps them. Throws DbError.
QList<QStringList> missingStatements(Database& db);

// For a bulk load of CASHBOOK (keystead-admin generate): the trigger is switched off, and
// rebuild() then splits every distinct description once, rebuilds the indexes and switches the
// trigger on again. Each commits on its own. Throw DbError.
void suspend(Database& db);
void rebuild(Database& db);

// The keys of the entries whose description may contain TEXT (every one that does, and some
// that do not), ascending; nothing when the index cannot narrow it down: TEXT has no word, or
// more than Limit entries have each of its words. Throws DbError.
std::optional<QVector<int>> candidates(Database& db, const QString& text);

} // namespace WordIndex
