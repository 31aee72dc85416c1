#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

class Database;
class QTextDocument;

// The merge fields of the letters: a letter holds "<<" + name + ">>" wherever a tenant's
// value goes, matched with exact case.
namespace MergeFields {

constexpr int Count = 45;

// The names in their fixed order (the editor's field list offers them in this order).
const QStringList& names();
// "<<" + the field's name + ">>".
QString placeholder(int field);

// The fields whose placeholder occurs in DOC, in the order of the names.
QList<int> usedIn(const QTextDocument& doc);

// Replaces every placeholder of a field that VALUES holds with its value, in the character
// format of the placeholder's first character. The values themselves are not searched again,
// so a value that looks like a placeholder prints as it is.
void apply(QTextDocument& doc, const QHash<int, QString>& values);

} // namespace MergeFields

// The values of the merge fields for tenants, read without any window.
class LetterMerge
{
public:
    // Dates read from the database are written in LOCALE's short date format; month and
    // weekday names and the am/pm marker are LOCALE's too.
    explicit LetterMerge(Database& db, const QLocale& locale = QLocale());

    // The values of FIELDS for the tenant TID. The unit, building, owner and agreement are
    // those of the unit APID when given, otherwise of the tenant's unit (one let under an
    // agreement first). Each query runs at most once, and only for the fields asked for. A
    // tenant without a unit (or without an agreement) gets empty texts and "0.00" for the
    // money fields. Throws DbError.
    QHash<int, QString> values(int tid, const QList<int>& fields, int apid = -1);

    // A copy of LETTER with every field merged for TID (and the unit APID). Throws DbError.
    std::unique_ptr<QTextDocument> merge(const QTextDocument& letter, int tid, int apid = -1);

private:
    Database& m_db;
    QLocale m_locale;
};
