/*
 * Writes a backup file of an open database's folder, and reads and writes the manifest inside it.
 * run checks the database and the target, lists the folder's other files, opens a QSaveFile and a
 * Writer, and freezes the database with BEGIN BACKUP. It streams the frozen database file into the
 * archive and thaws it at once, then adds the other files and the manifest and commits the save
 * file. Writer reports every failure or cancellation by throwing Stop; run catches it, drops the
 * buffered archive, thaws a still frozen database and joins the error texts. Bytes reach the file
 * through writeToSink, which first asks the beforeWrite seam.
 */
#include "shell/Backup.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "shell/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStorageInfo>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <crypto++/sha.h>
#include <memory>

namespace BackupFormat {

// Sizes go into JSON as doubles, exact up to 2^53 bytes; the checksums are the hex text that
// addFile produced.
QByteArray encodeManifest(const BackupInfo& info)
{
    QJsonArray files;
    for (const BackupFile& f : info.files)
        files.append(QJsonObject{{QStringLiteral("name"), f.name},
                                 {QStringLiteral("size"), double(f.size)},
                                 {QStringLiteral("sha256"), QString::fromLatin1(f.sha256)}});
    const QJsonObject manifest{
        {QStringLiteral("format"), info.format},
        {QStringLiteral("program"), QStringLiteral("Keystead")},
        {QStringLiteral("version"), info.programVersion},
        {QStringLiteral("created"), info.created.toString(Qt::ISODate)},
        {QStringLiteral("database"), info.database},
        {QStringLiteral("files"), files},
    };
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

// *info is written only when every check passes, so a refused manifest leaves it as it was.
bool decodeManifest(const QByteArray& bytes, BackupInfo* info, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (doc.isNull() || !doc.isObject())
        return refuse(QStringLiteral("its list of files cannot be read"));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("program")).toString() != QLatin1String("Keystead"))
        return refuse(QStringLiteral("it is not a backup of this program"));
    BackupInfo result;
    result.format = o.value(QStringLiteral("format")).toInt();
    // A missing format reads as 0, which is below 1 and refused here.
    if (result.format < 1 || result.format > Version)
        return refuse(QStringLiteral("it was written by a newer version of the program"));
    result.programVersion = o.value(QStringLiteral("version")).toString();
    result.created =
        QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODate);
    result.database = o.value(QStringLiteral("database")).toString();
    bool databaseListed = false;
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = v.toObject();
        BackupFile file;
        file.name = f.value(QStringLiteral("name")).toString();
        // A missing or non-numeric size becomes -1 and is refused below.
        file.size = qint64(f.value(QStringLiteral("size")).toDouble(-1));
        file.sha256 = f.value(QStringLiteral("sha256")).toString().toLatin1();
        // A SHA-256 digest in hex is 64 characters: 32 bytes, two characters each.
        if (file.name.isEmpty() || file.size < 0 || file.sha256.size() != 64)
            return refuse(QStringLiteral("its list of files cannot be read"));
        // The database named in the manifest must be one of the listed files.
        databaseListed = databaseListed || file.name == result.database;
        result.files.append(file);
    }
    // created must parse as an ISO date.
    if (!result.created.isValid() || result.database.isEmpty() || !databaseListed)
        return refuse(QStringLiteral("its list of files cannot be read"));
    *info = result;
    return true;
}

} // namespace BackupFormat

namespace {

// One mebibyte: the size of the read buffer and the unit of the free-space test.
constexpr qint64 Chunk = 1 << 20;

// Client data for libarchive's write callback: the open save file, run's beforeWrite seam, the
// bytes written so far and the text of the last failure, which Writer::fail prefers to the
// library's message.
struct Sink
{
    QSaveFile* file;
    const std::function<bool(qint64, QString*)>* beforeWrite;
    qint64 written = 0;
    QString error; // why a write failed
};

// libarchive calls this for each block it writes. Returning -1 after archive_set_error makes the
// archive call in progress fail, and Writer::fail then throws with sink->error.
la_ssize_t writeToSink(archive* a, void* client, const void* buffer, size_t length)
{
    auto* sink = static_cast<Sink*>(client);
    if (*sink->beforeWrite && !(*sink->beforeWrite)(sink->written, &sink->error)) {
        archive_set_error(a, EIO, "write failed");
        return -1;
    }
    const qint64 n = sink->file->write(static_cast<const char*>(buffer), qint64(length));
    // A short write fails as well, with the save file's error text.
    if (n != qint64(length)) {
        sink->error = sink->file->errorString();
        archive_set_error(a, EIO, "write failed");
        return -1;
    }
    sink->written += n;
    return la_ssize_t(n);
}

// A library built without zstd would hand the work to an outside "zstd" program.
bool zstdBuiltIn()
{
    archive* probe = archive_write_new();
    const bool ok = archive_write_add_filter_zstd(probe) == ARCHIVE_OK;
    archive_write_free(probe);
    return ok;
}

// Lets a unique_ptr free a writing archive with archive_write_free.
struct ArchiveFree
{
    void operator()(archive* a) const { archive_write_free(a); }
};

// Thrown inside run() to end it; carries the outcome.
struct Stop
{
    BackupOutcome::Status status;
    QString error;
};

// Wraps one libarchive writer over the Sink for a single run: open, addFile for each file,
// addManifest, close, or abandon after a Stop. It counts the bytes read in m_done and turns them
// into progress percentages of m_total.
class Writer
{
public:
    Writer(const QString& target, QSaveFile& out, Sink& sink, const BackupProgress& progress,
           qint64 total)
        : m_target(target), m_out(out), m_sink(sink), m_progress(progress), m_total(total)
    {
    }

    void open()
    {
        m_archive.reset(archive_write_new());
        archive* a = m_archive.get();
        archive_write_set_format_pax_restricted(a);
        // zstd at its fastest level; gzip, also at its fastest, where the library lacks zstd.
        if (zstdBuiltIn()) {
            archive_write_add_filter_zstd(a);
            archive_write_set_filter_option(a, "zstd", "compression-level", "1");
        } else {
            archive_write_add_filter_gzip(a);
            archive_write_set_filter_option(a, "gzip", "compression-level", "1");
        }
        // 64 KiB blocks; a last-block size of 1 leaves the final block unpadded.
        archive_write_set_bytes_per_block(a, 64 * 1024);
        archive_write_set_bytes_in_last_block(a, 1);
        // No open or close callbacks: the save file is already open, and run commits it itself.
        if (archive_write_open2(a, &m_sink, nullptr, writeToSink, nullptr, nullptr) != ARCHIVE_OK)
            fail();
    }

    // Adds the file at PATH as "data/NAME", exactly SIZE bytes of it.
    BackupFile addFile(const QString& name, const QString& path, qint64 size)
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw Stop{
                BackupOutcome::Failed,
                QStringLiteral("The file %1 cannot be read: %2").arg(path, in.errorString())};
        // The header promises SIZE, the size measured before reading; the loop reads exactly that
        // many bytes, so a file that grew is cut to its first SIZE bytes.
        header(QLatin1String(BackupFormat::DataPrefix) + name, size,
               QFileInfo(path).lastModified().toSecsSinceEpoch());
        CryptoPP::SHA256 hash;
        QByteArray buffer(int(Chunk), Qt::Uninitialized);
        qint64 left = size;
        while (left > 0) {
            // Reads at most one Chunk at a time; a 2.5 MiB file is read as 1, 1 and 0.5 MiB, each
            // piece hashed, written and counted in progress.
            const qint64 n = in.read(buffer.data(), std::min(left, Chunk));
            // Zero means the file ended before SIZE bytes; a negative count means a read error.
            if (n <= 0)
                throw Stop{BackupOutcome::Failed,
                           n < 0 ? QStringLiteral("The file %1 cannot be read: %2")
                                       .arg(path, in.errorString())
                                 : QStringLiteral("The file %1 became shorter while it was "
                                                  "being backed up.")
                                       .arg(path)};
            hash.Update(reinterpret_cast<const CryptoPP::byte*>(buffer.constData()), size_t(n));
            data(buffer.constData(), n);
            left -= n;
            advance(n);
        }
        return {name, size, digestHex(hash)};
    }

    void addManifest(const QByteArray& bytes)
    {
        // Added after every data file, so the manifest is the archive's last entry; its time is
        // now.
        header(QLatin1String(BackupFormat::Manifest), bytes.size(),
               Clock::now().toSecsSinceEpoch());
        data(bytes.constData(), bytes.size());
    }

    void close()
    {
        // Closing flushes the compressor and the last block through writeToSink, so write errors
        // can surface here as well.
        if (archive_write_close(m_archive.get()) != ARCHIVE_OK)
            fail();
    }

    // Drops what is buffered without writing it.
    void abandon()
    {
        if (m_archive)
            archive_write_fail(m_archive.get());
    }

    void advance(qint64 bytes)
    {
        m_done += bytes;
        // Capped at 99 so only run's final call reports 100; 3 MiB done of 4 MiB gives 75, and a
        // zero total gives 0.
        const int percent = m_total > 0 ? int(std::min<qint64>(99, m_done * 100 / m_total)) : 0;
        // A progress callback that returns false cancels by throwing Stop.
        if (m_progress && !m_progress(percent))
            throw Stop{BackupOutcome::Cancelled, QString()};
    }

    [[noreturn]] void fail()
    {
        // A failure from the sink carries its own text, which takes precedence over libarchive's
        // message.
        if (!m_sink.error.isEmpty())
            throw Stop{BackupOutcome::Failed, writeFailed()};
        throw Stop{
            BackupOutcome::Failed,
            QStringLiteral("The backup %1 could not be written: %2")
                .arg(m_target, QString::fromLocal8Bit(archive_error_string(m_archive.get())))};
    }

    QString writeFailed() const
    {
        const QStorageInfo volume(QFileInfo(m_target).absolutePath());
        // Under four chunks (4 MiB) free on the target's volume, the failure is reported as a full
        // disk.
        if (volume.isValid() && volume.bytesAvailable() < 4 * Chunk)
            return QStringLiteral("The backup %1 could not be written: the disk is full (%2). "
                                  "Free some space or choose another place.")
                .arg(m_target, m_sink.error);
        return QStringLiteral("The backup %1 could not be written: %2").arg(m_target, m_sink.error);
    }

private:
    static QByteArray digestHex(CryptoPP::SHA256& hash)
    {
        // DIGESTSIZE is 32, so the hex text is 64 characters, the length decodeManifest demands.
        QByteArray digest(CryptoPP::SHA256::DIGESTSIZE, Qt::Uninitialized);
        hash.Final(reinterpret_cast<CryptoPP::byte*>(digest.data()));
        return digest.toHex();
    }

    void header(const QString& name, qint64 size, qint64 mtime)
    {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        const QByteArray utf8 = name.toUtf8();
        archive_entry_set_pathname_utf8(entry.get(), utf8.constData());
        archive_entry_set_size(entry.get(), size);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // Each entry is a regular file that only its owner may read and write.
        archive_entry_set_perm(entry.get(), 0600);
        archive_entry_set_mtime(entry.get(), time_t(mtime), 0);
        if (archive_write_header(m_archive.get(), entry.get()) != ARCHIVE_OK)
            fail();
    }

    void data(const char* bytes, qint64 length)
    {
        // Any count other than the full length, a negative error included, fails.
        if (archive_write_data(m_archive.get(), bytes, size_t(length)) != length)
            fail();
    }

    QString m_target;
    QSaveFile& m_out;
    Sink& m_sink;
    const BackupProgress& m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    std::unique_ptr<archive, ArchiveFree> m_archive;
};

// QSaveFile writes to "NAME.XXXXXX" beside the target.
bool isTargetOrItsTemporary(const QString& name, const QString& target)
{
    // The temporary name is the target's plus a dot and six characters, seven longer in all:
    // "a.bck" matches "a.bck.Ab12Cd".
    return name == target ||
           (name.size() == target.size() + 7 && name.startsWith(target + QLatin1Char('.')));
}

bool isRemote(const QString& path)
{
    // run refuses any path with a colon as one held on another computer.
    return path.contains(QLatin1Char(':'));
}

} // namespace

Backup::Backup(Database& db) : m_db(db) {}

void Backup::endUnfinished(Database& db)
{
    // A nonzero backup state means a BEGIN BACKUP was never ended; END BACKUP merges the changes
    // kept aside.
    if (db.scalar(QStringLiteral("select mon$backup_state from mon$database")).toInt() != 0)
        db.exec(QStringLiteral("ALTER DATABASE END BACKUP"));
}

BackupOutcome Backup::run(const QString& target, const BackupProgress& progress)
{
    BackupOutcome outcome;
    // Used for the early refusals, before anything is frozen or opened.
    auto failed = [&outcome](const QString& message) {
        outcome.status = BackupOutcome::Failed;
        outcome.error = message;
        return outcome;
    };
    if (!m_db.isOpen())
        return failed(QStringLiteral("No database is open to back up."));
    if (isRemote(m_db.path()))
        return failed(QStringLiteral("Only a database file on this computer can be backed up "
                                     "here; back up %1 on the computer that holds it.")
                          .arg(m_db.path()));
    // The freeze and its end are statements of their own, never part of open changes.
    if (m_db.inTransaction())
        return failed(QStringLiteral("A backup cannot start while changes are being made; "
                                     "finish them first."));

    const QFileInfo database(m_db.path());
    const QString folder = database.absolutePath();
    const QFileInfo targetInfo(target);
    const QString targetPath = targetInfo.absoluteFilePath();
    const bool targetInFolder = targetInfo.absolutePath() == folder;
    if (targetPath == database.absoluteFilePath())
        return failed(QStringLiteral("The backup cannot be written over the database %1 "
                                     "itself; choose another file.")
                          .arg(target));

    // The other files of the folder. Backups are left out (each would hold every earlier
    // one), and so are the engine's side file, this backup's own temporary file and the
    // folders of an unfinished restore.
    QList<QFileInfo> others;
    // The engine's side file is named after the database file with ".delta" added.
    const QString delta = database.fileName() + QStringLiteral(".delta");
    for (const QFileInfo& f : QDir(folder).entryInfoList(
             QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = f.fileName();
        if (name == database.fileName() || name == delta ||
            name.endsWith(QLatin1String(".bck"), Qt::CaseInsensitive) ||
            name.startsWith(QLatin1String(".keystead-")) ||
            (targetInFolder && isTargetOrItsTemporary(name, targetInfo.fileName())))
            continue;
        others.append(f);
    }

    QSaveFile out(targetPath);
    // Without the fallback, a folder where no temporary file can be made fails the open instead of
    // writing over the target in place.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("The backup cannot be written to %1: %2")
                          .arg(target, out.errorString()));

    // The sink points at the beforeWrite member, so a seam set after construction still applies.
    Sink sink{&out, &beforeWrite, 0, QString()};
    qint64 total = 0;
    bool frozen = false;
    // Ends the freeze at most once: frozen is cleared first, so a later call does nothing. Returns
    // the error text, or an empty one.
    auto thaw = [&] {
        if (!frozen)
            return QString();
        frozen = false;
        try {
            m_db.exec(QStringLiteral("ALTER DATABASE END BACKUP"));
        } catch (const DbError& e) {
            return QStringLiteral("The database could not be taken out of its backup state: %1")
                .arg(e.message());
        }
        return QString();
    };

    std::unique_ptr<Writer> writer;
    try {
        // Progress 0 is offered before the freeze, so cancelling here leaves the database
        // untouched.
        if (progress && !progress(0))
            throw Stop{BackupOutcome::Cancelled, QString()};
        // A freeze left by a killed run is ended first, so BEGIN BACKUP starts from the normal
        // state.
        endUnfinished(m_db);
        m_db.exec(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        frozen = true;
        if (whileFrozen)
            whileFrozen();

        // Frozen, the database file keeps its size until it is thawed.
        const qint64 databaseSize = QFileInfo(database.absoluteFilePath()).size();
        // The total is taken once, before reading; the 99 cap in advance keeps percentages below
        // 100 even if files change size meanwhile.
        total = databaseSize;
        for (const QFileInfo& f : others)
            total += f.size();
        writer = std::make_unique<Writer>(target, out, sink, progress, total);
        writer->open();

        BackupInfo info;
        info.format = BackupFormat::Version;
        info.programVersion = programVersion();
        const QDateTime now = Clock::now();
        // Converting to its own offset keeps the offset in the ISO text, such as +02:00, rather
        // than a bare local time.
        info.created = now.toOffsetFromUtc(now.offsetFromUtc());
        info.database = database.fileName();
        info.files.append(
            writer->addFile(database.fileName(), database.absoluteFilePath(), databaseSize));
        // Thawed as soon as the database copy is read, so the changes kept aside stop growing
        // while the other files are packed.
        const QString thawError = thaw();
        if (!thawError.isEmpty())
            throw Stop{BackupOutcome::Failed, thawError};
        for (const QFileInfo& f : others)
            info.files.append(writer->addFile(f.fileName(), f.absoluteFilePath(), f.size()));
        writer->addManifest(BackupFormat::encodeManifest(info));
        writer->close();
        // commit renames the temporary file over the target; until then any older file at the
        // target is untouched.
        if (!out.commit()) {
            sink.error = out.errorString();
            throw Stop{BackupOutcome::Failed, writer->writeFailed()};
        }
        outcome.files = info.files;
    } catch (const Stop& stop) {
        // The archive is abandoned before the save file is destroyed, so nothing buffered is
        // flushed into it.
        if (writer)
            writer->abandon();
        const QString thawError = thaw();
        outcome.status = stop.status;
        // Both texts are joined with a newline when both exist; a failed thaw turns even a
        // cancellation into Failed.
        outcome.error = thawError.isEmpty()    ? stop.error
                        : stop.error.isEmpty() ? thawError
                                               : stop.error + QLatin1Char('\n') + thawError;
        if (!thawError.isEmpty())
            outcome.status = BackupOutcome::Failed;
        return outcome; // the temporary file goes with `out`
    } catch (const DbError& e) {
        if (writer)
            writer->abandon();
        const QString thawError = thaw();
        return failed(
            QStringLiteral("The backup stopped on a database error: %1%2")
                .arg(e.message(), thawError.isEmpty() ? QString() : QLatin1Char('\n') + thawError));
    }
    outcome.status = BackupOutcome::Done;
    // The size of the committed, compressed file.
    outcome.archiveBytes = QFileInfo(targetPath).size();
    if (progress)
        progress(100);
    return outcome;
}
