/*
 * Builds the connection string from the server fields and moves those fields to and from a
 * QSettings group. The password is stored enciphered, and only when remembering it was asked for.
 * readDefault and writeDefault open the program's own settings store on each call.
 */
#include "shell/ServerConnection.h"

#include "data/Cipher.h"

#include <QSettings>

namespace {

const char* const Group = "2008/server";

} // namespace

QString ServerConnection::connectionString() const
{
    if (!isSet())
        return QString();
    QString server = host.trimmed();
    // A port of 0 or below is left out, so the server's default port is used: host "db1", port
    // 3050, database "books" gives "db1/3050:books", and port 0 gives "db1:books".
    if (port > 0)
        server += QStringLiteral("/%1").arg(port);
    return server + QLatin1Char(':') + database.trimmed();
}

void ServerConnection::read(QSettings& store)
{
    store.beginGroup(QLatin1String(Group));
    host = store.value(QStringLiteral("Host")).toString();
    port = store.value(QStringLiteral("Port")).toInt();
    database = store.value(QStringLiteral("Database")).toString();
    user = store.value(QStringLiteral("User")).toString();
    const QString stored = store.value(QStringLiteral("Password")).toString();
    // The remember flag comes from the stored value alone: an empty or missing password means none
    // was remembered.
    rememberPassword = !stored.isEmpty();
    password = Decipher(stored);
    store.endGroup();
}

void ServerConnection::write(QSettings& store) const
{
    store.beginGroup(QLatin1String(Group));
    if (!isSet()) {
        // An empty key removes every key of the current group, so a blank host wipes the whole
        // saved server, login included.
        store.remove(QString());
    } else {
        store.setValue(QStringLiteral("Host"), host.trimmed());
        store.setValue(QStringLiteral("Port"), port);
        store.setValue(QStringLiteral("Database"), database.trimmed());
        store.setValue(QStringLiteral("User"), user.trimmed());
        if (rememberPassword && !password.isEmpty())
            store.setValue(QStringLiteral("Password"), Encipher(password));
        else
            store.remove(QStringLiteral("Password"));
    }
    store.endGroup();
    store.sync();
}

ServerConnection ServerConnection::readDefault()
{
    QSettings store(QStringLiteral("Marbleway"), QStringLiteral("keystead"));
    ServerConnection c;
    c.read(store);
    return c;
}

void ServerConnection::writeDefault() const
{
    QSettings store(QStringLiteral("Marbleway"), QStringLiteral("keystead"));
    write(store);
}
