/*
 * Builds a new database file from SQL scripts compiled into the program as Qt resources.
 * splitScript cuts a script's text into statements and follows SET TERM changes of the terminator.
 * scriptStatements loads one script and splits it, and runScript runs its statements one by one.
 * create makes the file, runs tables.sql, runs seed.sql together with the letter bodies in one
 * transaction, runs indexes.sql, and then runs whatever Desks, DailySums and WordIndex report as
 * missing; after that it turns forced writes on and, for a local file, limits access to its owner.
 */
#include "data/NewDatabase.h"

#include "data/DailySums.h"
#include "data/Database.h"
#include "data/Desks.h"
#include "data/WordIndex.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

// The scripts are compiled into the core library; a static library must register them itself.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace NewDatabase {

// Blank lines and "--" comment lines are skipped only between statements; inside a statement they
// stay as written.
QStringList splitScript(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*(\\S*)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (current.isEmpty() && (line.isEmpty() || line.startsWith(QLatin1String("--"))))
            continue;
        QString candidate = line;
        if (candidate.endsWith(terminator))
            candidate.chop(terminator.size());
        if (current.isEmpty()) {
            // "SET TERM ^ ;" ends with the old terminator; the new one is its first word.
            const auto m = setTerm.match(line);
            // A SET TERM line is never sent as a statement: "SET TERM ^ ;" makes "^" the
            // terminator, and "SET TERM ^;" captures "^;", which is chopped to "^" below.
            if (m.hasMatch()) {
                terminator = m.captured(1);
                if (terminator.endsWith(QLatin1Char(';')) && terminator.size() > 1)
                    terminator.chop(1);
                continue;
            }
        }
        // The statement keeps the raw text up to the last terminator, so indentation inside a
        // procedure body survives.
        if (line.endsWith(terminator)) {
            current += raw.left(raw.lastIndexOf(terminator));
            const QString statement = current.trimmed();
            if (!statement.isEmpty())
                statements << statement;
            current.clear();
        } else {
            current += raw + QLatin1Char('\n');
        }
    }
    // Trailing text with no terminator still becomes the last statement.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QStringList scriptStatements(const QString& name)
{
    initSchemaResources();
    QFile file(QStringLiteral(":/schema/") + name);
    // A script missing from the resources throws DbError rather than creating an empty schema.
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(
            QStringLiteral("The schema script %1 is missing from the program.").arg(name));
    return splitScript(QString::fromUtf8(file.readAll()));
}

void runScript(Database& db, const QString& name)
{
    const QStringList statements = scriptStatements(name);
    for (const QString& statement : statements)
        db.exec(statement);
}

namespace {

// Letter bodies are RTF files beside the seed script; the seed rows carry their titles.
void loadLetterBodies(Database& db)
{
    QSqlQuery update = db.prepare(QStringLiteral("update letters set body=? where lid=?"));
    // A lid whose RTF file is absent is skipped, so its seeded row keeps whatever body seed.sql
    // gave it.
    for (int lid = 1; lid <= 4; ++lid) {
        initSchemaResources();
        QFile file(QStringLiteral(":/schema/letters/%1.rtf").arg(lid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        update.bindValue(0, file.readAll());
        update.bindValue(1, lid);
        db.execPrepared(update);
    }
}

} // namespace

bool create(const QString& path, QString* error)
{
    // Built with forced writes off for speed, then switched on before anyone uses the file.
    if (!Database::createFile(path, false, error))
        return false;
    bool ok = false;
    {
        Database db(QStringLiteral("keystead-create"));
        if (db.Connect(path, error)) {
            // Any DbError from the steps below ends up in *error, with the failing SQL appended
            // when there is one.
            try {
                runScript(db, QStringLiteral("tables.sql"));
                {
                    // The seed rows and their letter bodies commit together or not at all.
                    Transaction t(db);
                    runScript(db, QStringLiteral("seed.sql"));
                    loadLetterBodies(db);
                    t.commit();
                }
                runScript(db, QStringLiteral("indexes.sql"));
                for (const QStringList& batch : Desks::missingStatements(db))
                    for (const QString& statement : batch)
                        db.exec(statement);
                for (const QStringList& batch : DailySums::missingStatements(db))
                    for (const QString& statement : batch)
                        db.exec(statement);
                // Each word index batch commits on its own transaction.
                for (const QStringList& batch : WordIndex::missingStatements(db)) {
                    Transaction t(db);
                    for (const QString& statement : batch)
                        db.exec(statement);
                    t.commit();
                }
                ok = true;
            } catch (const DbError& e) {
                if (error)
                    *error = e.message() +
                             (e.sql().isEmpty() ? QString() : QStringLiteral("\nin: ") + e.sql());
            }
            // The connection is closed here and db is destroyed at the end of the block, before
            // setForcedWrites works on the file by its path.
            db.Disconnect();
        }
    }
    if (ok)
        ok = Database::setForcedWrites(path, true, error);
    // A server keeps its files as it sees fit.
    if (Database::isRemote(path))
        return ok;
    // Only the owner may read or write the local file.
    if (ok)
        ok = QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A local file where any step failed is deleted, so no half-built database is left behind.
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace NewDatabase
