/*
 * Prints a stored letter for one or more tenants into a single PDF. Every argument is checked
 * before the database is opened. The letter and each tenant are then confirmed to exist before
 * anything is rendered, so an unknown TID stops the run before writePdf is reached. The letter's
 * RTF body is loaded into a QTextDocument, turned into a report by LetterPrint and written out by
 * ReportOutput.
 */
#include "admin/Commands.h"

#include "admin/AdminArgs.h"

#include "data/Database.h"
#include "letters/LetterPrint.h"
#include "letters/Letters.h"
#include "letters/Rtf.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"

#include <QSqlQuery>
#include <QTextDocument>

namespace {

const char* const Usage =
    "Usage: keystead-admin letter PATH --letter LID --tenant TID [--tenant TID ...] --out "
    "FILE.pdf\n";

// Returns true when TENANTS has a row with this TID; the query selects a constant, so only whether
// a row exists matters.
bool tenantExists(Database& db, int tid)
{
    QSqlQuery q = db.prepare(QStringLiteral("select 1 from TENANTS where TID = ?"));
    q.addBindValue(tid);
    db.execPrepared(q);
    return nextRow(q);
}

} // namespace

int cmdLetter(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // --letter and --out take one value each, there are no flags, and --tenant may be repeated,
    // its values collected in lists.
    const auto parsed =
        parseAdminArgs(args,
                       {{QStringLiteral("--letter"), QStringLiteral("--out")},
                        {},
                        {{QStringLiteral("--tenant"), QStringLiteral("a tenant's TID")}}},
                       err);
    if (!parsed) {
        err << Usage;
        return 2;
    }
    if (!parsed->options.contains(QStringLiteral("--letter"))) {
        err << "keystead-admin: --letter is missing\n" << Usage;
        return 2;
    }
    const QStringList tenantWords = parsed->lists.value(QStringLiteral("--tenant"));
    if (tenantWords.isEmpty()) {
        err << "keystead-admin: --tenant is missing\n" << Usage;
        return 2;
    }
    // A missing --out reads as an empty string, which fails the .pdf check and so gets the same
    // message.
    const QString outFile = parsed->options.value(QStringLiteral("--out"));
    if (!outFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        err << "keystead-admin: --out needs a file ending in .pdf\n" << Usage;
        return 2;
    }
    // Record numbers are parsed only after every presence check, and any bad TID stops the command
    // with status 2.
    const auto lid = recordNumberOption(QStringLiteral("--letter"),
                                        parsed->options.value(QStringLiteral("--letter")), err);
    if (!lid)
        return 2;
    QList<int> tids;
    for (const QString& w : tenantWords) {
        const auto tid = recordNumberOption(QStringLiteral("--tenant"), w, err);
        if (!tid)
            return 2;
        tids << *tid;
    }

    Database db;
    if (!openForAdmin(db, parsed->path, err))
        return 1;
    try {
        const std::optional<Letters::Letter> letter = Letters::load(db, *lid);
        if (!letter) {
            err << "keystead-admin: there is no letter " << *lid << '\n';
            return 1;
        }
        // All tenants are looked up before rendering, so one unknown TID stops the whole run.
        for (int tid : tids) {
            if (!tenantExists(db, tid)) {
                err << "keystead-admin: there is no tenant " << tid << '\n';
                return 1;
            }
        }
        QTextDocument doc;
        QString problem;
        // An unreadable body stops the command before ReportOutput is asked to write anything.
        if (!Rtf::load(letter->body, &doc, &problem)) {
            err << "keystead-admin: the text of letter " << *lid << " cannot be read: " << problem
                << " Nothing was written.\n";
            return 1;
        }
        const std::unique_ptr<Report> report = LetterPrint::report(db, doc, tids);
        QString error;
        if (!ReportOutput::writePdf(*report, outFile, &error)) {
            err << "keystead-admin: " << error << '\n';
            return 1;
        }
    } catch (const DbError& e) {
        err << "keystead-admin: the letters could not be written:\n" << e.message() << '\n';
        return 1;
    }
    // The noun is singular only for exactly one tenant: "1 letter", "3 letters".
    out << "Wrote " << tids.size() << (tids.size() == 1 ? " letter" : " letters") << " to "
        << outFile << '\n';
    return 0;
}
