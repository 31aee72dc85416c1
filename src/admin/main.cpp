/*
 * Entry point of keystead-admin. It installs the stop-signal handling and creates a GUI
 * application for report and letter, or a console application for the rest. It then answers the
 * help words and consumes the global options --server, --user and --password-stdin, which come
 * before the command name. The remaining arguments go to the matching row of the Commands table.
 * That table drives both the dispatch and printHelp, so a subcommand needs only its row and its
 * function. Errors in the arguments exit with 2; otherwise the command's own result becomes the
 * exit status.
 */
#include "admin/Commands.h"

#include "data/Database.h"
#include "shell/StopSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

// Each row gives the name matched exactly against the command word, the usage and summary shown by
// printHelp, and the function that gets the arguments after the name. Rows are listed in this
// order.
const AdminCommand Commands[] = {
    {"create", "create PATH", "write a new database file with the starting rows", cmdCreate},
    {"upgrade", "upgrade PATH", "bring an older database file up to the current schema",
     cmdUpgrade},
    {"post-due", "post-due PATH [--today YYYY-MM-DD] [--ahead-days N]",
     "post every recurring charge that is due", cmdPostDue},
    {"charge-ahead", "charge-ahead PATH --recid N --periods N",
     "post the next N periods of one recurring charge", cmdChargeAhead},
    {"late-fees", "late-fees PATH --tenant TID [--today YYYY-MM-DD]",
     "bill the late fees of the tenant's unit", cmdLateFees},
    {"pay",
     "pay PATH --tenant TID [--date D] [--cash X] [--check Y --check-no TEXT] [--card Z "
     "--card-no TEXT] --apply CHID=AMOUNT...",
     "record a payment applied to the tenant's open charges", cmdPay},
    {"void", "void PATH --trans N [--keep-cashbook]",
     "void a payment: its charges owe again, its cashbook entries go unless kept", cmdVoid},
    {"adjust-rent",
     "adjust-rent PATH (--percent P | --amount A) [--building N | --unit N | --tenant N] "
     "--target units|agreements|both",
     "raise or lower rents by a percentage or an amount", cmdAdjustRent},
    {"mail", "mail PATH --kind 1|2 --days N [--dry-run] [--today YYYY-MM-DD]",
     "e-mail late-rent reminders (1) or expiring-lease notices (2) to the tenants", cmdMail},
    {"mail-settings",
     "mail-settings PATH [--server HOST] [--port N] [--security none|starttls|tls] [--user "
     "NAME] [--password-stdin] [--from ADDRESS] [--from-name NAME]",
     "show or change the sender and the mail server", cmdMailSettings},
    {"generate", "generate PATH --size small|large|huge [--seed N] [--today YYYY-MM-DD]",
     "write a new database filled with a portfolio for measuring", cmdGenerate},
    {"report", "report NAME PATH [selections] --out FILE.pdf|FILE.csv",
     "write a report as PDF or CSV (report --help lists them)", cmdReport},
    {"letter", "letter PATH --letter LID --tenant TID [--tenant TID ...] --out FILE.pdf",
     "print a letter merged for each tenant into one PDF, one letter a tenant", cmdLetter},
    {"backup", "backup PATH OUT.bck [--force]",
     "pack the database and the other files of its folder into one backup file", cmdBackup},
    {"restore", "restore IN.bck PATH [--force]",
     "check a backup file and put its database at PATH (--force replaces one there)", cmdRestore},
    {"desks", "desks PATH", "list the other programs connected to a database on a server",
     cmdDesks},
};

void printHelp(QTextStream& out)
{
    out << "Usage: keystead-admin COMMAND [ARGUMENTS]\n\nCommands:\n";
    // leftJustified pads to 58 columns but does not cut, so longer usages such as pay's push their
    // summary further right.
    for (const AdminCommand& c : Commands)
        out << "  " << QString::fromLatin1(c.usage).leftJustified(58) << ' ' << c.summary << '\n';
    out << "  " << QStringLiteral("--help").leftJustified(58) << " show this list\n";
    out << "\nBefore the command, for a database on a Firebird server (PATH is then the path "
           "or alias there):\n"
           "  --server HOST[/PORT]   the server\n"
           "  --user NAME            the server login (SYSDBA unless given)\n"
           "  --password-stdin       read the login's password from the first line of the "
           "input\n";
}

} // namespace

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT end a long command between its units of work.
    StopSignals::install();
    // Reports and letters lay out text, which needs the font database of a GUI application;
    // there is no window, so the offscreen platform serves on any machine.
    const bool report =
        argc > 1 && (qstrcmp(argv[1], "report") == 0 || qstrcmp(argv[1], "letter") == 0);
    // Set before the application object exists, because Qt picks its platform when that object is
    // constructed.
    if (report)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application(report ? new QGuiApplication(argc, argv)
                                                         : new QCoreApplication(argc, argv));
    QCoreApplication& app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program name.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        printHelp(out);
        // A bare call prints the help as a usage error (status 2); an explicit help word exits
        // with 0.
        return args.isEmpty() ? 2 : 0;
    }
    // The server and its login, before the command.
    QString user = QStringLiteral("SYSDBA");
    QString password;
    bool passwordGiven = false;
    // Options are consumed only while the next argument starts with "--"; the first argument that
    // does not is the command name. --server or --user with nothing after it falls to the
    // unknown-option branch. A repeated --server or --user keeps its last value.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--password-stdin")) {
            QTextStream in(stdin);
            // Only the first line of standard input is read, and it is not echoed.
            password = in.readLine();
            passwordGiven = true;
        } else if ((option == QLatin1String("--server") || option == QLatin1String("--user")) &&
                   !args.isEmpty()) {
            (option == QLatin1String("--server") ? adminServer() : user) = args.takeFirst();
        } else {
            err << "keystead-admin: unknown option " << option << "\n\n";
            // Flushed so the error line comes before the help text when both streams reach one
            // terminal.
            err.flush();
            printHelp(out);
            return 2;
        }
    }
    if (args.isEmpty()) {
        printHelp(out);
        return 2;
    }
    // A server login needs a password, and it may come only from standard input, so it never shows
    // among the arguments. The login is SYSDBA unless --user was given.
    if (!adminServer().isEmpty() && !passwordGiven) {
        err << "keystead-admin: --server needs --password-stdin (the password never shows among "
               "the arguments)\n";
        return 2;
    }
    // Set whenever a password was read, with or without --server.
    if (passwordGiven)
        Database::setServerLogin(user, password);
    const QString name = args.takeFirst();
    // These two commands write a local file, which a server path cannot name.
    if (!adminServer().isEmpty() &&
        (name == QLatin1String("restore") || name == QLatin1String("generate"))) {
        err << "keystead-admin: " << name << " writes a database file on this computer; run it "
            << "on the computer that holds the server's files.\n";
        return 2;
    }
    // The first row whose name matches runs; its return value is the exit status.
    for (const AdminCommand& c : Commands) {
        if (name == QLatin1String(c.name))
            return c.run(args, out, err);
    }
    err << "keystead-admin: unknown command \"" << name << "\"\n\n";
    err.flush();
    printHelp(out);
    return 2;
}
