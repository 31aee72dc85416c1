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
    if (port > 0)
        server += QStringLiteral("/%1").arg(port);
    return server + QLatin1Char(':') + database.trimmed();
}

bool ServerConnection::parse(const QString& text, ServerConnection* into)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == text.size() - 1)
        return false;
    QString server = text.left(colon);
    int port = 0;
    if (const qsizetype slash = server.indexOf(QLatin1Char('/')); slash >= 0) {
        bool ok = false;
        port = server.mid(slash + 1).toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return false;
        server.truncate(slash);
    }
    if (server.trimmed().isEmpty())
        return false;
    into->host = server.trimmed();
    into->port = port;
    into->database = text.mid(colon + 1);
    return true;
}

void ServerConnection::read(QSettings& store)
{
    store.beginGroup(QLatin1String(Group));
    host = store.value(QStringLiteral("Host")).toString();
    port = store.value(QStringLiteral("Port")).toInt();
    database = store.value(QStringLiteral("Database")).toString();
    user = store.value(QStringLiteral("User")).toString();
    const QString stored = store.value(QStringLiteral("Password")).toString();
    rememberPassword = !stored.isEmpty();
    password = Decipher(stored);
    store.endGroup();
}

void ServerConnection::write(QSettings& store) const
{
    store.beginGroup(QLatin1String(Group));
    if (!isSet()) {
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
