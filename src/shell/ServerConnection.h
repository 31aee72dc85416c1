#pragma once

#include <QString>

class QSettings;

// Where the database lies when it is served by a Firebird server rather than opened as the
// file beside the program: the server ("host", port 0 for the server's default), the path or
// alias of the database there, and the server login. Remembered in the settings, group
// "2008/server"; the password only when asked to, and then enciphered (Encipher), never as
// typed.
struct ServerConnection
{
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    bool rememberPassword = false;

    // No server: the embedded file of the data folder.
    bool isSet() const { return !host.trimmed().isEmpty(); }
    // "host:database" or "host/port:database".
    QString connectionString() const;

    void read(QSettings& store);
    void write(QSettings& store) const;
    static ServerConnection readDefault();
    void writeDefault() const;
};
