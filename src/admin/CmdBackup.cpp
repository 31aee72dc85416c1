/*
 * Copies a database into a .bck archive and back, through Backup and RestoreJob. Both commands
 * take two file names and an optional --force, and refuse to replace an existing file without it.
 * Each stops early and returns stoppedStatus() when StopSignals reports a stop request. Restore
 * checks the whole archive first, then replaces the file through hooks: release drops the
 * connection held on the old database, and reopen opens the restored file and upgrades its schema.
 */
#include "admin/Commands.h"

#include "data/Database.h"
#include "data/SchemaUpgrade.h"
#include "shell/Backup.h"
#include "shell/Restore.h"
#include "shell/StopSignals.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "FIRST SECOND [--force]"; false with the reason written to err.
bool twoFiles(const QStringList& args, QString* first, QString* second, bool* force,
              QTextStream& err)
{
    QStringList files;
    *force = false;
    // --force may stand anywhere. The other words are kept in order, so the first is the source
    // and the second the destination.
    for (const QString& a : args) {
        if (a == QLatin1String("--force")) {
            *force = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "keystead-admin: unknown option " << a << '\n';
            return false;
        } else {
            files << a;
        }
    }
    if (files.size() != 2) {
        err << "keystead-admin: " << (files.size() < 2 ? "a file is missing" : "too many files")
            << '\n';
        return false;
    }
    *first = files.at(0);
    *second = files.at(1);
    return true;
}

QString megabytes(qint64 bytes)
{
    // E.g. 1048576 bytes gives "1.0 MB" and 1572864 gives "1.5 MB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

bool keepGoing(int)
{
    // Passed to Backup and RestoreJob as their test for going on. Its int argument is not used,
    // and it answers false once a stop has been requested.
    return !StopSignals::requested();
}

} // namespace

int cmdBackup(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage = "Usage: keystead-admin backup PATH OUT.bck [--force]\n";
    QString path, target;
    bool force = false;
    if (!twoFiles(args, &path, &target, &force, err)) {
        err << usage;
        return 2;
    }
    // This is checked before the database is opened, so a refused overwrite never opens PATH.
    if (QFileInfo::exists(target) && !force) {
        err << "keystead-admin: " << target << " already exists; add --force to replace it.\n";
        return 1;
    }
    Database db;
    if (!openForAdmin(db, path, err))
        return 1;
    const BackupOutcome outcome = Backup(db).run(target, keepGoing);
    if (outcome.status == BackupOutcome::Cancelled) {
        err << "keystead-admin: the backup was stopped; " << target << " was not written.\n";
        return stoppedStatus();
    }
    if (!outcome.ok()) {
        err << "keystead-admin: " << outcome.error << '\n';
        return 1;
    }
    QStringList names;
    for (const BackupFile& f : outcome.files)
        names << f.name;
    out << "Backed up " << names.join(QStringLiteral(", ")) << " to " << target << " ("
        << megabytes(outcome.archiveBytes) << ")\n";
    return 0;
}

int cmdRestore(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage = "Usage: keystead-admin restore IN.bck PATH [--force]\n";
    QString archive, path;
    bool force = false;
    if (!twoFiles(args, &archive, &path, &force, err)) {
        err << usage;
        return 2;
    }
    const bool replacing = QFileInfo::exists(path);
    if (replacing && !force) {
        err << "keystead-admin: " << path
            << " already exists; add --force to replace it with the backup.\n";
        return 1;
    }
    // PATH's folder is created first, so a restore can target a folder that does not exist yet.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        err << "keystead-admin: the folder " << folder << " cannot be created.\n";
        return 1;
    }
    // A database in use by a running program must not be replaced under it: the engine lets
    // only one program open a file, so holding it open proves nobody else has it.
    Database current(QStringLiteral("keystead-admin-current"));
    // Only an existing file is held open. For a new PATH, current stays unconnected.
    if (replacing) {
        QString error;
        if (!current.Connect(path, &error)) {
            err << "keystead-admin: " << path << " cannot be replaced: it does not open as a "
                << "database, or another program has it open:\n"
                << error << '\n';
            return 1;
        }
    }

    RestoreJob job(archive, path);
    QString error;
    if (!job.check(&error, keepGoing)) {
        // A failed check after a stop request is reported as a stop, not with the check's own
        // error.
        if (StopSignals::requested()) {
            err << "keystead-admin: the restore was stopped; nothing was changed.\n";
            return stoppedStatus();
        }
        err << "keystead-admin: " << error << '\n';
        return 1;
    }
    const BackupInfo& info = job.info();
    out << "The backup was taken " << info.created.toString(Qt::ISODate) << " by Keystead "
        << info.programVersion << "; it passed every check.\n";

    RestoreHooks hooks;
    // release lets go of the old file so the restore can replace it. It captures current by
    // reference, and current lives until this function returns.
    hooks.release = [&current] { current.Disconnect(); };
    hooks.reopen = [&path](QString* error) {
        // The restored file opens under its own connection name, apart from current's, and its
        // schema is then upgraded. A failed upgrade's reason is copied into error.
        Database restored(QStringLiteral("keystead-admin-restored"));
        if (!restored.Connect(path, error))
            return false;
        const UpgradeResult upgrade = UpgradeSchema(restored);
        if (!upgrade.ok && error)
            *error = upgrade.error;
        return upgrade.ok;
    };
    if (!job.restore(hooks, &error)) {
        err << "keystead-admin: " << error << '\n';
        return 1;
    }
    out << "Restored " << archive << " into " << path << '\n';
    return 0;
}
