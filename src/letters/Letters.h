#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The letter templates kept in LETTERS: the built-in letters 1 to 4 and the user's own.
namespace Letters {

// The built-in letters; the user's own letters take keys above Reserved.
enum BuiltIn
{
    LateRent = 1,
    LeaseAgreement = 2,
    ExpiringLease = 3,
    Reserved = 4,
};

// One LETTERS row as the editor works on it. A new letter has no key (lid -1) until stored.
struct Letter
{
    int lid = -1;
    QString title;
    QByteArray body; // RTF, as the editor saves it
    bool isNew() const { return lid < 0; }
};

// One entry of the custom-letter list.
struct Entry
{
    int lid = 0;
    QString title;
};

// The row with key LID. A built-in letter that is missing is stored first, with its title and
// an empty text; any other missing key gives nothing. Throws DbError.
std::optional<Letter> load(Database& db, int lid);

// Stores the letter (TITLE as given, up to the column's 255 characters, and BODY). A new
// letter takes its key from GEN_LETTERS_ID, never one of the built-in keys nor one in use,
// and LETTER.lid is set to it. Throws DbError (also for a character the database cannot
// hold); nothing is stored then.
void save(Database& db, Letter& letter);

// Deletes the row at once. Throws DbError.
void remove(Database& db, int lid);

// The user's own letters (keys above 4), in key order. Throws DbError.
QList<Entry> customLetters(Database& db);

// A tenant offered as a recipient: first name, a blank, last name, "   -----------" and the
// tenant's ID.
struct Recipient
{
    int tid = 0;
    QString text;
};

// Every tenant, by name (first name, blank, last name). Throws DbError.
QList<Recipient> recipients(Database& db);
// The tenant TID; nothing when there is none. Throws DbError.
std::optional<Recipient> recipient(Database& db, int tid);

// The longest title the table holds.
constexpr int MaxTitle = 255;

} // namespace Letters
