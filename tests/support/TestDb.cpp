/*
 * Provides test databases copied from template files. The current template is built once through
 * NewDatabase if it is missing. The earlier-release template is built by creating the current
 * tables and seed data and then running statements that undo later changes. TestDb copies either
 * one into its own temporary folder and connects to the copy under a unique connection name. Free
 * helpers write users in the earlier layout, run the admin tool, keep a database file open in
 * another process and write a truncated copy.
 */
#include "support/TestDb.h"

#include "data/NewDatabase.h"
#include "data/Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <atomic>

namespace {
// Numbers the connection names, so that TestDb objects alive at the same time never share one.
std::atomic<int> g_counter{0};
}

QString TestDb::templatePath()
{
    const QString path = QStringLiteral(KEYSTEAD_TEMPLATE_DB);
    if (!QFileInfo::exists(path)) {
        QString error;
        if (!NewDatabase::create(path, &error))
            qFatal("cannot build the template database: %s", qPrintable(error));
    }
    return path;
}

QString TestDb::earlierTemplatePath()
{
    const QString path = QStringLiteral(KEYSTEAD_EARLIER_TEMPLATE_DB);
    if (QFileInfo::exists(path))
        return path;
    // Tests run side by side: each builds its own file, and the first to finish provides it.
    const QString part = path + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    QString error;
    if (!Database::createFile(part, false, &error, "NONE"))
        qFatal("cannot create the earlier-release template: %s", qPrintable(error));
    {
        Database db(QStringLiteral("earlier-template"));
        if (!db.Connect(part, &error))
            qFatal("cannot open the earlier-release template: %s", qPrintable(error));
        try {
            NewDatabase::runScript(db, QStringLiteral("tables.sql"));
            {
                // The seed runs in a transaction committed only after the whole script returns; an
                // exception skips the commit and goes to the qFatal below.
                Transaction t(db);
                NewDatabase::runScript(db, QStringLiteral("seed.sql"));
                t.commit();
            }
            // Takes the current layout back to the earlier one: it drops newer columns and tables
            // with their generators, brings back the old PASSWORD column and a SMALLINT PORT set
            // to 25, and empties USERS.
            const char* const earlier[] = {
                "ALTER TABLE AGREEMENTS DROP DEPOSIT",
                "ALTER TABLE USERS DROP NPASSWORD",
                "ALTER TABLE USERS ADD \"PASSWORD\" VARCHAR(120)",
                "ALTER TABLE SETUP DROP SETUPORDER",
                "DROP TABLE LETTERS",
                "DROP GENERATOR GEN_LETTERS_ID",
                "DROP TABLE DEPOSITS",
                "DROP GENERATOR GEN_DEPOSITS_ID",
                "DELETE FROM USERS",
                "ALTER TABLE MISC DROP SECURITY",
                "ALTER TABLE MISC DROP PORT",
                "ALTER TABLE MISC ADD PORT SMALLINT",
                "ALTER TABLE MISC ALTER PORT POSITION 2",
                "UPDATE MISC SET PORT = 25",
                "ALTER TABLE FEES DROP PERIODFROM",
                "ALTER TABLE FEES DROP PERIODTO",
            };
            for (const char* s : earlier)
                db.exec(QLatin1String(s));
        } catch (const DbError& e) {
            qFatal("cannot build the earlier-release template: %s in %s", qPrintable(e.message()),
                   qPrintable(e.sql()));
        }
        db.Disconnect();
    }
    // Renaming fails when another process has already put its file in place; this copy is then
    // removed, and either way the path exists.
    if (!QFile::rename(part, path))
        QFile::remove(part);
    return path;
}

void TestDb::copyTemplate(const QString& path, Format format)
{
    QFile::remove(path);
    if (!QFile::copy(format == Current ? templatePath() : earlierTemplatePath(), path))
        qFatal("cannot copy the template database to %s", qPrintable(path));
    // Owner read and write, so the copy can be opened and changed whatever permissions the
    // template file has.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TestDb::TestDb(Format format)
{
    m_path = m_dir.filePath(QStringLiteral("DATA.FDB"));
    copyTemplate(m_path, format);
    m_db = std::make_unique<Database>(QStringLiteral("test%1").arg(g_counter++));
    QString error;
    if (!m_db->Connect(m_path, &error))
        qFatal("cannot open the test database: %s", qPrintable(error));
}

TestDb::~TestDb()
{
    m_db->Disconnect();
}

void TestDb::reconnect()
{
    m_db->Disconnect();
    QString error;
    if (!m_db->Connect(m_path, &error))
        qFatal("cannot reopen the test database: %s", qPrintable(error));
}

QString earlierText(const QString& text)
{
    // "ab" encodes to two bytes and gives cast(x'6162' as varchar(2) character set octets), so the
    // bytes are stored exactly, whatever the connection's character set; empty text gives the
    // empty SQL literal instead.
    const QByteArray bytes = Windows1252::encode(text);
    if (bytes.isEmpty())
        return QStringLiteral("''");
    return QStringLiteral("cast(x'%1' as varchar(%2) character set octets)")
        .arg(QString::fromLatin1(bytes.toHex()))
        .arg(bytes.size());
}

void setOldUsers(Database& db, const QList<QPair<QString, QString>>& users)
{
    db.exec(QStringLiteral("DELETE FROM USERS"));
    // WIDs run from 1 in list order, ID also fills FIRSTNAME, and a null password is stored as
    // NULL, unlike an empty one.
    int wid = 1;
    for (const auto& [id, password] : users) {
        db.exec(QStringLiteral("insert into users (WID, ID, FIRSTNAME, MODUSERS, \"PASSWORD\") "
                               "values (%1, %2, %2, 1, %3)")
                    .arg(wid++)
                    .arg(earlierText(id),
                         password.isNull() ? QStringLiteral("NULL") : earlierText(password)));
    }
}

int runAdmin(const QStringList& args, QString* out, QString* err)
{
    QProcess p;
    p.start(QStringLiteral(KEYSTEAD_ADMIN), args);
    // However long a busy machine takes; the test runner's own limit ends a command that hangs.
    if (!p.waitForFinished(-1))
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    // A crash counts as -1, like a process that never finishes, instead of giving its exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

FileHolder::FileHolder(const QString& path)
{
    m_process.start(QStringLiteral(KEYSTEAD_HOLDDB), {path});
    // It says "open" once it has the file; a failure ends it with the reason.
    while (m_process.canReadLine() || m_process.waitForReadyRead(-1)) {
        if (m_process.canReadLine()) {
            m_holding = m_process.readLine().trimmed() == "open";
            break;
        }
    }
    if (!m_holding) {
        // When the helper fails, its reason is read from stderr only after it has finished.
        m_process.waitForFinished(-1);
        m_error = QString::fromLocal8Bit(m_process.readAllStandardError());
    }
}

FileHolder::~FileHolder()
{
    m_process.closeWriteChannel();
    m_process.waitForFinished(-1);
}

void writeTruncatedTemplate(const QString& path)
{
    TestDb::copyTemplate(path);
    QFile f(path);
    // Keeps only the first half of the copy.
    if (!f.resize(f.size() / 2))
        qFatal("cannot cut %s short", qPrintable(path));
}
