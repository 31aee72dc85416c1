/*
 * Records payments and late fees for one tenant from the command line, both through the ledger's
 * Payment class. The helpers in the anonymous namespace read the tenant, optional date and money
 * options, and find the tenant's unit. Both commands check every argument before touching the
 * database, then open it with unitFor, stage their work on a Payment and write it with confirm().
 * Argument errors end with status 2, and refusals or database errors end with 1.
 */
#include "admin/Commands.h"

#include "admin/AdminArgs.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/SqlText.h"
#include "ledger/Payment.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QPair>
#include <optional>

namespace {

// PATH and "--name VALUE" options; --apply takes one or more CHID=AMOUNT words and may come
// again.
std::optional<int> tenantOf(const AdminArgs& a, QTextStream& err)
{
    // Both commands require --tenant; a missing one is reported here, and a malformed one by
    // recordNumberOption.
    if (!a.options.contains(QStringLiteral("--tenant"))) {
        err << "keystead-admin: --tenant is missing\n";
        return std::nullopt;
    }
    return recordNumberOption(QStringLiteral("--tenant"),
                              a.options.value(QStringLiteral("--tenant")), err);
}

// A YYYY-MM-DD option; true when absent.
bool dateGiven(const AdminArgs& a, const QString& option, QDate* date, QTextStream& err)
{
    // When the option is absent *date is left untouched, so callers still hold an invalid QDate
    // and keep their default.
    if (!a.options.contains(option))
        return true;
    const std::optional<QDate> d = dateOption(option, a.options.value(option), err);
    if (d)
        *date = *d;
    return d.has_value();
}

bool amountOption(const AdminArgs& a, const QString& option, Money* amount, QTextStream& err)
{
    // This follows the same pattern as dateGiven: when the option is absent, the caller's
    // default-constructed Money is kept.
    if (!a.options.contains(option))
        return true;
    QString error;
    // The C locale fixes the decimal separator to a point, so "12.50" reads the same whatever the
    // machine's locale is.
    const std::optional<Money> m =
        Payment::readAmount(a.options.value(option), QLocale::c(), &error);
    if (!m) {
        err << "keystead-admin: " << option << ": " << error << '\n';
        return false;
    }
    *amount = *m;
    return true;
}

QString unitText(const PaymentUnit& u)
{
    // Example: apartment id 7 and suite 2B print as "unit 7 (suite 2B)".
    return QStringLiteral("unit %1 (suite %2)").arg(u.apId).arg(u.suite);
}

// Opens the file and finds the tenant's unit; the message and false when there is none.
std::optional<PaymentUnit> unitFor(Database& db, const QString& path, int tid, QTextStream& err)
{
    // A failed open and a tenant without a unit both return an empty result after printing their
    // own message.
    if (!openForAdmin(db, path, err))
        return std::nullopt;
    const std::optional<PaymentUnit> unit = PaymentUnit::ofTenant(db, tid);
    if (!unit)
        err << "keystead-admin: No apartment has been assigned to tenant! (tenant " << tid << ")\n";
    return unit;
}

} // namespace

int cmdLateFees(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage = "Usage: keystead-admin late-fees PATH --tenant TID [--today YYYY-MM-DD]\n";
    const auto parsed =
        parseAdminArgs(args, {{QStringLiteral("--tenant"), QStringLiteral("--today")}}, err);
    // When parsing failed, tid is empty and the || below stops before *parsed is read.
    std::optional<int> tid = parsed ? tenantOf(*parsed, err) : std::nullopt;
    QDate today;
    if (!tid || !dateGiven(*parsed, QStringLiteral("--today"), &today, err)) {
        err << usage;
        return 2;
    }
    // Fixing the clock before billing makes both the billing and the printed date use the given
    // day instead of today.
    if (today.isValid())
        Clock::setFixed(today);
    try {
        Database db;
        const std::optional<PaymentUnit> unit = unitFor(db, parsed->path, *tid, err);
        if (!unit)
            return 1;
        Payment payment(db, *unit);
        // billLateFees stages the fees and confirm() writes them; the DbError handler below
        // reports that nothing was written.
        const QList<LateFee> fees = payment.billLateFees();
        payment.confirm();
        if (fees.isEmpty()) {
            out << "No late fees are due on " << unitText(*unit) << " on "
                << SqlDate(Clock::today()) << "; nothing was written.\n";
            return 0;
        }
        // The fees are summed for the headline; each line below then prints a fee next to the flat
        // part, per-day rate and day count shown for it.
        Money total;
        for (const LateFee& f : fees)
            total += f.fee;
        out << "Billed " << fees.size() << " late fees, " << total.format() << " in all, to tenant "
            << unit->tId << " for " << unitText(*unit) << " on " << SqlDate(Clock::today())
            << ":\n";
        for (const LateFee& f : fees)
            out << "  charge " << f.chId << ": " << f.fee.format() << " for charge "
                << f.overdueChId << " (" << f.overdueType << ") due " << SqlDate(f.forDate) << ", "
                << f.days << " days late: " << f.flat.format() << " + " << f.perDay.format()
                << " x " << f.days << '\n';
        return 0;
    } catch (const DbError& e) {
        err << "keystead-admin: billing late fees failed; nothing was written:\n"
            << e.message() << '\n';
    } catch (const PaymentRefused& e) {
        err << "keystead-admin: " << e.message() << '\n';
    }
    // Both exception handlers fall through to this status 1 after printing their message.
    return 1;
}

int cmdPay(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage =
        "Usage: keystead-admin pay PATH --tenant TID [--date YYYY-MM-DD] [--cash X] "
        "[--check Y --check-no TEXT] [--card Z --card-no TEXT] --apply "
        "CHID=AMOUNT...\n";
    const auto parsed = parseAdminArgs(
        args,
        {{QStringLiteral("--tenant"), QStringLiteral("--date"), QStringLiteral("--cash"),
          QStringLiteral("--check"), QStringLiteral("--check-no"), QStringLiteral("--card"),
          QStringLiteral("--card-no")},
         {},
         {{QStringLiteral("--apply"), QStringLiteral("CHID=AMOUNT")}}},
        err);
    // A failed parse leaves tid empty, so *parsed is dereferenced below only once tid is known.
    const std::optional<int> tid = parsed ? tenantOf(*parsed, err) : std::nullopt;
    if (!tid) {
        err << usage;
        return 2;
    }
    QDate date;
    Money cash, check, card;
    if (!dateGiven(*parsed, QStringLiteral("--date"), &date, err) ||
        !amountOption(*parsed, QStringLiteral("--cash"), &cash, err) ||
        !amountOption(*parsed, QStringLiteral("--check"), &check, err) ||
        !amountOption(*parsed, QStringLiteral("--card"), &card, err)) {
        err << usage;
        return 2;
    }
    for (const char* option : {"--check-no", "--card-no"}) {
        // An absent option reads as an empty string and passes; only a given number longer than 40
        // characters is refused.
        if (parsed->options.value(QLatin1String(option)).size() > 40) {
            err << "keystead-admin: " << option << " takes at most 40 characters\n" << usage;
            return 2;
        }
    }
    // At least one CHID=AMOUNT is required; a payment whose applied amounts add up to zero is
    // refused again after staging.
    if (parsed->lists.value(QStringLiteral("--apply")).isEmpty()) {
        err << "keystead-admin: --apply is missing\n" << usage;
        return 2;
    }
    QList<QPair<int, Money>> applies;
    for (const QString& word : parsed->lists.value(QStringLiteral("--apply"))) {
        // eq > 0 demands a non-empty CHID before '=', so both "12" (no '=') and "=5" fail as not
        // being CHID=AMOUNT.
        const int eq = word.indexOf(QLatin1Char('='));
        QString why;
        // recordNumberOption's message goes into this local string and is not shown, so only the
        // --apply message below reaches the user.
        QTextStream quiet(&why);
        const std::optional<int> id =
            eq > 0 ? recordNumberOption(QStringLiteral("--apply"), word.left(eq), quiet)
                   : std::nullopt;
        const int chId = id.value_or(0);
        QString error;
        // The amount is read only when the CHID is good, so a bad word reports one problem, with
        // the CHID checked first.
        const std::optional<Money> amount =
            id ? Payment::readAmount(word.mid(eq + 1), QLocale::c(), &error) : std::nullopt;
        if (!id) {
            err << "keystead-admin: --apply needs CHID=AMOUNT, not \"" << word << "\"\n" << usage;
            return 2;
        }
        if (!amount) {
            err << "keystead-admin: --apply " << word << ": " << error << '\n' << usage;
            return 2;
        }
        // Duplicates are refused before any database work; e.g. "12=100 12=5" stops with "charge
        // 12 is applied to twice".
        for (const auto& a : applies) {
            if (a.first == chId) {
                err << "keystead-admin: charge " << chId << " is applied to twice\n" << usage;
                return 2;
            }
        }
        applies << qMakePair(chId, *amount);
    }

    // chId tracks the charge being applied so that a PaymentRefused thrown by apply() can name it;
    // it is reset to 0 before confirm so that refusals from there are not blamed on the last
    // charge.
    int chId = 0;
    try {
        Database db;
        const std::optional<PaymentUnit> unit = unitFor(db, parsed->path, *tid, err);
        if (!unit)
            return 1;
        Payment payment(db, *unit);
        // Without --date, the Payment keeps whatever date it set for itself.
        if (date.isValid())
            payment.date = date;
        payment.checkNo = parsed->options.value(QStringLiteral("--check-no"));
        payment.cardNo = parsed->options.value(QStringLiteral("--card-no"));
        payment.setReceived(cash, check, card);
        for (const auto& [id, amount] : applies) {
            chId = id;
            payment.apply(id, amount);
        }
        chId = 0;
        // The payment is refused when the staged amounts add up to zero, before confirm() can
        // write anything.
        if (payment.totals().applied.isZero()) {
            err << "keystead-admin: nothing is applied to any charge; no payment was recorded\n";
            return 1;
        }
        // confirm() writes the payment, and the summary below is built from its result rather than
        // from the options.
        const PaymentResult r = payment.confirm();
        out << "Payment " << r.transId << " of " << SqlDate(r.date) << " from tenant " << r.tId
            << " for " << unitText(*unit) << ": received " << r.payTotal.format() << " (cash "
            << r.cash.format() << ", check " << r.check.format();
        if (!payment.checkNo.isEmpty())
            out << " no. " << payment.checkNo;
        out << ", card " << r.card.format();
        if (!payment.cardNo.isEmpty())
            out << " no. " << payment.cardNo;
        out << "), applied " << r.applied.format() << " of " << r.dueTotal.format() << " due"
            << (unit->hasAgreement() ? "" : "; the unit has no rental agreement") << ".\n";
        // "Still owed" is the amount owed before this payment minus what it paid; e.g. 100.00 owed
        // and 60.00 paid prints 40.00.
        for (const PaymentLine& l : r.lines)
            out << "  charge " << l.chId << " " << l.type << " due " << SqlDate(l.forDate)
                << ": paid " << l.paid.format() << ", still owed "
                << (l.owedBefore - l.paid).format() << " (cashbook entry " << l.accId
                << ", payment line " << l.payId << ")\n";
        return 0;
    } catch (const PaymentRefused& e) {
        err << "keystead-admin: ";
        // chId is non-zero only when the refusal came from apply().
        if (chId)
            err << "charge " << chId << ": ";
        err << e.message() << "\nNothing was written.\n";
    } catch (const DbError& e) {
        err << "keystead-admin: the payment failed; nothing was written:\n" << e.message() << '\n';
    }
    return 1;
}
