#include "data/Database.h"

#include "data/Windows1252.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <algorithm>
#include <cstdlib>
#include <ibase.h>
#include <memory>
#include <string>
#include <utility>

namespace {

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

void addDpbString(std::string& dpb, char item, const QByteArray& value)
{
    dpb += item;
    dpb += char(value.size());
    dpb.append(value.constData(), size_t(value.size()));
}

void addDpbInt(std::string& dpb, char item, int value)
{
    dpb += item;
    dpb += char(4);
    for (int i = 0; i < 4; ++i)
        dpb += char((value >> (8 * i)) & 0xff);
}

QString statusText(const ISC_STATUS* status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS* vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromLocal8Bit(buffer);
    }
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

bool failed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}

// Which parameters of a prepared statement are text blobs. The driver binds a blob as bytes;
// for a text blob the engine takes them as UTF-8 and converts them like any other text.
QList<bool> textBlobParameters(const QSqlQuery& query, qsizetype count)
{
    QList<bool> textBlob(count, false);
    const QSqlResult* result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<isc_stmt_handle>())
        return textBlob;
    isc_stmt_handle statement = *static_cast<const isc_stmt_handle*>(handle.constData());
    const short n = short(std::max<qsizetype>(count, 1));
    std::unique_ptr<XSQLDA, decltype(&std::free)> da(
        static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n))), &std::free);
    if (!da)
        return textBlob;
    da->version = SQLDA_VERSION1;
    da->sqln = n;
    ISC_STATUS_ARRAY status = {};
    isc_dsql_describe_bind(status, &statement, SQL_DIALECT_V6, da.get());
    if (failed(status))
        return textBlob;
    for (qsizetype i = 0; i < count && i < da->sqld && i < da->sqln; ++i) {
        const XSQLVAR& v = da->sqlvar[i];
        textBlob[i] = (v.sqltype & ~1) == SQL_BLOB && v.sqlsubtype == 1;
    }
    return textBlob;
}

struct ServerLogin
{
    QString user = QLatin1String(Database::User);
    QString password = QLatin1String(Database::Password);
};

ServerLogin& serverLogin()
{
    static ServerLogin login;
    return login;
}

QString userFor(const QString& path)
{
    return Database::isRemote(path) ? serverLogin().user : QLatin1String(Database::User);
}

QString passwordFor(const QString& path)
{
    return Database::isRemote(path) ? serverLogin().password : QLatin1String(Database::Password);
}

std::string baseDpb(const QString& path)
{
    std::string dpb;
    dpb += char(isc_dpb_version1);
    addDpbString(dpb, isc_dpb_user_name, userFor(path).toUtf8());
    addDpbString(dpb, isc_dpb_password, passwordFor(path).toUtf8());
    return dpb;
}

// Whether a status vector holds CODE among its error codes.
bool hasCode(const ISC_STATUS* status, ISC_STATUS code)
{
    for (int i = 0; i < ISC_STATUS_LENGTH && status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        if (kind == isc_arg_gds && status[i + 1] == code)
            return true;
        // A counted string takes its length and its address; every other argument one word.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// Whether the engine refuses PATH because another engine instance (another program) holds
// the file. The driver passes on only the words of the error, so the attachment is tried once
// more here for its code.
bool openedElsewhere(const QString& path)
{
    const std::string dpb = baseDpb(path);
    const QByteArray file = QFile::encodeName(path);
    ISC_STATUS_ARRAY status = {};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, file.constData(), &handle, short(dpb.size()), dpb.data());
    if (!failed(status)) {
        isc_detach_database(status, &handle);
        return false;
    }
    return hasCode(status, isc_already_opened);
}

// Why a server refused PATH, in words the user can act on; empty when the engine's own text
// says it better. The driver passes on only the words, so the attachment is tried once more
// for the codes.
QString serverRefusal(const QString& path)
{
    const std::string dpb = baseDpb(path);
    const QByteArray target = path.toUtf8();
    ISC_STATUS_ARRAY status = {};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, target.constData(), &handle, short(dpb.size()), dpb.data());
    if (!failed(status)) {
        isc_detach_database(status, &handle);
        return QString();
    }
    const QString server = Database::serverOf(path);
    if (hasCode(status, isc_network_error) || hasCode(status, isc_net_connect_err) ||
        hasCode(status, isc_net_lookup_err))
        return Database::ServerDown.arg(server);
    if (hasCode(status, isc_login))
        return Database::BadLogin.arg(server, serverLogin().user);
    if (hasCode(status, isc_io_error) || hasCode(status, isc_bad_db_format))
        return Database::NoDatabase.arg(server, path.mid(server.size() + 1));
    return QString();
}

quint32 le32(const QByteArray& bytes, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// Whether the file holds every page the database has allocated. The engine works out the
// page count it reports from the file's length, so a file cut short (a full disk, a copy
// interrupted) looks whole to it until a query reaches a missing page. The file is read
// before the engine opens (and so writes) it. Its header page gives the page size (bytes 16
// and 17) and the on-disk format (18 and 19; 12 for this engine, with the high bit set). The
// page inventory pages say how far allocation went: the first is page 1, the next ones the
// last page of each range they describe; each holds its page type (2) at byte 0, its own
// number at 12, and from 24 how many pages of its range are in use. A description of the
// damage, or an empty text (also for a file in a format this check does not know).
QString missingPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray header = f.read(20);
    if (header.size() < 20 || quint8(header.at(0)) != 1)
        return QString();
    const int pageSize = quint8(header.at(16)) | (quint8(header.at(17)) << 8);
    const int format = (quint8(header.at(18)) | (quint8(header.at(19)) << 8)) & 0x7fff;
    if (format != 12 || pageSize < 1024 || pageSize > 65536 || (pageSize & (pageSize - 1)))
        return QString();
    const qint64 filePages = f.size() / pageSize;
    // 28 bytes of header before the bits, one bit per page.
    const qint64 perInventory = qint64(pageSize - 28) * 8;
    qint64 allocated = 0;
    for (qint64 range = 0;; ++range) {
        const qint64 page = range == 0 ? 1 : range * perInventory - 1;
        if (page >= filePages) {
            // The previous range is full; the next one begins beyond the end of the file.
            allocated = std::max(allocated, page + 1);
            break;
        }
        if (!f.seek(page * pageSize))
            return QString();
        const QByteArray head = f.read(28);
        if (head.size() < 28 || quint8(head.at(0)) != 2 || le32(head, 12) != quint32(page))
            return QStringLiteral("page %1 should list which pages are in use, and does not")
                .arg(page);
        const qint64 used = le32(head, 24);
        allocated = range * perInventory + used;
        if (used < perInventory)
            break;
    }
    if (allocated > filePages)
        return QStringLiteral("the file ends after page %1 of the %2 the database uses, so it "
                              "was cut short")
            .arg(filePages)
            .arg(allocated);
    return QString();
}

} // namespace

const QString Database::InUse =
    QStringLiteral("The database is in use by another Keystead program on this computer.");
const QString Database::ServerDown =
    QStringLiteral("The database server %1 does not answer. Check that the server is running "
                   "and that its name and port are right.");
const QString Database::BadLogin =
    QStringLiteral("The database server %1 refused the user name \"%2\" or its password.");
const QString Database::NoDatabase =
    QStringLiteral("The database server %1 has no database \"%2\". Check the path or alias.");
const QString Database::Damaged =
    QStringLiteral("The database file is damaged: %1. Nothing was changed in it. Restore %2 "
                   "from your latest backup, then start again.");

bool nextRow(QSqlQuery& query)
{
    if (query.next())
        return true;
    const QSqlError e = query.lastError();
    if (e.isValid())
        throw DbError(errorText(e), query.lastQuery());
    return false;
}

void Database::setServerLogin(const QString& user, const QString& password)
{
    serverLogin() = {user, password};
}

QString Database::serverUser()
{
    return serverLogin().user;
}

bool Database::isRemote(const QString& path)
{
    return path.contains(QLatin1Char(':'));
}

QString Database::serverOf(const QString& path)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : path.left(colon);
}

bool Database::isConflict(const DbError& error)
{
    const QString& m = error.message();
    return m.contains(QLatin1String("update conflicts with concurrent update")) ||
           m.contains(QLatin1String("deadlock")) || m.contains(QLatin1String("lock conflict"));
}

Database::Database(const QString& connectionName) : m_name(connectionName) {}

Database::~Database()
{
    Disconnect();
}

bool Database::Connect(const QString& path, QString* error)
{
    Disconnect();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    db.setDatabaseName(path);
    db.setUserName(userFor(path));
    db.setPassword(passwordFor(path));
    // The driver reads and writes texts as UTF-8, so the connection must speak it (Qt 6.4
    // always does; the option keeps it so with drivers that honour it).
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    m_path = path;
    const bool local = !isRemote(path);
    // A local path that does not exist would otherwise be reported as a bare I/O error.
    if (local && !QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("The database file %1 does not exist.").arg(path);
        return false;
    }
    // A damaged file is refused before the engine opens (and writes) it; a server checks its
    // own.
    if (local) {
        if (const QString damage = missingPages(path); !damage.isEmpty()) {
            if (error)
                *error = Damaged.arg(damage, path);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            return false;
        }
    }
    if (!db.open()) {
        if (error) {
            *error = errorText(db.lastError());
            if (local && openedElsewhere(path))
                *error = InUse;
            else if (!local)
                if (const QString refusal = serverRefusal(path); !refusal.isEmpty())
                    *error = refusal;
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return true;
}

void Database::Disconnect()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
    QSqlDatabase::removeDatabase(m_name);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

void Database::check(QSqlQuery& q, bool ok, const QString& sql)
{
    if (!ok)
        throw DbError(errorText(q.lastError()), sql);
}

QString Database::unstorable(QStringView text)
{
    const char32_t c = Windows1252::firstUnencodable(text);
    if (c == 0)
        return QString();
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    const QString shown = QString::fromUcs4(&c, 1);
    const bool visible = QChar::isPrint(c) && !QChar::isSpace(c);
    return QStringLiteral("The character %1 cannot be stored: the database keeps Western "
                          "European text (Windows-1252) only. Please replace or remove it.")
        .arg(visible ? QStringLiteral("\"%1\" (%2)").arg(shown, code) : code);
}

QByteArray Database::memoBytes(const QString& text)
{
    const QString message = unstorable(text);
    if (!message.isEmpty())
        throw DbError(message);
    return Windows1252::encode(text);
}

QString Database::memoText(const QVariant& bytes)
{
    if (bytes.isNull())
        return QString();
    if (bytes.metaType().id() != QMetaType::QByteArray)
        return bytes.toString();
    return Windows1252::decode(bytes.toByteArray());
}

void Database::refuseUnstorable(const QString& sql)
{
    const QString message = unstorable(sql);
    if (!message.isEmpty())
        throw DbError(message, sql);
}

void Database::refuseUnstorableValues(const QSqlQuery& query)
{
    const QVariantList values = query.boundValues();
    QList<bool> textBlob;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        QString message;
        if (v.metaType().id() == QMetaType::QString) {
            message = unstorable(v.toString());
        } else if (v.metaType().id() == QMetaType::QByteArray && !v.isNull()) {
            if (textBlob.isEmpty())
                textBlob = textBlobParameters(query, values.size());
            if (textBlob.at(i))
                message = unstorable(QString::fromUtf8(v.toByteArray()));
        }
        if (!message.isEmpty())
            throw DbError(message, query.lastQuery());
    }
}

void Database::exec(const QString& sql)
{
    refuseUnstorable(sql);
    if (beforeExec)
        beforeExec(sql);
    QSqlQuery q(handle());
    check(q, q.exec(sql), sql);
}

QSqlQuery Database::select(const QString& sql)
{
    refuseUnstorable(sql);
    if (beforeExec)
        beforeExec(sql);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    check(q, q.exec(sql), sql);
    return q;
}

QVariant Database::scalar(const QString& sql)
{
    QSqlQuery q = select(sql);
    return nextRow(q) ? q.value(0) : QVariant();
}

QSqlQuery Database::prepare(const QString& sql)
{
    refuseUnstorable(sql);
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    check(q, q.prepare(sql), sql);
    return q;
}

void Database::execPrepared(QSqlQuery& query)
{
    refuseUnstorableValues(query);
    if (beforeExec)
        beforeExec(query.lastQuery());
    check(query, query.exec(), query.lastQuery());
}

int Database::NextKey(const QString& generator)
{
    const QString sql =
        QStringLiteral("SELECT Gen_ID(%1,1) as id FROM RDB$DATABASE").arg(generator);
    QSqlQuery q = select(sql);
    if (!nextRow(q))
        throw DbError(QStringLiteral("The key generator %1 returned no row.").arg(generator), sql);
    return q.value(0).toInt();
}

void Database::begin()
{
    if (m_inTransaction)
        throw DbError(QStringLiteral("A transaction is already open."));
    QSqlDatabase db = handle();
    if (!db.transaction())
        throw DbError(errorText(db.lastError()));
    m_inTransaction = true;
}

void Database::commit()
{
    QSqlDatabase db = handle();
    if (!m_inTransaction)
        return;
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        m_inTransaction = false;
        throw DbError(text);
    }
    m_inTransaction = false;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    handle().rollback();
    m_inTransaction = false;
}

bool Database::createFile(const QString& path, bool forcedWrites, QString* error,
                          const char* charset)
{
    if (!isRemote(path) && QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 already exists; it is left as it is.").arg(path);
        return false;
    }
    std::string dpb = baseDpb(path);
    addDpbInt(dpb, isc_dpb_page_size, 8192);
    addDpbInt(dpb, isc_dpb_sql_dialect, 3);
    addDpbInt(dpb, isc_dpb_force_write, forcedWrites ? 1 : 0);
    addDpbString(dpb, isc_dpb_set_db_charset, QByteArray(charset));
    const QByteArray file = QFile::encodeName(path);
    ISC_STATUS_ARRAY status = {};
    isc_db_handle handle = 0;
    isc_create_database(status, 0, file.constData(), &handle, short(dpb.size()), dpb.data(), 0);
    if (failed(status)) {
        if (error)
            *error = statusText(status);
        return false;
    }
    isc_detach_database(status, &handle);
    return true;
}

bool Database::setForcedWrites(const QString& path, bool on, QString* error)
{
    std::string dpb = baseDpb(path);
    addDpbInt(dpb, isc_dpb_force_write, on ? 1 : 0);
    const QByteArray file = QFile::encodeName(path);
    ISC_STATUS_ARRAY status = {};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, file.constData(), &handle, short(dpb.size()), dpb.data());
    if (failed(status)) {
        if (error)
            *error = statusText(status);
        return false;
    }
    isc_detach_database(status, &handle);
    return true;
}

Transaction::Transaction(Database& db) : m_db(&db)
{
    if (!m_db->inTransaction()) {
        m_db->begin();
        m_owns = true;
    }
}

Transaction::~Transaction()
{
    rollback();
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_owns(other.m_owns), m_done(other.m_done)
{
}

Transaction& Transaction::operator=(Transaction&& other) noexcept
{
    if (this != &other) {
        rollback();
        m_db = std::exchange(other.m_db, nullptr);
        m_owns = other.m_owns;
        m_done = other.m_done;
    }
    return *this;
}

Transaction Transaction::own(Database& db)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("A transaction is already open."));
    return Transaction(db);
}

void Transaction::commit()
{
    if (isOpen()) {
        m_done = true;
        m_db->commit();
    }
}

void Transaction::rollback()
{
    if (isOpen()) {
        m_done = true;
        m_db->rollback();
    }
}
