#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private Firebird server on a free loopback port for one test (firebird-server.sh beside
// this file): its own configuration, security database and lock folder, run as the current
// user. Started by the constructor, which returns once the server takes connections, and
// stopped by the destructor.
class FirebirdServer
{
public:
    static constexpr const char* User = "SYSDBA";
    static constexpr const char* Password = "pinewheel";

    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // False when the server did not start, with the reason in error().
    bool isRunning() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // "127.0.0.1/PORT"
    QString host() const;
    // The connection string of a database file NAME in the server's own folder.
    QString database(const QString& name) const;
    // Where that file lies on this computer.
    QString file(const QString& name) const;

    // Creates the database NAME from the template through the server (the template is copied
    // into place while the server has no attachment to it). Returns its connection string.
    QString copyTemplate(const QString& name) const;

    // Stops the server: its port refuses connections afterwards.
    void stop();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
