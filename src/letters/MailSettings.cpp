/*
 * Loads, validates and stores the sender and mail-server settings kept in the MISC table, and
 * works out the port and security name used for sending. load reads the first row, turns the
 * stored security number into MailSecurity and deciphers the password. save runs check first, then
 * enciphers the password and either updates or inserts inside one transaction. sendingProblem puts
 * the two fields needed for sending ahead of check's rules, and effectivePort falls back to
 * defaultPort when the stored port is zero.
 */
#include "letters/MailSettings.h"

#include "data/Cipher.h"
#include "data/Database.h"
#include "letters/MailMessage.h"

#include <QSqlQuery>

// Compile-time proof that the longest allowed password still fits the column once enciphered, and
// that one character more would not, so MaxPasswordLength is exactly the limit.
static_assert(encipheredLength(MailSettings::MaxPasswordLength) <= MailSettings::TextWidth);
static_assert(encipheredLength(MailSettings::MaxPasswordLength + 1) > MailSettings::TextWidth);

namespace {

// Any stored number other than 1 or 2, a NULL included (toInt gives 0), reads as
// MailSecurity::None.
MailSecurity securityOf(const QVariant& value)
{
    switch (value.toInt()) {
    case 1:
        return MailSecurity::StartTls;
    case 2:
        return MailSecurity::Tls;
    default:
        return MailSecurity::None;
    }
}

} // namespace

MailSettings MailSettings::load(Database& db)
{
    MailSettings s;
    QSqlQuery q = db.select(QStringLiteral("select first 1 FROMADDRESS, FROMNAME, SERVER, PORT, "
                                           "USERNAME, PASSWORD, SECURITY from MISC"));
    // No row and no error means nothing has been stored yet, so the member defaults are returned:
    // port 0, security None, empty texts.
    if (!nextRow(q)) {
        if (q.lastError().isValid())
            throw DbError(q.lastError().text());
        return s;
    }
    s.fromAddress = q.value(0).toString();
    s.fromName = q.value(1).toString();
    s.server = q.value(2).toString();
    s.port = q.value(3).toInt();
    s.username = q.value(4).toString();
    s.password = Decipher(q.value(5).toString());
    s.security = securityOf(q.value(6));
    return s;
}

void MailSettings::save(Database& db) const
{
    // Refusing here as well as in the dialog keeps values that check() rejects out of the table,
    // whoever calls save.
    const QString problem = check();
    if (!problem.isEmpty())
        throw DbError(problem);
    // The three texts are stored trimmed, as check measured them; the user name and the password
    // are stored as typed.
    const QVariantList values = {
        fromAddress.trimmed(), fromName.trimmed(), server.trimmed(), port, username,
        Encipher(password),    int(security)};
    Transaction t(db);
    // The row test runs inside the transaction, so it and the write below commit together.
    QSqlQuery row = db.select(QStringLiteral("select first 1 1 from MISC"));
    const bool exists = nextRow(row);
    QSqlQuery q = db.prepare(
        exists ? QStringLiteral("update MISC set FROMADDRESS = ?, FROMNAME = ?, SERVER = ?, "
                                "PORT = ?, USERNAME = ?, PASSWORD = ?, SECURITY = ?")
               : QStringLiteral("insert into MISC (FROMADDRESS, FROMNAME, SERVER, PORT, USERNAME, "
                                "PASSWORD, SECURITY) values (?, ?, ?, ?, ?, ?, ?)"));
    // Bound in the order of the question marks, which is the same in both statements.
    for (const QVariant& v : values)
        q.addBindValue(v);
    db.execPrepared(q);
    t.commit();
}

QString MailSettings::check() const
{
    // Holds references to the four text fields, so one loop applies the same length and character
    // rules to each, and the name goes into the message.
    const struct
    {
        const char* name;
        const QString& value;
    } texts[] = {{"sender's address", fromAddress},
                 {"sender's name", fromName},
                 {"mail server", server},
                 {"user name", username}};
    for (const auto& t : texts) {
        if (t.value.trimmed().size() > TextWidth)
            return QStringLiteral("The %1 is too long: at most %2 characters.")
                .arg(QLatin1String(t.name))
                .arg(TextWidth);
        const QString unstorable = Database::unstorable(t.value);
        if (!unstorable.isEmpty())
            return unstorable;
    }
    // The password is measured untrimmed, unlike the texts, because save stores it as typed.
    if (password.size() > MaxPasswordLength)
        return QStringLiteral("The password is too long: at most %1 characters.")
            .arg(MaxPasswordLength);
    if (!Database::unstorable(password).isEmpty())
        return QStringLiteral("The password holds a character that cannot be stored.");
    if (port < 0 || port > 65535)
        return QStringLiteral("The port must be a number from 1 to 65535.");
    // An empty address or server passes here; only sendingProblem demands them.
    if (!fromAddress.trimmed().isEmpty() && !isMailAddress(fromAddress.trimmed()))
        return QStringLiteral("\"%1\" is not an e-mail address.").arg(fromAddress.trimmed());
    if (!server.trimmed().isEmpty() && !isServerName(server.trimmed()))
        return QStringLiteral("\"%1\" is not a server name.").arg(server.trimmed());
    return QString();
}

QString MailSettings::sendingProblem() const
{
    if (server.trimmed().isEmpty())
        return QStringLiteral("No mail server is set up.");
    if (fromAddress.trimmed().isEmpty())
        return QStringLiteral("No sender's e-mail address is set up.");
    return check();
}

int MailSettings::effectivePort() const
{
    // Zero stands for the usual port of the chosen security: with Tls this gives 465, with None
    // 25.
    return port > 0 ? port : defaultPort(security);
}

int MailSettings::defaultPort(MailSecurity security)
{
    switch (security) {
    case MailSecurity::StartTls:
        return 587;
    case MailSecurity::Tls:
        return 465;
    case MailSecurity::None:
        break;
    }
    return 25;
}

QString MailSettings::securityName(MailSecurity security)
{
    switch (security) {
    case MailSecurity::StartTls:
        return QStringLiteral("starttls");
    case MailSecurity::Tls:
        return QStringLiteral("tls");
    case MailSecurity::None:
        break;
    }
    return QStringLiteral("none");
}
