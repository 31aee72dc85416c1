#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

// The arguments of a keystead-admin command: the database PATH, "--name VALUE" options (each
// once), value-less flags, and options that take every word up to the next option.
struct AdminArgs
{
    QString path;
    QHash<QString, QString> options;
    QSet<QString> flags;
    QHash<QString, QStringList> lists;
};

// What a command accepts. lists maps each option that takes several words to what one word
// is, for the message when none is given ("CHID=AMOUNT").
struct AdminOptions
{
    QStringList withValue;
    QStringList flags = {};
    QHash<QString, QString> lists = {};
};

// Nothing, with the reason written to err, for an unknown option, an option without its
// value or given twice, a second PATH, or no PATH at all.
std::optional<AdminArgs> parseAdminArgs(const QStringList& args, const AdminOptions& accepted,
                                        QTextStream& err);

// A whole number given for OPTION: the digits 0 to 9 only (no sign, blank or digits of another
// script), from MIN to MAX. Nothing, with the reason written to err, otherwise.
std::optional<qint64> wholeNumberOption(const QString& option, const QString& text, qint64 min,
                                        qint64 max, QTextStream& err);
// A record number (a key): a whole number from 1 to 2147483647.
std::optional<int> recordNumberOption(const QString& option, const QString& text, QTextStream& err);
// A date as YYYY-MM-DD within the dates the program takes (DateText::isAccepted).
std::optional<QDate> dateOption(const QString& option, const QString& text, QTextStream& err);
