/*
 * Runs the report subcommand. It answers --help and --list, looks NAME up in the report catalogue,
 * then splits the remaining arguments into one database PATH and option/value pairs. The collected
 * texts are parsed into a ReportCatalogue::Selection, the database is opened, and the entry's make
 * builds the report. The report is opened once and written by ReportOutput::write to the --out
 * file. Argument errors exit with 2, failures of the database or of the writing exit with 1, and
 * success exits with 0.
 */
#include "admin/Commands.h"

#include "admin/AdminArgs.h"

#include "data/Database.h"
#include "ledger/StatementReports.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"

#include <QDate>
#include <limits>

namespace {

// Every option any report can take. An argument outside this list is an unknown option; one inside
// it that the chosen entry does not list is refused for that report, except --out, which every
// report accepts.
const QStringList AllOptions = {
    QStringLiteral("--from"),     QStringLiteral("--to"),     QStringLiteral("--owner"),
    QStringLiteral("--building"), QStringLiteral("--tenant"), QStringLiteral("--trans"),
    QStringLiteral("--vendor"),   QStringLiteral("--unit"),   QStringLiteral("--status"),
    QStringLiteral("--today"),    QStringLiteral("--as-of"),  QStringLiteral("--year"),
    QStringLiteral("--out")};

void usage(QTextStream& err)
{
    // Also the answer to "report --help", on standard output then.
    err << "Usage: keystead-admin report NAME PATH [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
           "         [--owner N[,N...]] [--building N[,N...]] [--tenant N] [--vendor N]\n"
           "         [--unit N] [--status ALL|OPEN|RESOLVED|CLOSED|POSTPONED] [--trans N]\n"
           "         [--today YYYY-MM-DD] [--as-of YYYY-MM-DD] [--year YYYY]\n"
           "         --out FILE.pdf|FILE.csv\n"
           "       keystead-admin report --list\n"
           "Without --owner every owner counts; without --building every building of the\n"
           "owners. The rest of a report's options are needed.\nReports:\n";
    // One line for each catalogue entry: its name padded to 24 columns, the options it accepts,
    // then its summary.
    for (const ReportCatalogue::Entry& e : ReportCatalogue::entries())
        err << "  " << e.name.leftJustified(24) << ' ' << e.options.join(QLatin1Char(' ')) << "  ("
            << e.summary << ")\n";
}

// A key of a selection; 0 is a key too.
std::optional<int> key(const QString& option, const QString& text, QTextStream& err)
{
    // The parser's own message goes into this discarded string, so the user sees only the message
    // below, which names the option and the text.
    QString why;
    QTextStream quiet(&why);
    // The range starts at 0, so negative numbers are refused, and ends at the int maximum, so the
    // cast on return cannot overflow.
    const auto n = wholeNumberOption(option, text, 0, std::numeric_limits<int>::max(), quiet);
    if (!n) {
        err << "keystead-admin: " << option << " needs a record number, not \"" << text << "\"\n";
        return std::nullopt;
    }
    return int(*n);
}

std::optional<QList<int>> keys(const QString& option, const QString& text, QTextStream& err)
{
    QList<int> list;
    // Each comma-separated part is trimmed and parsed on its own, so "3, 7" gives [3, 7]; the
    // first bad part fails the whole list.
    for (const QString& part : text.split(QLatin1Char(','))) {
        const auto n = key(option, part.trimmed(), err);
        if (!n)
            return std::nullopt;
        list << *n;
    }
    return list;
}

} // namespace

int cmdReport(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Registered before the --help and --list answers as well, so both include these reports.
    StatementReports::addToCatalogue();
    // Asked-for help goes to standard output with status 0; the same text after a usage error goes
    // to standard error with status 2.
    if (!args.isEmpty() && args.first() == QLatin1String("--help")) {
        usage(out);
        return 0;
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--list")) {
        for (const ReportCatalogue::Entry& e : ReportCatalogue::entries())
            out << e.name << '\n';
        return 0;
    }
    // NAME must come first; any other leading option means it is missing.
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
        usage(err);
        return 2;
    }
    const ReportCatalogue::Entry* entry = ReportCatalogue::find(args.first());
    if (!entry) {
        err << "keystead-admin: there is no report \"" << args.first() << "\"\n";
        usage(err);
        return 2;
    }
    QString path;
    QHash<QString, QString> options;
    // The first non-option argument is PATH, and any second one is an error. Each option takes the
    // next argument as its value, even one starting with "--". The option checks run in this
    // order: known, accepted by this report, value present, not given twice.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            if (!path.isEmpty()) {
                err << "keystead-admin: unexpected argument " << a << '\n';
                usage(err);
                return 2;
            }
            path = a;
            continue;
        }
        if (!AllOptions.contains(a)) {
            err << "keystead-admin: unknown option " << a << '\n';
            usage(err);
            return 2;
        }
        if (a != QLatin1String("--out") && !entry->options.contains(a)) {
            err << "keystead-admin: the report " << entry->name << " does not take " << a << '\n';
            return 2;
        }
        if (i + 1 >= args.size()) {
            err << "keystead-admin: " << a << " needs a value\n";
            return 2;
        }
        if (options.contains(a)) {
            err << "keystead-admin: " << a << " is given twice\n";
            return 2;
        }
        options.insert(a, args.at(++i));
    }
    if (path.isEmpty()) {
        err << "keystead-admin: the database PATH is missing\n";
        usage(err);
        return 2;
    }
    // --out is checked after the loop because every report needs it. The suffix test ignores case,
    // so "Rent.PDF" passes.
    const QString outFile = options.value(QStringLiteral("--out"));
    if (outFile.isEmpty() || !(outFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ||
                               outFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))) {
        err << "keystead-admin: --out needs a file ending in .pdf or .csv\n";
        return 2;
    }
    // Presence only; the values are parsed in the loop below.
    for (const QString& r : entry->required) {
        if (!options.contains(r)) {
            err << "keystead-admin: the report " << entry->name << " needs " << r << '\n';
            return 2;
        }
    }

    ReportCatalogue::Selection selection;
    // QHash order is unspecified, so when several values are bad, which message appears may vary.
    // Each branch stops at its own first bad value.
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        const QString& o = it.key();
        if (o == QLatin1String("--from") || o == QLatin1String("--to")) {
            const auto d = dateOption(o, it.value(), err);
            if (!d)
                return 2;
            (o == QLatin1String("--from") ? selection.from : selection.to) = *d;
        } else if (o == QLatin1String("--owner") || o == QLatin1String("--building")) {
            const auto list = keys(o, it.value(), err);
            if (!list)
                return 2;
            (o == QLatin1String("--owner") ? selection.owners : selection.buildings) = *list;
        } else if (o == QLatin1String("--tenant") || o == QLatin1String("--trans") ||
                   o == QLatin1String("--vendor") || o == QLatin1String("--unit")) {
            const auto n = key(o, it.value(), err);
            if (!n)
                return 2;
            (o == QLatin1String("--tenant")   ? selection.tenant
             : o == QLatin1String("--trans")  ? selection.trans
             : o == QLatin1String("--vendor") ? selection.vendor
                                              : selection.unit) = *n;
        } else if (o == QLatin1String("--status")) {
            // Stored as given; this command does not check it against the usage's list.
            selection.status = it.value();
        } else if (o == QLatin1String("--today") || o == QLatin1String("--as-of")) {
            const auto d = dateOption(o, it.value(), err);
            if (!d)
                return 2;
            (o == QLatin1String("--today") ? selection.today : selection.asOf) = *d;
        } else if (o == QLatin1String("--year")) {
            // Years outside 1901 to 2199 are refused here.
            const auto y = wholeNumberOption(o, it.value(), 1901, 2199, err);
            if (!y)
                return 2;
            selection.year = int(*y);
        }
    }
    // Compared only when both dates are given; equal dates pass.
    if (selection.from.isValid() && selection.to.isValid() && selection.from > selection.to) {
        err << "keystead-admin: --from is later than --to\n";
        return 2;
    }

    Database db;
    // openForAdmin writes its own message.
    if (!openForAdmin(db, path, err))
        return 1;
    try {
        QString problem;
        // A null report comes with the reason in problem, for example a selection the report
        // cannot use.
        std::unique_ptr<Report> report = entry->make(db, selection, &problem);
        if (!report) {
            err << "keystead-admin: " << problem << '\n';
            return 1;
        }
        // Read once: the rows opened here are the ones written.
        const bool rows = report->open();
        QString error;
        if (!ReportOutput::write(*report, outFile, &error)) {
            err << "keystead-admin: " << error << '\n';
            return 1;
        }
        // A report the program would not show without rows is still written, and says why
        // it is empty.
        if (!rows && !entry->noData.isEmpty())
            out << entry->noData << '\n';
    } catch (const DbError& e) {
        // A DbError from building, opening or writing the report ends here with status 1.
        err << "keystead-admin: the report " << entry->name << " failed:\n" << e.message() << '\n';
        return 1;
    }
    // Printed after any noData note.
    out << "Wrote " << outFile << '\n';
    return 0;
}
