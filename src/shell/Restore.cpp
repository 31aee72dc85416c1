/*
 * Restores a backup archive over the database file and its companion files in the data folder.
 * check() unpacks the tar (plain, gzip or zstd) through Unpacker into a temporary staging folder
 * beside the database and hashes every file with SHA-256. It then compares them with the decoded
 * manifest, has the engine rebuild and validate the database, and opens it once. restore()
 * releases the connection, moves the current files into an aside folder, renames the staged ones
 * into place and reopens through the hooks, moving everything back in reverse order when a step
 * fails. hooksFor ties release and reopen to the program's connection and shared tables.
 */
#include "shell/Restore.h"

#include "data/Database.h"
#include "data/EngineServices.h"
#include "data/SchemaUpgrade.h"
#include "shell/AppState.h"
#include "shell/SharedTables.h"
#include "shell/StopSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <crypto++/sha.h>
#include <memory>
#include <stdexcept>

namespace {

// Read block size for the archive and size of the copy buffer: 1 MiB.
constexpr qint64 Chunk = 1 << 20;
// A manifest entry larger than 4 MiB is refused before any of it is read.
constexpr qint64 ManifestLimit = 4 << 20;

const QString NothingChanged = QStringLiteral("Nothing was changed.");

struct ReadFree
{
    // Lets unique_ptr free the libarchive reader on every return path of run().
    void operator()(archive* a) const { archive_read_free(a); }
};

// A file name of the data folder as the archive may carry it: no folders, nothing hidden
// of ours.
bool plainName(const QString& name)
{
    // The prefix test refuses names like the staging folders this code creates in the data folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.startsWith(QLatin1String(".keystead-"));
}

// Unpacks the archive into FILES; fills *manifest and the checksums of what it found.
class Unpacker
{
public:
    // Keeps a reference to PROGRESS, so the callback must outlive the Unpacker, as it does within
    // check().
    Unpacker(const QString& archivePath, const QString& files, const BackupProgress& progress)
        : m_path(archivePath), m_files(files), m_progress(progress)
    {
    }

    // False with *error set; *cancelled when PROGRESS said stop.
    bool run(QByteArray* manifest, QHash<QString, BackupFile>* found, QString* error,
             bool* cancelled)
    {
        // The archive's size on disk is the base for the 0 to 80 percent reported while unpacking.
        const qint64 archiveSize = QFileInfo(m_path).size();
        std::unique_ptr<archive, ReadFree> a(archive_read_new());
        archive_read_support_format_tar(a.get());
        archive_read_support_filter_zstd(a.get());
        archive_read_support_filter_gzip(a.get());
        if (archive_read_open_filename(a.get(), QFile::encodeName(m_path).constData(),
                                       size_t(Chunk)) != ARCHIVE_OK) {
            *error = damaged(a.get());
            return false;
        }
        bool haveManifest = false;
        QByteArray buffer(int(Chunk), Qt::Uninitialized);
        for (;;) {
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(a.get(), &entry);
            if (r == ARCHIVE_EOF)
                break;
            // ARCHIVE_WARN still yields a usable header, so only worse results stop the run.
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
                *error = damaged(a.get());
                return false;
            }
            const char* utf8 = archive_entry_pathname_utf8(entry);
            // Falls back to the locally encoded name when the entry holds no UTF-8 form of it.
            const QString name = utf8 ? QString::fromUtf8(utf8)
                                      : QString::fromLocal8Bit(archive_entry_pathname(entry));
            const QString prefix = QLatin1String(BackupFormat::DataPrefix);
            const bool isManifest = name == QLatin1String(BackupFormat::Manifest);
            // Data files carry DataPrefix in the archive; any other name leaves fileName empty,
            // which plainName refuses.
            const QString fileName = name.startsWith(prefix) ? name.mid(prefix.size()) : QString();
            // Refused: anything but a regular file, a name outside the data prefix, a second
            // manifest, or a data file seen twice, so one entry cannot overwrite another.
            if (archive_entry_filetype(entry) != AE_IFREG ||
                (!isManifest && !plainName(fileName)) || (isManifest && haveManifest) ||
                found->contains(fileName)) {
                *error = QStringLiteral("The file %1 is not a backup of this program: it holds "
                                        "\"%2\".")
                             .arg(m_path, name);
                return false;
            }
            if (isManifest) {
                haveManifest = true;
                if (archive_entry_size(entry) > ManifestLimit) {
                    *error =
                        QStringLiteral("The file %1 is not a backup of this program.").arg(m_path);
                    return false;
                }
                for (;;) {
                    const la_ssize_t n = archive_read_data(a.get(), buffer.data(), size_t(Chunk));
                    if (n < 0) {
                        *error = damaged(a.get());
                        return false;
                    }
                    if (n == 0)
                        break;
                    // The manifest is only collected here; it is decoded by check() after the
                    // whole archive was read.
                    manifest->append(buffer.constData(), n);
                }
                continue;
            }
            QFile out(m_files + QLatin1Char('/') + fileName);
            // NewOnly makes the open fail if the name already exists in the files folder.
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                *error = cannotUnpack(out);
                return false;
            }
            CryptoPP::SHA256 hash;
            qint64 size = 0;
            for (;;) {
                const la_ssize_t n = archive_read_data(a.get(), buffer.data(), size_t(Chunk));
                if (n < 0) {
                    *error = damaged(a.get());
                    return false;
                }
                if (n == 0)
                    break;
                // Hashing and counting the bytes as they are written gives the size and digest
                // that check() compares with the manifest.
                hash.Update(reinterpret_cast<const CryptoPP::byte*>(buffer.constData()), size_t(n));
                if (out.write(buffer.constData(), n) != n) {
                    *error = cannotUnpack(out);
                    return false;
                }
                size += n;
                const qint64 read = archive_filter_bytes(a.get(), -1);
                // archive_filter_bytes with -1 counts the archive bytes read so far; for example,
                // 5 MB read of a 10 MB archive gives 5*80/10 = 40, and the result is capped at 80.
                const int percent =
                    archiveSize > 0 ? int(std::min<qint64>(80, read * 80 / archiveSize)) : 0;
                if (m_progress && !m_progress(percent)) {
                    *cancelled = true;
                    return false;
                }
            }
            if (!out.flush()) {
                *error = cannotUnpack(out);
                return false;
            }
            QByteArray digest(CryptoPP::SHA256::DIGESTSIZE, Qt::Uninitialized);
            hash.Final(reinterpret_cast<CryptoPP::byte*>(digest.data()));
            // Stored under the plain file name; check() matches these against the manifest
            // entries.
            found->insert(fileName, {fileName, size, digest.toHex()});
        }
        if (!haveManifest) {
            *error = QStringLiteral("The file %1 is incomplete or not a backup of this program: "
                                    "it holds no list of its files.")
                         .arg(m_path);
            return false;
        }
        return true;
    }

private:
    QString damaged(archive* a) const
    {
        const char* why = archive_error_string(a);
        return QStringLiteral("The backup %1 is damaged or incomplete and cannot be read (%2).")
            .arg(m_path, why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error"));
    }

    QString cannotUnpack(const QFile& out) const
    {
        // Names the parent of the files folder, which is the staging folder itself.
        return QStringLiteral("The backup %1 cannot be unpacked into %2: %3")
            .arg(m_path, QFileInfo(m_files).absolutePath(), out.errorString());
    }

    QString m_path;
    QString m_files;
    const BackupProgress& m_progress;
};

struct Move
{
    QString from;
    QString to;
};

} // namespace

// A local path is made absolute so the data folder can be derived from it; a server path stays as
// given.
RestoreJob::RestoreJob(const QString& archive, const QString& databasePath)
    : m_archive(archive),
      m_databasePath(Database::isRemote(databasePath) ? databasePath
                                                      : QFileInfo(databasePath).absoluteFilePath())
{
}

RestoreJob::~RestoreJob() = default;

bool RestoreJob::check(QString* error, const BackupProgress& progress)
{
    // Every check starts from scratch, dropping any earlier staging folder and manifest.
    m_checked = false;
    m_staging.reset();
    m_info = BackupInfo();
    auto refuse = [&](const QString& why) {
        m_staging.reset();
        if (error)
            *error = why.isEmpty() ? QString() : why + QLatin1Char('\n') + NothingChanged;
        return false;
    };
    if (Database::isRemote(m_databasePath))
        return refuse(QStringLiteral("A database on a server is restored on the computer that "
                                     "holds it, not here: %1.")
                          .arg(m_databasePath));
    QFile archiveFile(m_archive);
    if (!archiveFile.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("The backup %1 cannot be read: %2")
                          .arg(m_archive, archiveFile.errorString()));
    // Opened only to report an unreadable file before any staging folder is made.
    archiveFile.close();
    const QFileInfo database(m_databasePath);
    const QString folder = database.absolutePath();
    if (!QFileInfo(folder).isDir())
        return refuse(QStringLiteral("The data folder %1 does not exist.").arg(folder));
    // Inside the data folder, so the swap is a rename on the same disk.
    m_staging =
        std::make_unique<QTemporaryDir>(folder + QStringLiteral("/.keystead-restore-XXXXXX"));
    if (!m_staging->isValid())
        return refuse(QStringLiteral("The backup cannot be unpacked in %1: %2")
                          .arg(folder, m_staging->errorString()));
    const QString files = m_staging->filePath(QStringLiteral("files"));
    const QString restored = m_staging->filePath(QStringLiteral("db"));
    QDir().mkpath(files);
    QDir().mkpath(restored);

    QByteArray manifest;
    QHash<QString, BackupFile> found;
    QString why;
    bool cancelled = false;
    if (!Unpacker(m_archive, files, progress).run(&manifest, &found, &why, &cancelled))
        return refuse(cancelled ? QString() : why);

    BackupInfo info;
    if (!BackupFormat::decodeManifest(manifest, &info, &why))
        return refuse(QStringLiteral("The file %1 cannot be restored: %2.").arg(m_archive, why));
    // Each manifest entry must be found with equal size and digest. Matched entries are removed,
    // so any leftover is a file the list does not name.
    for (const BackupFile& f : info.files) {
        if (!found.contains(f.name))
            return refuse(QStringLiteral("The backup %1 is incomplete: %2 is missing from it.")
                              .arg(m_archive, f.name));
        const BackupFile& got = found.value(f.name);
        if (got.size != f.size || got.sha256 != f.sha256)
            return refuse(QStringLiteral("The backup %1 is damaged: %2 does not match its "
                                         "checksum.")
                              .arg(m_archive, f.name));
        found.remove(f.name);
    }
    if (!found.isEmpty())
        return refuse(QStringLiteral("The backup %1 is damaged: it holds %2, which its list of "
                                     "files does not name.")
                          .arg(m_archive, found.begin().key()));

    // After unpacking's 80 percent, progress reports 82, 88 and 95 as the later steps finish; a
    // false answer cancels with an empty message.
    if (progress && !progress(82))
        return refuse(QString());
    // The manifest names the database's frozen copy; the engine turns it into a usable file under
    // the local database name.
    const QString frozenCopy = files + QLatin1Char('/') + info.database;
    const QString candidate = restored + QLatin1Char('/') + database.fileName();
    if (!EngineServices::restoreFrozenCopy(frozenCopy, candidate, &why))
        return refuse(QStringLiteral("The database in the backup %1 cannot be restored:\n%2")
                          .arg(m_archive, why));
    // The frozen copy is no longer needed once the candidate exists.
    QFile::remove(frozenCopy);
    QFile::setPermissions(candidate, QFile::ReadOwner | QFile::WriteOwner);
    if (progress && !progress(88))
        return refuse(QString());
    if (!EngineServices::validate(candidate, &why))
        return refuse(
            QStringLiteral("The database in the backup %1 is damaged:\n%2").arg(m_archive, why));
    {
        // A separate connection name keeps the probe apart from the program's own connection.
        Database probe(QStringLiteral("keystead-restore-check"));
        QString openError;
        bool opened = probe.Connect(candidate, &openError);
        if (opened) {
            try {
                // Opening alone is not taken as proof; a first query must also succeed.
                probe.scalar(QStringLiteral("select count(*) from rdb$relations"));
            } catch (const DbError& e) {
                opened = false;
                openError = e.message();
            }
        }
        // Disconnected on every path before the outcome is judged.
        probe.Disconnect();
        if (!opened)
            return refuse(QStringLiteral("The database in the backup %1 cannot be opened:\n%2")
                              .arg(m_archive, openError));
    }
    if (progress && !progress(95))
        return refuse(QString());
    m_info = info;
    // Only from here on may restore() skip the check.
    m_checked = true;
    return true;
}

bool RestoreJob::restore(const RestoreHooks& hooks, QString* error, const BackupProgress& progress)
{
    // An unchecked job is checked here with the same error and progress.
    if (!m_checked && !check(error, progress))
        return false;
    const QFileInfo database(m_databasePath);
    const QString folder = database.absolutePath();
    const QString target = database.fileName();
    // The database's .delta companion is moved aside with it when present.
    const QString delta = target + QStringLiteral(".delta");

    // What goes in: the database under its name here, the other files under theirs.
    QList<Move> incoming{{m_staging->filePath(QStringLiteral("db/")) + target, m_databasePath}};
    QStringList replaced{target, delta};
    for (const BackupFile& f : m_info.files) {
        // The manifest's database entry was already used for the candidate. Files named like the
        // target or its delta are skipped so they cannot overwrite it.
        if (f.name == m_info.database || f.name == target || f.name == delta)
            continue;
        incoming.append({m_staging->filePath(QStringLiteral("files/")) + f.name,
                         folder + QLatin1Char('/') + f.name});
        replaced << f.name;
    }
    const QString aside = m_staging->filePath(QStringLiteral("aside"));
    QDir().mkpath(aside);

    QList<Move> done;
    auto move = [&](const Move& m) {
        if (beforeMove)
            beforeMove(QFileInfo(m.to).fileName());
        QFile file(m.from);
        // A rename, not a copy: staging lies in the same folder, so files swap without being
        // rewritten.
        if (!file.rename(m.to))
            throw std::runtime_error(QStringLiteral("%1 cannot be moved to %2: %3")
                                         .arg(m.from, m.to, file.errorString())
                                         .toStdString());
        // Only completed moves are recorded, so putBack undoes exactly those.
        done.append(m);
    };
    // Puts every moved file back where it was; false when one could not be.
    auto putBack = [&] {
        bool ok = true;
        // Reverse order undoes the incoming moves before the aside ones; each rename is tried even
        // after one fails.
        for (auto m = done.crbegin(); m != done.crend(); ++m)
            ok = QFile::rename(m->to, m->from) && ok;
        done.clear();
        return ok;
    };

    // The connection is closed before any file is moved.
    if (hooks.release)
        hooks.release();
    QString why;
    try {
        // Existing files go aside first so that every incoming rename has a free target.
        for (const QString& name : replaced) {
            const QString here = folder + QLatin1Char('/') + name;
            if (QFileInfo::exists(here))
                move({here, aside + QLatin1Char('/') + name});
        }
        for (const Move& m : incoming)
            move(m);
        if (!hooks.reopen || hooks.reopen(&why)) {
            m_staging.reset(); // the old files go with it
            m_checked = false;
            if (progress)
                progress(100);
            return true;
        }
    } catch (const std::runtime_error& e) {
        why = QString::fromStdString(e.what());
    }

    // Reached on a failed move or a failed reopen of the restored files.
    const bool back = putBack();
    QString reopenError;
    // The same reopen is tried again on whatever data is in place after putBack.
    const bool reopened = !hooks.reopen || hooks.reopen(&reopenError);
    QString message =
        QStringLiteral("The backup %1 could not be restored:\n%2\n").arg(m_archive, why);
    if (back) {
        message += QStringLiteral("The data as it was before the restore has been put back.");
        m_staging.reset();
        m_checked = false;
    } else {
        // Never lose the old files: the folder that holds them stays.
        m_staging->setAutoRemove(false);
        message += QStringLiteral("The data as it was before could not all be put back; the "
                                  "old files are kept in %1.")
                       .arg(aside);
    }
    if (!reopened)
        message += QStringLiteral("\nThe database could not be opened again: %1").arg(reopenError);
    if (error)
        *error = message;
    return false;
}

RestoreHooks RestoreJob::hooksFor(AppState& state)
{
    RestoreHooks hooks;
    // Captures STATE by reference, so the hooks must not outlive it.
    hooks.release = [&state] { state.db.Disconnect(); };
    hooks.reopen = [&state](QString* error) {
        if (!state.db.Connect(state.databasePath(), error))
            return false;
        StopSignals::install();
        const UpgradeResult upgrade = UpgradeSchema(state.db);
        bool ok = upgrade.ok;
        if (!ok && error)
            *error = upgrade.error;
        if (ok) {
            // Tables already open are re-read in place; otherwise they are opened for the first
            // time.
            if (state.tablesOpen()) {
                try {
                    state.tables().refreshAll();
                } catch (const DbError& e) {
                    ok = false;
                    if (error)
                        *error = e.message();
                }
            } else {
                ok = state.OpenSharedTables(error);
            }
        }
        // Any failure leaves the connection closed, as RestoreHooks requires.
        if (!ok) {
            state.db.Disconnect();
            return false;
        }
        // Runs only after a full success, so the SETUP values and the listeners see the restored
        // data.
        state.loadSetup();
        emit state.cashbookChanged();
        return true;
    };
    return hooks;
}
