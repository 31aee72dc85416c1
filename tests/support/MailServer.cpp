/*
 * Runs a Python SMTP script from the fixtures folder as a child process, turning each Options
 * field into command-line flags, and then waits for its "READY PORT" line. The script writes each
 * message it receives as a JSON file in the temporary folder, and messages reads those files back.
 * stop and the destructor close the child's input, which the script takes as the signal to end,
 * and kill it if it is still running after ten seconds.
 */
#include "support/MailServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {

const QString Fixtures = QStringLiteral(KEYSTEAD_MAIL_FIXTURES);

} // namespace

QString MailServer::certificate()
{
    return Fixtures + QStringLiteral("/server.crt");
}

MailServer::MailServer(const Options& o)
{
    QStringList args = {Fixtures + QStringLiteral("/smtp_server.py"), QStringLiteral("--out"),
                        m_dir.path()};
    if (!o.auth.isEmpty())
        args << QStringLiteral("--auth") << o.auth;
    // Both TLS modes need the certificate and its key, and each then adds its own flag below.
    if (o.startTls || o.tls)
        args << QStringLiteral("--cert") << certificate() << QStringLiteral("--key")
             << Fixtures + QStringLiteral("/server.key");
    if (o.startTls)
        args << QStringLiteral("--starttls");
    if (o.requireStartTls)
        args << QStringLiteral("--require-starttls");
    if (o.tls)
        args << QStringLiteral("--tls");
    for (const QString& r : o.refuse)
        args << QStringLiteral("--refuse") << r;
    if (o.silent)
        args << QStringLiteral("--silent");

    // Its complaints show in the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(KEYSTEAD_PYTHON3), args);
    // The server prints its port once it listens; it stops when its input closes, so a test
    // that dies leaves no server behind. The wait is a limit for a broken set-up, not a pause.
    QByteArray line;
    while (m_process.waitForReadyRead(30000)) {
        if (m_process.canReadLine()) {
            line = m_process.readLine().trimmed();
            break;
        }
    }
    if (line.startsWith("READY ")) {
        m_port = line.mid(6).toInt();
        return;
    }
    // Start-up failed, so closing the input ends the script if it is still running.
    m_process.closeWriteChannel();
    m_process.waitForFinished(10000);
    m_error = QStringLiteral("The test mail server did not start (python3-aiosmtpd is installed "
                             "by scripts/setup-deps; its output is above).");
}

MailServer::~MailServer()
{
    stop();
}

void MailServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QList<QJsonObject> MailServer::messages() const
{
    QList<QJsonObject> out;
    QDir dir(m_dir.path());
    // Sorting by file name sets the order in which the messages are returned.
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        // A file that cannot be opened is skipped rather than failing the whole list.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        QString body = o.value(QStringLiteral("body")).toString();
        // For example, a body of "a\r\nb" becomes "a\nb".
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        o.insert(QStringLiteral("body"), body);
        out << o;
    }
    return out;
}
