/*
 * Builds and outputs the receipt of one stored payment. load reads the payment's TRANS row, and
 * storedLines rebuilds each charge line from its PAYMENTS rows, with what the charge owed at that
 * time. The TRepInvoice constructor turns both into a report: fixed labels for tenant, unit,
 * invoice number, date and totals, plus detail lines drawn from an in-memory row source.
 * produceStored chains these steps for a transaction number and sends the result to the preview or
 * the printer, turning a missing payment or any failure into a message and a false result.
 * printStored and previewStored choose only the output and the failure text.
 */
#include "reports/TRepInvoice.h"

#include "data/Database.h"
#include "data/SqlText.h"
#include "reports/Letterhead.h"
#include "reports/ReportOutput.h"
#include "reports/ReportText.h"
#include "reports/RowSource.h"
#include "shell/AppState.h"
#include "shell/Messages.h"

#include <QSqlQuery>

namespace {

// Binds VALUES to the statement's placeholders by position, the first value to the first "?", and
// then executes. The query is returned before its first row.
QSqlQuery run(Database& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    db.execPrepared(q);
    return q;
}

// TENANTS.ID and "LASTNAME, FIRSTNAME"; both empty when the tenant row is gone.
QPair<QString, QString> tenantOf(Database& db, int tid)
{
    QSqlQuery q =
        run(db, QStringLiteral("select id, lastname, firstname from tenants where tid = ?"), {tid});
    // A missing tenant row gives two empty strings through the value-initialised pair.
    if (!nextRow(q))
        return {};
    return {q.value(0).toString(),
            q.value(1).toString() + QStringLiteral(", ") + q.value(2).toString()};
}

// Label and value side by side, the value named for later changes and tests.
void pair(ReportBand& band, const QString& label, const QString& value, const char* name, double x,
          double y, double labelWidth, double valueWidth)
{
    const ReportFont f{10};
    band.label(label, {x, y, labelWidth, 13}, ReportAlign::Left, f);
    // The value sits directly right of its label at x + labelWidth. NAME is a plain Latin-1 C
    // string.
    band.label(value, {x + labelWidth, y, valueWidth, 13}, ReportAlign::Left, f).name =
        QLatin1String(name);
}

// A money amount of the summary: label on the left, "###,##0.00" right-aligned.
void amount(ReportBand& band, const QString& label, const Money& value, const char* name, double x,
            double y)
{
    const ReportFont f{10};
    band.label(label, {x, y, 80, 13}, ReportAlign::Left, f);
    // The label takes 80 and the right-aligned value the next 100, so amounts placed at the same x
    // line up on their right edge.
    ReportItem& v = band.label(value.format(), {x + 80, y, 100, 13}, ReportAlign::Right, f);
    v.name = QLatin1String(name);
}

} // namespace

std::optional<InvoicePayment> InvoicePayment::load(Database& db, int transId)
{
    QSqlQuery q = run(db,
                      QStringLiteral("select transid, tdate, apid, tid, duetotal, paytotal, cash, "
                                     "mycheck, ccard from trans where transid = ?"),
                      {transId});
    // A missing row is not an error: callers get nullopt and decide what to show.
    if (!nextRow(q))
        return std::nullopt;
    InvoicePayment p;
    p.transId = q.value(0).toInt();
    p.date = q.value(1).toDate();
    p.apid = q.value(2).toInt();
    p.tid = q.value(3).toInt();
    p.dueTotal = Money::fromVariant(q.value(4));
    p.payTotal = Money::fromVariant(q.value(5));
    p.cash = Money::fromVariant(q.value(6));
    p.check = Money::fromVariant(q.value(7));
    p.creditCard = Money::fromVariant(q.value(8));
    return p;
}

QList<InvoiceLine> TRepInvoice::storedLines(Database& db, int transId)
{
    // Later payments on a charge lowered what it owes; a void puts its payment back and
    // removes its lines, so what the charge owes now plus the payments from this one on is
    // what it owed when this one was made. A charge deleted since counts as owing nothing.
    QSqlQuery q = run(db,
                      QStringLiteral("select p.fordate, p.type, p.amount, %1 "
                                     "from payments p where p.transid = ? order by p.payid")
                          .arg(sqlExact(QStringLiteral(
                              "coalesce((select c.amt from charges c where c.chid = p.chid), 0) + "
                              "(select sum(l.amount) from payments l "
                              "where l.chid = p.chid and l.transid >= p.transid)"))),
                      {transId});
    QList<InvoiceLine> lines;
    // Rows come in payid order. Column 3, the computed amount owed before this payment, becomes
    // the line's amount, and column 2, the part this payment applied, becomes paid. For example, a
    // charge that now owes 20, was paid 50 by this payment and 30 by a later one, shows 100 owed
    // and 50 paid.
    while (nextRow(q))
        lines.append({q.value(0).toDate(), q.value(1).toString(), Money::fromVariant(q.value(3)),
                      Money::fromVariant(q.value(2))});
    return lines;
}

TRepInvoice::TRepInvoice(Database& db, const QStringList& ownerInfo, const InvoicePayment& payment,
                         const QList<InvoiceLine>& lines)
    : Report(QStringLiteral("Invoice %1").arg(payment.transId))
{
    this->db = &db;
    // Each line becomes a row ordered FORDATE, TYPE, AMT, APPLIED, matching the column names below
    // and the detail fields that read them. Money values go in as a QVariant holding Money.
    QList<QVariantList> rows;
    for (const InvoiceLine& l : lines)
        rows << QVariantList{l.forDate, l.type, QVariant::fromValue(l.amount),
                             QVariant::fromValue(l.paid)};
    // The rows are copied into the factory, so each call returns a fresh source that starts from
    // the first line again and no longer depends on LINES.
    rowsFactory = [rows] {
        return std::make_unique<MemoryRowSource>(
            QStringList{QStringLiteral("FORDATE"), QStringLiteral("TYPE"), QStringLiteral("AMT"),
                        QStringLiteral("APPLIED")},
            rows);
    };

    const auto [tenantId, tenantName] = tenantOf(db, payment.tid);
    QString building, suite;
    // The left join keeps a unit whose building row is gone: the suite still prints and the
    // building is blank. An unknown apid leaves both blank.
    QSqlQuery unit = run(db,
                         QStringLiteral("select buildings.description, apartments.suite "
                                        "from apartments left join buildings "
                                        "on buildings.buildid = apartments.bid "
                                        "where apartments.apid = ?"),
                         {payment.apid});
    if (nextRow(unit)) {
        building = unit.value(0).toString();
        suite = unit.value(1).toString();
    }

    // Four label rows 16 apart run down the left from top, and the invoice number and date sit at
    // x 330 in the first two rows. The rule at top + 70 lies under the fourth row (top + 48, 13
    // high), and the band ends 6 below it.
    const double top = Letterhead::add(title, ownerInfo) + 4;
    pair(title, QStringLiteral("Tenant #: "), tenantId, "tenantNumber", 0, top, 70, 220);
    pair(title, QStringLiteral("Name:"), tenantName, "tenantName", 0, top + 16, 70, 220);
    pair(title, QStringLiteral("Building:"), building, "building", 0, top + 32, 70, 220);
    pair(title, QStringLiteral("Apt #:"), suite, "suite", 0, top + 48, 70, 220);
    pair(title, QStringLiteral("Invoice #: "), QString::number(payment.transId), "invoiceNumber",
         330, top, 70, 123);
    pair(title, QStringLiteral("Date:"), ReportText::shortDate(payment.date), "invoiceDate", 330,
         top + 16, 70, 123);
    title.rule(top + 70, 0, BodyWidth);
    title.height = top + 76;

    const ReportFont heading{10, true};
    columnHeader.height = 18;
    columnHeader.label(QStringLiteral("Bill Date"), {0, 0, 90, 13}, ReportAlign::Left, heading)
        .name = QStringLiteral("billDateHeading");
    columnHeader.label(QStringLiteral("Category"), {100, 0, 200, 13}, ReportAlign::Left, heading)
        .name = QStringLiteral("categoryHeading");
    columnHeader.label(QStringLiteral("Amt"), {310, 0, 90, 13}, ReportAlign::Right, heading).name =
        QStringLiteral("amtHeading");
    columnHeader.label(QStringLiteral("Paid"), {420, 0, 90, 13}, ReportAlign::Right, heading).name =
        QStringLiteral("paidHeading");

    const ReportFont f{10};
    detail.height = 15;
    detail.field(QStringLiteral("FORDATE"), {0, 0, 90, 13}, ReportMask::Plain, ReportAlign::Left, f)
        .headingItem = QStringLiteral("billDateHeading");
    detail.field(QStringLiteral("TYPE"), {100, 0, 200, 13}, ReportMask::Plain, ReportAlign::Left, f)
        .headingItem = QStringLiteral("categoryHeading");
    detail.field(QStringLiteral("AMT"), {310, 0, 90, 13}, ReportMask::Money, ReportAlign::Right, f)
        .headingItem = QStringLiteral("amtHeading");
    detail
        .field(QStringLiteral("APPLIED"), {420, 0, 90, 13}, ReportMask::Money, ReportAlign::Right,
               f)
        .headingItem = QStringLiteral("paidHeading");

    // A height of 104 leaves room for three rows of amounts, the Signed label at 82 and the
    // signing line at 94 beside it.
    summary.height = 104;
    summary.rule(4, 0, BodyWidth);
    amount(summary, QStringLiteral("Total Due:"), payment.dueTotal, "totalDue", 0, 12);
    amount(summary, QStringLiteral("Total Paid:"), payment.payTotal, "totalPaid", 0, 28);
    // The split of the payment stacks at x 330 in rows 12, 28 and 44, beside the two totals on the
    // left.
    amount(summary, QStringLiteral("Cash:"), payment.cash, "cash", 330, 12);
    amount(summary, QStringLiteral("Check:"), payment.check, "check", 330, 28);
    amount(summary, QStringLiteral("Credit Card:"), payment.creditCard, "creditCard", 330, 44);
    summary.label(QStringLiteral("Signed"), {0, 82, 50, 13}, ReportAlign::Left, f);
    summary.rule(94, 52, 220);

    addPageFooter();
}

namespace {

// Where a produced receipt goes. BySetting follows the user's preview setting; Preview always
// opens the preview.
enum class Shown
{
    BySetting,
    Preview
};

// The receipt of stored payment TRANSID, through the report output. False, with the reason
// shown (after FAILED, when given), when there is no such payment or it could not be laid out
// or printed.
bool produceStored(AppState& state, int transId, Shown shown, const QString& failed = QString())
{
    try {
        const std::optional<InvoicePayment> payment = InvoicePayment::load(state.db, transId);
        if (!payment) {
            Messages::warning(
                QStringLiteral("There is no payment with the invoice number %1.").arg(transId));
            return false;
        }
        TRepInvoice invoice(state.db, state.OwnerInfo, *payment,
                            TRepInvoice::storedLines(state.db, transId));
        // With BySetting, printprev sends the receipt to the preview instead of the printer.
        // Preview ignores the setting.
        if (shown == Shown::Preview || state.settings.printprev)
            ReportOutput::preview(invoice);
        else
            ReportOutput::print(invoice);
        return true;
    } catch (const DbError& e) {
        // Both handlers put FAILED before the error text. An empty FAILED shows the error alone.
        Messages::error(failed + e.message());
    } catch (const std::exception& e) {
        // Any other standard exception, such as one from layout or output, is reported the same
        // way, with its text read as local 8-bit.
        Messages::error(failed + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace

bool TRepInvoice::printStored(AppState& state, int transId)
{
    // The prefix makes an error here tell the user that the payment itself is already stored.
    return produceStored(
        state, transId, Shown::BySetting,
        QStringLiteral("Payment %1 is stored, but its receipt could not be printed:\n")
            .arg(transId));
}

bool TRepInvoice::previewStored(AppState& state, int transId)
{
    // There is no prefix here, so a failed preview shows only the cause.
    return produceStored(state, transId, Shown::Preview);
}
