/*
 * Builds the raw bytes of a plain-text e-mail and checks addresses and server names. toMime()
 * assembles the headers with the MailMime helpers: date() for Date, and mailbox() and
 * encodedWords() for names and subject. These fall back to RFC 2047 encoded words for non-ASCII
 * text. quotedPrintable() encodes the UTF-8 body, and base64Lines() encodes attachments under
 * multipart/mixed. The helpers in the unnamed namespace flatten control characters, test for
 * printable ASCII and fold lines, so that a header value can never break into a second header.
 */
#include "letters/MailMessage.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

// SMTP and MIME require CRLF line ends; every line built here ends in this.
const QByteArray Crlf = "\r\n";

// Header values are one line: a line break in a stored text must not start a header of its
// own.
QString oneLine(const QString& text)
{
    QString s = text;
    // Tab, CR and LF are included: each becomes a blank, so "a\r\nb" gives "a  b".
    for (QChar& c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return s;
}

bool plainAscii(const QString& text)
{
    for (QChar c : text) {
        // Only printable ASCII, 0x20 to 0x7e, passes; control characters and anything above fail.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Folds an ASCII header value at blanks so that lines stay within 78 characters where a blank
// allows it.
QByteArray foldAscii(const QByteArray& value, int used)
{
    QByteArray out;
    // USED counts the header name and ": " already on the first line.
    int lineLength = used;
    const QList<QByteArray> words = value.split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray& w = words[i];
        if (i > 0) {
            // Example: with 70 characters on the line, a 9-character word makes 80 > 78, so it
            // goes on a continuation line that starts with the blank. The lineLength > 1 test
            // keeps a line holding nothing but that blank from being broken again.
            if (lineLength + 1 + w.size() > 78 && lineLength > 1) {
                out += Crlf + ' ';
                lineLength = 1;
            } else {
                out += ' ';
                ++lineLength;
            }
        }
        out += w;
        lineLength += int(w.size());
    }
    return out;
}

bool atext(char c)
{
    // The atext characters of RFC 5322: a name made only of these and blanks needs no quoting.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(c);
}

QByteArray domainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? address.mid(at + 1).trimmed() : QString();
    // A Message-ID needs an ASCII domain; when the sender's address gives none, a fixed .invalid
    // domain is used.
    return domain.isEmpty() || !plainAscii(domain) ? QByteArray("keystead.invalid")
                                                   : domain.toLatin1();
}

// A file name for Content-Disposition: quoted when plain, RFC 2231 otherwise.
QByteArray fileNameParameter(const QString& fileName)
{
    const QString name = oneLine(fileName);
    if (plainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return "filename=\"" + name.toLatin1() + '"';
    // Example: "Bill ö.pdf" gives filename*=UTF-8''Bill%20%C3%B6.pdf; toPercentEncoding leaves
    // letters, digits and "-._~" as they are.
    return "filename*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

} // namespace

QByteArray MailMime::date(const QDateTime& when)
{
    // English names are fixed here rather than taken from a locale, as RFC 5322 requires.
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    const QTime t = when.time();
    // Minutes east of UTC. The sign is taken apart from the magnitude, so +90 gives "+0130" and
    // -30 gives "-0030".
    const int offset = when.offsetFromUtc() / 60;
    const int a = offset < 0 ? -offset : offset;
    // Qt's dayOfWeek runs from 1 for Monday to 7 for Sunday, matching the array's order.
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " +
           QByteArray::number(d.day()).rightJustified(2, '0') + ' ' + months[d.month() - 1] + ' ' +
           QByteArray::number(d.year()) + ' ' +
           QByteArray::number(t.hour()).rightJustified(2, '0') + ':' +
           QByteArray::number(t.minute()).rightJustified(2, '0') + ':' +
           QByteArray::number(t.second()).rightJustified(2, '0') + ' ' + (offset < 0 ? '-' : '+') +
           QByteArray::number(a / 60).rightJustified(2, '0') +
           QByteArray::number(a % 60).rightJustified(2, '0');
}

QByteArray MailMime::encodedWords(const QString& text, int headerNameLength)
{
    const QString line = oneLine(text);
    // The header name and ": " come before the value on the first line.
    const int used = headerNameLength + 2;
    if (plainAscii(line))
        return foldAscii(line.toLatin1(), used);
    // Words of at most 42 bytes (56 Base64 characters) keep each line within 78; a character
    // is never split between two words.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += Crlf + ' ';
        // Each word is 10 + 56 + 2 = 68 characters at most, or 69 after the folding blank.
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        qsizetype n = 1;
        // A surrogate pair is taken as one character, so its four UTF-8 bytes stay in one word.
        if (line.at(i).isHighSurrogate() && i + 1 < line.size())
            n = 2;
        const QByteArray bytes = line.mid(i, n).toUtf8();
        // Example: a 41-byte chunk and a 2-byte character make 43 > 42, so the chunk is written
        // out and the character starts the next word.
        if (chunk.size() + bytes.size() > 42)
            flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray MailMime::mailbox(const QString& name, const QString& address, int headerNameLength)
{
    const QByteArray addr = oneLine(address).trimmed().toLatin1();
    const QString n = oneLine(name).trimmed();
    // An empty or blank name gives the bare address, without angle brackets.
    if (n.isEmpty())
        return addr;
    QByteArray phrase;
    if (plainAscii(n)) {
        const QByteArray ascii = n.toLatin1();
        bool atoms = true;
        for (char c : ascii)
            atoms = atoms && (c == ' ' || atext(c));
        // Example: "Ann Lee" is all atoms and goes as it is; "Lee, Ann" has a comma and becomes
        // "\"Lee, Ann\"", with any backslash or quote escaped.
        if (atoms) {
            phrase = ascii;
        } else {
            QByteArray quoted = ascii;
            quoted.replace('\\', "\\\\").replace('"', "\\\"");
            phrase = '"' + quoted + '"';
        }
    } else {
        // Non-ASCII names are encoded as a whole, commas and quotes included, so no quoting is
        // added.
        phrase = encodedWords(n, headerNameLength);
    }
    return phrase + " <" + addr + '>';
}

QByteArray MailMime::quotedPrintable(const QByteArray& utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Each source line is encoded on its own and rejoined with CRLF. A trailing LF yields a final
    // empty element, so the output then ends in CRLF.
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray& line = lines[l];
        int length = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            const bool last = i + 1 == line.size();
            QByteArray piece;
            // A blank at the end of a line would be lost in transit; a dot at the start of
            // one could be taken for the end of the message by a careless relay.
            const bool literal = (c >= 33 && c <= 126 && c != '=' && !(c == '.' && length == 0)) ||
                                 ((c == ' ' || c == '\t') && !last);
            if (literal) {
                piece = QByteArray(1, char(c));
            } else {
                piece = "=";
                piece += hex[c >> 4];
                piece += hex[c & 15];
            }
            // 76 characters a line, the soft break's "=" included.
            const int room = last ? 76 : 75;
            if (length + piece.size() > room) {
                out += "=" + Crlf;
                length = 0;
                // A dot that was literal mid-line would land at the start of the new line, so it
                // is encoded instead.
                if (c == '.') {
                    piece = "=2E";
                }
            }
            out += piece;
            length += int(piece.size());
        }
        if (l + 1 < lines.size())
            out += Crlf;
    }
    return out;
}

QByteArray MailMime::base64Lines(const QByteArray& data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    // 76 Base64 characters per line, each line ending in CRLF, the last included; 57 input bytes
    // fill one line.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + Crlf;
    return out;
}

QByteArray MailMessage::newMessageId() const
{
    return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
           domainOf(fromAddress) + '>';
}

QByteArray MailMessage::toMime(const QDateTime& date, const QByteArray& messageId) const
{
    QString text = body;
    // CRLF and lone CR both become LF, so quotedPrintable() sees one kind of line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Every line of a message ends in CRLF, so a body without a last line break arrives with
    // one; a body that has one keeps just that.
    const QByteArray content = MailMime::quotedPrintable(text.toUtf8());
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8" + Crlf +
                                "Content-Transfer-Encoding: quoted-printable" + Crlf + Crlf +
                                content;

    QByteArray m;
    m += "Date: " + MailMime::date(date) + Crlf;
    // 4 and 7 are the lengths of "From" and "Subject", which the folding counts on the first line.
    m += "From: " + MailMime::mailbox(fromName, fromAddress, 4) + Crlf;
    // The To field carries the bare address, without a display name.
    m += "To: " + oneLine(to).trimmed().toLatin1() + Crlf;
    m += "Subject: " + MailMime::encodedWords(subject, 7) + Crlf;
    m += "Message-ID: " + messageId + Crlf;
    m += "MIME-Version: 1.0" + Crlf;
    if (attachments.isEmpty())
        return m + textPart + (content.isEmpty() || content.endsWith(Crlf) ? QByteArray() : Crlf);

    // "=_" never occurs in quoted-printable or Base64 text, so the boundary cannot either.
    const QByteArray boundary =
        "=_keystead_" + QUuid::createUuid().toByteArray(QUuid::Id128).left(24);
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + Crlf + Crlf;
    // The line break before each boundary belongs to the boundary, not to the part.
    m += "--" + boundary + Crlf + textPart + Crlf;
    for (const MailAttachment& a : attachments) {
        m += "--" + boundary + Crlf;
        m += "Content-Type: " + a.contentType + Crlf;
        m += "Content-Disposition: attachment; " + fileNameParameter(a.fileName) + Crlf;
        m += "Content-Transfer-Encoding: base64" + Crlf + Crlf;
        m += MailMime::base64Lines(a.data);
    }
    // Each attachment's Base64 already ends in CRLF, which serves as the line break before the
    // closing delimiter.
    m += "--" + boundary + "--" + Crlf;
    return m;
}

bool isMailAddress(const QString& address)
{
    // 254 characters is the longest address an SMTP path allows.
    if (address.isEmpty() || address.size() > 254 || !plainAscii(address))
        return false;
    const QByteArray a = address.toLatin1();
    const qsizetype at = a.indexOf('@');
    // Rejects a missing "@", a leading one, more than one, and a local part over 64 characters.
    if (at <= 0 || at != a.lastIndexOf('@') || at > 64)
        return false;
    const QByteArray local = a.left(at);
    const QByteArray domain = a.mid(at + 1);
    for (char c : local) {
        if (!atext(c) && c != '.')
            return false;
    }
    // Dots may separate atoms but not start, end or double up.
    if (local.startsWith('.') || local.endsWith('.') || local.contains(".."))
        return false;
    // Labels of letters, digits and inner hyphens joined by dots; no trailing dot and no
    // underscore.
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*"
                       "[A-Za-z0-9])?)*$"));
    return host.match(QString::fromLatin1(domain)).hasMatch();
}

bool isServerName(const QString& server)
{
    static const QRegularExpression name(
        QStringLiteral("^([A-Za-z0-9]([A-Za-z0-9_-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9_-]*"
                       "[A-Za-z0-9])?)*\\.?|\\[?[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*\\]?)$"));
    // The first branch takes host names whose labels may hold underscores and may end in a dot.
    // The second takes any run of hex digits, dots and colons with at least one colon, optionally
    // in brackets, so "[::1]" and "fe80::1" both match.
    return server.size() <= 253 && name.match(server).hasMatch();
}
