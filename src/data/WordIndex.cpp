#include "data/WordIndex.h"

#include <QSqlQuery>
#include <set>

namespace WordIndex {

namespace {

const char* const Tables[] = {
    "CREATE SEQUENCE GEN_SEARCHWORDS_ID",
    "CREATE TABLE SEARCHWORDS (WORDID INTEGER NOT NULL, WORD VARCHAR(100) NOT NULL, "
    "CONSTRAINT PK_SEARCHWORDS PRIMARY KEY (WORDID))",
    "CREATE INDEX SEARCHWORDS_WORD ON SEARCHWORDS (WORD)",
    "CREATE TABLE CASHBOOKWORDS (ACCID INTEGER NOT NULL, WORDID INTEGER NOT NULL)",
    // The words of each distinct description while the index is filled.
    "CREATE GLOBAL TEMPORARY TABLE CASHBOOKWORDS_FILL (TEXT VARCHAR(100), WORDID INTEGER) "
    "ON COMMIT DELETE ROWS",
    "CREATE INDEX CASHBOOKWORDS_FILL_TEXT ON CASHBOOKWORDS_FILL (TEXT)"};

// The words of a text, a word new to SEARCHWORDS added to it; a word twice in the text comes
// twice. Splits at blanks only, as candidates() does: any text without a blank found in a
// description lies within one of its words. Words are told apart by the default collation's
// equality, so a word in other letter cases stands once for each.
const char* const WordsOf = "CREATE OR ALTER PROCEDURE CASHBOOKWORDS_OF (TEXT VARCHAR(100))\n"
                            "RETURNS (WID INTEGER)\n"
                            "AS\n"
                            "DECLARE REST VARCHAR(101);\n"
                            "DECLARE W VARCHAR(100);\n"
                            "DECLARE P INTEGER;\n"
                            "BEGIN\n"
                            "  IF (TEXT IS NULL) THEN EXIT;\n"
                            "  REST = TEXT || ' ';\n"
                            "  P = POSITION(' ' IN REST);\n"
                            "  WHILE (P > 0) DO\n"
                            "  BEGIN\n"
                            "    IF (P > 1) THEN\n"
                            "    BEGIN\n"
                            "      W = SUBSTRING(REST FROM 1 FOR P - 1);\n"
                            "      WID = NULL;\n"
                            "      SELECT FIRST 1 WORDID FROM SEARCHWORDS WHERE WORD = :W "
                            "INTO :WID;\n"
                            "      IF (WID IS NULL) THEN\n"
                            "      BEGIN\n"
                            "        WID = GEN_ID(GEN_SEARCHWORDS_ID, 1);\n"
                            "        INSERT INTO SEARCHWORDS (WORDID, WORD) VALUES (:WID, :W);\n"
                            "      END\n"
                            "      SUSPEND;\n"
                            "    END\n"
                            "    REST = SUBSTRING(REST FROM P + 1);\n"
                            "    P = POSITION(' ' IN REST);\n"
                            "  END\n"
                            "END";

// The words of the entries there: each distinct description split once, then every entry
// joined to its description's words.
const char* const Fill[] = {
    "DELETE FROM CASHBOOKWORDS", "DELETE FROM SEARCHWORDS",
    "EXECUTE BLOCK AS\n"
    "DECLARE TEXT VARCHAR(100);\n"
    "BEGIN\n"
    "  FOR SELECT DISTINCT DESCRIPTION FROM CASHBOOK WHERE DESCRIPTION IS NOT NULL "
    "INTO :TEXT DO\n"
    "    INSERT INTO CASHBOOKWORDS_FILL (TEXT, WORDID) "
    "SELECT DISTINCT :TEXT, WID FROM CASHBOOKWORDS_OF(:TEXT);\n"
    "END",
    "INSERT INTO CASHBOOKWORDS (ACCID, WORDID) SELECT c.ACCID, f.WORDID FROM CASHBOOK c "
    "JOIN CASHBOOKWORDS_FILL f ON f.TEXT = c.DESCRIPTION"};

// Built once the words are in: a table filled in the same transaction cannot be indexed.
const char* const Indexes[] = {"CREATE INDEX CASHBOOKWORDS_ACCID ON CASHBOOKWORDS (ACCID)",
                               "CREATE INDEX CASHBOOKWORDS_WORDID ON CASHBOOKWORDS (WORDID)"};

const char* const Trigger =
    "CREATE OR ALTER TRIGGER CASHBOOK_WORDS FOR CASHBOOK\n"
    "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10\n"
    "AS\n"
    "BEGIN\n"
    "  IF (UPDATING) THEN\n"
    "    IF (NEW.ACCID = OLD.ACCID AND NEW.DESCRIPTION IS NOT DISTINCT FROM OLD.DESCRIPTION) "
    "THEN EXIT;\n"
    "  IF (NOT INSERTING) THEN\n"
    "    DELETE FROM CASHBOOKWORDS WHERE ACCID = OLD.ACCID;\n"
    "  IF (NOT DELETING) THEN\n"
    "    INSERT INTO CASHBOOKWORDS (ACCID, WORDID) "
    "SELECT DISTINCT NEW.ACCID, WID FROM CASHBOOKWORDS_OF(NEW.DESCRIPTION);\n"
    "END";

bool exists(Database& db, const QString& sql)
{
    QSqlQuery q = db.select(sql);
    return nextRow(q);
}

} // namespace

QList<QStringList> missingStatements(Database& db)
{
    QList<QStringList> batches;
    if (!exists(db,
                QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CASHBOOK'")))
        return batches;
    if (!exists(db, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = "
                                   "'CASHBOOKWORDS'"))) {
        QStringList tables;
        for (const char* s : Tables)
            tables << QLatin1String(s);
        tables << QLatin1String(WordsOf);
        batches << tables;
    }
    // The words and the trigger commit together: a file that has the trigger has every word.
    if (!exists(db, QStringLiteral("select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = "
                                   "'CASHBOOK_WORDS'"))) {
        QStringList fill;
        for (const char* s : Fill)
            fill << QLatin1String(s);
        fill << QLatin1String(Trigger);
        batches << fill;
    }
    if (!exists(db, QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = "
                                   "'CASHBOOKWORDS_ACCID'"))) {
        QStringList indexes;
        for (const char* s : Indexes)
            indexes << QLatin1String(s);
        batches << indexes;
    }
    return batches;
}

void suspend(Database& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("ALTER TRIGGER CASHBOOK_WORDS INACTIVE"));
    t.commit();
}

void rebuild(Database& db)
{
    auto batch = [&db](const QStringList& statements) {
        Transaction t(db);
        for (const QString& statement : statements)
            db.exec(statement);
        t.commit();
    };
    QStringList off, fill, on;
    for (const char* s : Indexes) {
        const QString name = QString::fromLatin1(s).section(QLatin1Char(' '), 2, 2);
        off << QStringLiteral("ALTER INDEX %1 INACTIVE").arg(name);
        on << QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name);
    }
    for (const char* s : Fill)
        fill << QLatin1String(s);
    on << QStringLiteral("ALTER TRIGGER CASHBOOK_WORDS ACTIVE");
    batch(off);
    batch(fill);
    batch(on);
}

std::optional<QVector<int>> candidates(Database& db, const QString& text)
{
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    words.removeDuplicates();
    // The longer word is likely the rarer: it goes first, and what it finds bounds the rest.
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QSqlQuery vocabulary =
        db.prepare(QStringLiteral("select first %1 WORDID from SEARCHWORDS where WORD containing ?")
                       .arg(Limit + 1));
    QSqlQuery same =
        db.prepare(QStringLiteral("select first 1 WORDID from SEARCHWORDS where WORD = ?"));
    QSqlQuery entries =
        db.prepare(QStringLiteral("select ACCID from CASHBOOKWORDS where WORDID = ?"));
    // Adds the entries of a word to FOUND until it holds more than BOUND.
    auto addEntries = [&](int id, std::set<int>& found, size_t bound) {
        entries.bindValue(0, id);
        db.execPrepared(entries);
        while (found.size() <= bound && nextRow(entries))
            found.insert(entries.value(0).toInt());
        entries.finish();
    };
    std::optional<std::set<int>> best;
    for (const QString& word : words) {
        const size_t bound = best ? best->size() : size_t(Limit);
        // A word that is itself in the index, as typed or in a usual case, with more entries
        // than the bound needs no look through the words: those containing it have more.
        bool common = false;
        QStringList forms{word, word.toLower(), word.toUpper(),
                          word.left(1).toUpper() + word.mid(1).toLower()};
        forms.removeDuplicates();
        for (const QString& form : forms) {
            same.bindValue(0, form);
            db.execPrepared(same);
            const int id = nextRow(same) ? same.value(0).toInt() : -1;
            same.finish();
            std::set<int> found;
            if (id >= 0)
                addEntries(id, found, bound);
            if (found.size() > bound) {
                common = true;
                break;
            }
        }
        if (common)
            continue;
        vocabulary.bindValue(0, word);
        db.execPrepared(vocabulary);
        QVector<int> ids;
        while (nextRow(vocabulary))
            ids << vocabulary.value(0).toInt();
        if (size_t(ids.size()) > Limit)
            continue;
        std::set<int> found;
        for (int id : ids) {
            addEntries(id, found, bound);
            if (found.size() > bound)
                break;
        }
        if (found.size() <= bound && (!best || found.size() < best->size()))
            best = std::move(found);
    }
    if (!best)
        return std::nullopt;
    return QVector<int>(best->begin(), best->end());
}

} // namespace WordIndex
