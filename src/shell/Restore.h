#pragma once

#include "shell/Backup.h"

#include <QString>
#include <functional>
#include <memory>

class AppState;
class QTemporaryDir;

// How a restore reaches the connection to the database it replaces.
struct RestoreHooks
{
    // Closes every connection to the database file before the files are swapped.
    std::function<void()> release;
    // Opens the database at its place (schema upgrade included); false with the reason in
    // *error, the connection closed again. Called for the restored files and, when those
    // fail, once more for the data put back.
    std::function<bool(QString* error)> reopen;
};

// Restores a backup file into the folder of DATABASEPATH, all or nothing.
//
// check() unpacks the backup into a hidden folder inside the data folder and proves it
// before anything is touched: the manifest is there and readable, every file matches its
// checksum, and the database, made usable by the engine, passes the engine's full
// validation and opens. restore() then keeps the files it replaces aside, puts the restored
// ones in place (the database under DATABASEPATH's name) and opens them; on any failure the
// old files go back and are opened again. Files of the folder that the backup does not hold
// stay as they are. Whatever was unpacked is removed when the job ends.
class RestoreJob
{
public:
    RestoreJob(const QString& archive, const QString& databasePath);
    ~RestoreJob();
    RestoreJob(const RestoreJob&) = delete;
    RestoreJob& operator=(const RestoreJob&) = delete;

    // False with a message for the user (naming the backup file) when the backup cannot be
    // used; nothing in the data folder is changed either way. PROGRESS may cancel (false
    // with an empty message).
    bool check(QString* error, const BackupProgress& progress = {});
    // The manifest of a checked backup: when it was taken, by which version, its files.
    const BackupInfo& info() const { return m_info; }

    // Checks first unless done. True once the restored database is open through HOOKS.
    bool restore(const RestoreHooks& hooks, QString* error, const BackupProgress& progress = {});

    // Hooks for the program's state: release closes the connection; reopen connects,
    // upgrades the schema, re-reads every shared table and the SETUP values.
    static RestoreHooks hooksFor(AppState& state);

    // Test seam: called with each file's name before it is moved during the swap; may throw
    // std::runtime_error to fail the swap there.
    std::function<void(const QString& name)> beforeMove;

private:
    QString m_archive;
    QString m_databasePath;
    std::unique_ptr<QTemporaryDir> m_staging;
    BackupInfo m_info;
    bool m_checked = false;
};
