#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class Database;

// Progress of a long step, as a percentage from 0 to 100. Returning false asks it to stop.
using BackupProgress = std::function<bool(int percent)>;

// The layout of a backup file (".bck"): a tar archive compressed with zstd (gzip where the
// archive library lacks zstd) holding the files of the data folder under "data/" and, last,
// the manifest that lists them with their SHA-256 checksums. The database file in it is a
// copy taken while the engine kept the file frozen; restoring it needs the engine's fix-up.
namespace BackupFormat {
inline constexpr int Version = 1;
inline constexpr char Manifest[] = "keystead-backup.json";
inline constexpr char DataPrefix[] = "data/";
} // namespace BackupFormat

struct BackupFile
{
    QString name;
    qint64 size = 0;
    QByteArray sha256; // hex
};

// What a backup file's manifest says.
struct BackupInfo
{
    int format = 0;
    QString programVersion;
    QDateTime created; // with the offset from UTC of the computer that took it
    QString database;  // the database file's name, one of the files
    QList<BackupFile> files;
};

namespace BackupFormat {
QByteArray encodeManifest(const BackupInfo& info);
// False with the reason in *error when BYTES are not a manifest this program can use.
bool decodeManifest(const QByteArray& bytes, BackupInfo* info, QString* error);
} // namespace BackupFormat

struct BackupOutcome
{
    enum Status
    {
        Done,
        Cancelled,
        Failed
    };
    Status status = Failed;
    QString error; // a message for the user when Failed
    QList<BackupFile> files;
    qint64 archiveBytes = 0;
    bool ok() const { return status == Done; }
};

// Packs the data folder of an open database into one backup file, while the database stays
// open and in use. The database file is copied consistently: the engine keeps it frozen
// (ALTER DATABASE BEGIN BACKUP, changes meanwhile go to a side file) until the copy is read,
// then merges the changes back (END BACKUP). The other files of the folder are packed as they
// are, except backups, the target itself and the engine's side file.
//
// The backup is written under a temporary name beside the target and renamed at the end, so
// a cancelled or failed backup leaves no file behind and an older file at the target stays
// until the new one is complete.
class Backup
{
public:
    explicit Backup(Database& db);

    // Writes the backup of the open database's folder to TARGET. PROGRESS is called often
    // (at least once per megabyte read) and may cancel.
    BackupOutcome run(const QString& target, const BackupProgress& progress = {});

    // Ends the frozen state that a backup stopped in the middle (the program was killed)
    // left behind, merging the changes kept aside since; otherwise they would pile up beside
    // the database file for good. Nothing happens on a file that is not frozen. Throws DbError.
    static void endUnfinished(Database& db);

    // Test seam: called before each write to the target with the bytes written so far;
    // returning false fails that write with the text put in *error (a full disk).
    std::function<bool(qint64 written, QString* error)> beforeWrite;
    // Test seam: called once the database file is frozen, before it is read.
    std::function<void()> whileFrozen;

private:
    Database& m_db;
};
