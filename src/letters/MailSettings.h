#pragma once

#include <QString>

class Database;

// How the connection to the mail server is secured (MISC.SECURITY).
enum class MailSecurity
{
    // STARTTLS when the server offers it, plain otherwise.
    None = 0,
    // STARTTLS, and nothing is sent when the server does not offer it.
    StartTls = 1,
    // TLS from the first byte (often port 465).
    Tls = 2,
};

// The sender and the mail server, kept in the one MISC row.
//
// The password is kept enciphered (the cipher of the user passwords), so that the table, a
// backup or an export never shows it as typed. That only keeps it out of sight: the key is
// in the program, as it must be, since the server needs the password itself.
struct MailSettings
{
    QString fromAddress;
    QString fromName;
    QString server;
    // 0: the usual port of the security chosen (see effectivePort).
    int port = 0;
    QString username;
    QString password;
    MailSecurity security = MailSecurity::None;

    // What each text column holds.
    static constexpr int TextWidth = 255;
    // The longest password whose enciphered form fits MISC.PASSWORD.
    static constexpr int MaxPasswordLength = 189;

    // The first MISC row; the defaults when there is none. Throws DbError.
    static MailSettings load(Database& db);
    // Writes every MISC row (normally the one), or inserts the row when there is none.
    // Throws DbError, also for a value that check() refuses.
    void save(Database& db) const;

    // What the settings dialog says before it stores them, or an empty text: lengths, the
    // port range, characters the database cannot hold.
    QString check() const;
    // Why nothing can be sent with these settings (no server, no sender address), or an
    // empty text.
    QString sendingProblem() const;

    int effectivePort() const;
    static int defaultPort(MailSecurity security);
    // "none", "starttls", "tls": the names the command line takes and shows.
    static QString securityName(MailSecurity security);
};
