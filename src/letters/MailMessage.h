#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A file sent along with a message (a tenant's statement as PDF).
struct MailAttachment
{
    QString fileName;
    QByteArray contentType = "application/pdf";
    QByteArray data;
};

// One plain-text e-mail. Line breaks in the body are single line feeds.
struct MailMessage
{
    QString fromName;
    QString fromAddress;
    QString to;
    QString subject;
    QString body;
    QList<MailAttachment> attachments;

    // The whole message as it goes over the wire: headers (the subject and names in UTF-8 as
    // RFC 2047 encoded words), the body in UTF-8 quoted-printable, attachments in Base64
    // under multipart/mixed, every line ending in CRLF (a body without a last line break
    // arrives with one).
    QByteArray toMime(const QDateTime& date, const QByteArray& messageId) const;
    // "<unique@domain of the sender>".
    QByteArray newMessageId() const;
};

// An address SMTP can carry as it is: one "@", ASCII, no blanks, brackets, quotes or
// separators. Anything else (two addresses in one field, a name with the address) is refused
// rather than guessed at.
bool isMailAddress(const QString& address);
// A host name or an IP address (IPv6 between brackets or bare).
bool isServerName(const QString& server);

namespace MailMime {
// RFC 5322 date: "Tue, 05 Mar 2024 09:30:00 +0100", English names in every locale.
QByteArray date(const QDateTime& when);
// A header value: as it is when plain ASCII, else RFC 2047 encoded words, folded.
QByteArray encodedWords(const QString& text, int headerNameLength);
// "Name <address>", the name quoted or encoded as it needs.
QByteArray mailbox(const QString& name, const QString& address, int headerNameLength);
QByteArray quotedPrintable(const QByteArray& utf8);
QByteArray base64Lines(const QByteArray& data);
} // namespace MailMime
