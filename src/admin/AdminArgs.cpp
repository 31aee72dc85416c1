/*
 * Parses keystead-admin command lines against a per-command AdminOptions table, and checks single
 * values as whole numbers, record numbers or dates. On bad input each function writes one
 * "keystead-admin: " line to err and returns nothing, so a command only has to print its usage and
 * stop. recordNumberOption is built on wholeNumberOption, and commands apply these checks to the
 * strings that parseAdminArgs collected.
 */
#include "admin/AdminArgs.h"

#include "data/DateText.h"

#include <QRegularExpression>
#include <limits>

std::optional<AdminArgs> parseAdminArgs(const QStringList& args, const AdminOptions& accepted,
                                        QTextStream& err)
{
    AdminArgs parsed;
    // Flags are matched before lists, and lists before value options, so a name that sits in more
    // than one table acts as the first one. Any word that does not start with "--" is the PATH the
    // first time it appears and an error after that.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (accepted.flags.contains(a)) {
            parsed.flags.insert(a);
        } else if (accepted.lists.contains(a)) {
            QStringList& words = parsed.lists[a];
            // A list option given twice adds to the same list, so counting from before tells
            // whether this occurrence added any word. E.g. "--pay 3=10 4=5 --force" takes the two
            // middle words and stops at "--force".
            const qsizetype before = words.size();
            while (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                words << args.at(++i);
            if (words.size() == before) {
                err << "keystead-admin: " << a << " needs " << accepted.lists.value(a) << '\n';
                return std::nullopt;
            }
        } else if (accepted.withValue.contains(a)) {
            if (i + 1 >= args.size()) {
                err << "keystead-admin: " << a << " needs a value\n";
                return std::nullopt;
            }
            if (parsed.options.contains(a)) {
                err << "keystead-admin: " << a << " is given twice\n";
                return std::nullopt;
            }
            // The next argument becomes the value even when it starts with "--".
            parsed.options.insert(a, args.at(++i));
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "keystead-admin: unknown option " << a << '\n';
            return std::nullopt;
        } else if (parsed.path.isEmpty()) {
            parsed.path = a;
        } else {
            err << "keystead-admin: unexpected argument " << a << '\n';
            return std::nullopt;
        }
    }
    if (parsed.path.isEmpty()) {
        err << "keystead-admin: the database PATH is missing\n";
        return std::nullopt;
    }
    return parsed;
}

std::optional<qint64> wholeNumberOption(const QString& option, const QString& text, qint64 min,
                                        qint64 max, QTextStream& err)
{
    // Eighteen digits cannot pass any range given here, nor wrap.
    bool digits = !text.isEmpty() && text.size() <= 18;
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            digits = false;
            break;
        }
        // n is built while the characters are checked. On a non-digit the loop stops, and digits
        // being false makes the text rejected whatever n holds.
        n = n * 10 + (c.unicode() - '0');
    }
    if (!digits || n < min || n > max) {
        err << "keystead-admin: " << option << " needs a whole number from " << min << " to " << max
            << ", not \"" << text << "\"\n";
        return std::nullopt;
    }
    return n;
}

std::optional<int> recordNumberOption(const QString& option, const QString& text, QTextStream& err)
{
    QString why;
    // The detailed message from wholeNumberOption goes to this local stream and is dropped. The
    // message below, which names a record number, takes its place.
    QTextStream quiet(&why);
    const auto n = wholeNumberOption(option, text, 1, std::numeric_limits<int>::max(), quiet);
    if (!n) {
        err << "keystead-admin: " << option << " needs a record number (a whole number from 1 "
            << "to " << std::numeric_limits<int>::max() << "), not \"" << text << "\"\n";
        return std::nullopt;
    }
    return int(*n);
}

std::optional<QDate> dateOption(const QString& option, const QString& text, QTextStream& err)
{
    // Four, two and two digits 0 to 9: nothing around them, no other script's digits.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // fromString then rejects dates that are not in the calendar, so 2023-02-30 passes the pattern
    // but gives an invalid QDate and the first message.
    const QDate d = shape.match(text).hasMatch()
                        ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd"))
                        : QDate();
    if (!d.isValid()) {
        err << "keystead-admin: " << option << " needs a date as YYYY-MM-DD, not \"" << text
            << "\"\n";
        return std::nullopt;
    }
    if (!DateText::isAccepted(d)) {
        err << "keystead-admin: " << option << " needs a date from "
            << DateText::firstAccepted().toString(Qt::ISODate) << " to "
            << DateText::lastAccepted().toString(Qt::ISODate) << ", not " << text << '\n';
        return std::nullopt;
    }
    return d;
}
