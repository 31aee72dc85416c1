/*
 * Runs a helper script as a child process that serves Firebird databases from a temporary folder,
 * and reads the first line the script prints. A line of the form "READY PORT" sets m_port. Any
 * other line, or no line within the limit, stops the process and puts the reason in m_error. host
 * and database build connection strings from that loopback port and from paths in the same folder.
 * stop closes the child's input and waits, killing the child only if it has not ended within 30
 * seconds, and the destructor calls stop.
 */
#include "support/FirebirdServer.h"

#include "support/TestDb.h"

#include <QFile>

FirebirdServer::FirebirdServer()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the server");
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(KEYSTEAD_FIREBIRD_SERVER),
                    {m_dir.path(), QLatin1String(User), QLatin1String(Password)});
    // The wait is a limit for a broken set-up, not a pause.
    QByteArray line;
    while (m_process.waitForReadyRead(60000)) {
        if (m_process.canReadLine()) {
            line = m_process.readLine().trimmed();
            break;
        }
    }
    if (line.startsWith("READY ")) {
        // "READY 3050" yields port 3050, the text after the six-character prefix.
        m_port = line.mid(6).toInt();
        return;
    }
    stop();
    m_error = QStringLiteral("The test Firebird server did not start (firebird3.0-server is "
                             "installed by scripts/setup-deps; its output is above).");
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

void FirebirdServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString FirebirdServer::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

QString FirebirdServer::file(const QString& name) const
{
    return m_dir.filePath(name);
}

QString FirebirdServer::database(const QString& name) const
{
    return host() + QLatin1Char(':') + file(name);
}

QString FirebirdServer::copyTemplate(const QString& name) const
{
    TestDb::copyTemplate(file(name));
    return database(name);
}
