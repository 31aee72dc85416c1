/*
 * Runs the create, upgrade and desks admin commands, and holds the shared helpers that other
 * commands use to reach a database. adminPath puts the process-wide server name from adminServer
 * in front of local paths. openForAdmin builds on adminPath to check the path, connect and put the
 * stop-signal handlers back in place. Each command returns 2 for wrong arguments, 1 when the
 * database work fails and 0 otherwise.
 */
#include "admin/Commands.h"

#include "data/Database.h"
#include "data/Desks.h"
#include "data/NewDatabase.h"
#include "data/SchemaUpgrade.h"
#include "shell/StopSignals.h"

#include <QFileInfo>

QString& adminServer()
{
    // This is a function-local static, so one name is shared by every command in the process;
    // while it is empty, paths are used exactly as given.
    static QString server;
    return server;
}

QString adminPath(const QString& path)
{
    // Example: with the server set to "db1", "/data/k.db" becomes "db1:/data/k.db", while a path
    // Database::isRemote already accepts is left alone so no second prefix is added.
    if (adminServer().isEmpty() || Database::isRemote(path))
        return path;
    return adminServer() + QLatin1Char(':') + path;
}

bool openForAdmin(Database& db, const QString& given, QTextStream& err)
{
    const QString path = adminPath(given);
    // Only local files can be checked for existence here; remote paths go straight to Connect,
    // which reports its own error.
    if (!Database::isRemote(path) && !QFileInfo::exists(path)) {
        err << "keystead-admin: " << path << " does not exist.\n";
        return false;
    }
    QString error;
    // Connect must come before StopSignals::install below, because the signal handlers installed
    // last are the ones that run.
    if (!db.Connect(path, &error)) {
        err << "keystead-admin: cannot open " << path << " as a database:\n" << error << '\n';
        return false;
    }
    // The database client has just put its own SIGTERM and SIGINT handlers in place.
    StopSignals::install();
    return true;
}

int cmdCreate(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1) {
        err << "Usage: keystead-admin create PATH\n";
        return 2;
    }
    const QString path = adminPath(args.first());
    QString error;
    if (!NewDatabase::create(path, &error)) {
        err << "keystead-admin: cannot create " << path << ":\n" << error << '\n';
        return 1;
    }
    out << "Created " << path << '\n';
    return 0;
}

int cmdUpgrade(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1) {
        err << "Usage: keystead-admin upgrade PATH\n";
        return 2;
    }
    Database db;
    if (!openForAdmin(db, args.first(), err))
        return 1;
    const UpgradeResult result = UpgradeSchema(db);
    // Steps are listed before the result is checked, so a failed upgrade still shows which steps
    // ran before it stopped.
    for (const QString& step : result.stepsRun)
        out << "ran step " << step << '\n';
    if (!result.ok) {
        err << "keystead-admin: the upgrade stopped.\n" << result.error << '\n';
        return 1;
    }
    // An empty step list together with a good result means no step was needed.
    if (result.stepsRun.isEmpty())
        out << "The database is up to date; nothing was changed.\n";
    return 0;
}

int cmdDesks(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1) {
        err << "Usage: keystead-admin desks PATH\n";
        return 2;
    }
    Database db;
    if (!openForAdmin(db, args.first(), err))
        return 1;
    try {
        const QList<Desks::Desk> desks = Desks::others(db);
        // Each other desk gets one tab-separated line: computer, OS user (or the database user
        // when that is empty), database user, program and connection time.
        for (const Desks::Desk& d : desks)
            out << d.computer << '\t' << (d.osUser.isEmpty() ? d.user : d.osUser) << '\t' << d.user
                << '\t' << d.program << '\t'
                << d.since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\n';
        out << desks.size() << " other desk(s) connected.\n";
    } catch (const DbError& e) {
        err << "keystead-admin: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
