/*
 * Builds the tenant statement and the owner statement as Report layouts from data that has already
 * been loaded, and registers both in the report catalogue. Each statement gets a letterhead title
 * block, column headings tied to detail fields by addColumns, rows held in memory behind
 * rowsFactory, and a summary band of captioned totals. The owner statement also groups its units
 * by BUILDID with building sums and writes its own CSV lines through ownerCsv. The catalogue
 * makers load the data and turn a StatementRefused into the problem text with a null report.
 */
#include "ledger/StatementReports.h"

#include "data/Database.h"
#include "data/SqlText.h"
#include "ledger/OwnerAccount.h"
#include "ledger/TenantStatement.h"
#include "reports/Letterhead.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportFramework.h"
#include "reports/ReportLayout.h"
#include "reports/ReportText.h"
#include "reports/RowSource.h"

namespace StatementReports {

namespace {

// Every full-width label and rule spans from 0 to W.
constexpr double W = Report::BodyWidth;
const ReportFont Normal{9};
const ReportFont Bold{9, true};
const ReportFont TitleFont{14, true};

// The Money value itself goes into the QVariant, and the Money masks of the detail fields and the
// CSV writer read it from there.
QVariant money(const Money& m)
{
    return QVariant::fromValue(m);
}

// A caption and a value on one line of a band, the value right-aligned at the given column.
void line(ReportBand& band, double y, const QString& caption, const QString& value,
          const QString& name, bool bold = false, double valueX = 400)
{
    // The caption runs from 0 to 10 short of valueX, and the value runs from valueX to W. With
    // valueX 80, the caption is 70 wide and the value starts at 80; callers that want the value
    // left-aligned change its align afterwards.
    band.label(caption, {0, y, valueX - 10, 13}, ReportAlign::Left, bold ? Bold : Normal);
    band.label(value, {valueX, y, W - valueX, 13}, ReportAlign::Right, bold ? Bold : Normal).name =
        name;
}

// Column headings at y in HEADINGS and the matching fields in the detail band.
struct Column
{
    // heading is the text shown at the top; column is the row source column that the detail field
    // reads.
    const char* heading;
    const char* column;
    double x;
    double width;
    ReportAlign align;
    ReportMask mask;
};

void addColumns(Report& r, double y, const QList<Column>& cols)
{
    for (const Column& c : cols) {
        // Each heading label is named after its column, e.g. "DATE" gives "dateHeading", and the
        // detail field keeps that name and text in headingItem and heading, which ties each field
        // to its label.
        const QString name = QString::fromLatin1(c.column).toLower() + QStringLiteral("Heading");
        r.columnHeader.label(QLatin1String(c.heading), {c.x, y, c.width, 12}, c.align, Bold).name =
            name;
        ReportItem& f =
            r.detail.field(QLatin1String(c.column), {c.x, 0, c.width, 12}, c.mask, c.align, Normal);
        f.headingItem = name;
        f.heading = QLatin1String(c.heading);
    }
    // The rule sits 14 below the headings' top and the band ends 4 below it; a detail line is 13
    // high for fields 12 high.
    r.columnHeader.rule(y + 14, 0, W);
    r.columnHeader.height = y + 18;
    r.detail.height = 13;
}

double titleBlock(Report& r, const QStringList& ownerInfo, const QString& title)
{
    // Letterhead::add returns the y below the letterhead. The title goes 6 lower and is 20 high,
    // and the returned y leaves 6 more below it.
    double y = Letterhead::add(r.title, ownerInfo) + 6;
    r.title.label(title, {0, y, W, 20}, ReportAlign::Center, TitleFont).name =
        QStringLiteral("title");
    return y + 26;
}

QString period(const QDate& from, const QDate& to)
{
    return DateRange::periodLine(from, to);
}

// The owner statement for a spreadsheet: what the printed one shows, a line each, named in
// the first column: the units with each building's total after them, then the account.
void ownerCsv(const OwnerAccount& a, const std::function<void(const QStringList&)>& line)
{
    // Ten cells per line: five that describe the line, then the five amounts in the order the add
    // lambda writes them.
    line({QStringLiteral("Kind"), QStringLiteral("Building"), QStringLiteral("Apt/Suite"),
          QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Income"),
          QStringLiteral("Expenses"), QStringLiteral("To owner"), QStringLiteral("Reserve"),
          QStringLiteral("Amount")});
    // AMOUNTS: income, expenses, to owner, reserve, amount; a null one is left blank.
    const auto add = [&](const QString& kind, const QString& building, const QString& suite,
                         const QDate& date, const QString& description,
                         const QVariantList& amounts) {
        QStringList cells{kind, building, suite, ReportText::csv(date, ReportMask::Plain),
                          description};
        // Exactly five amount cells are always written; amounts.value(i) past the list's end is an
        // invalid QVariant, so a unit line given two amounts leaves the last three blank.
        for (int i = 0; i < 5; ++i)
            cells << ReportText::csv(amounts.value(i), ReportMask::Money);
        line(cells);
    };
    const QVariant none;
    for (qsizetype i = 0; i < a.units.size(); ++i) {
        const OwnerAccount::Unit& u = a.units[i];
        add(QStringLiteral("Unit"), u.building, u.suite, QDate(), QString(),
            {money(u.income), money(u.expenses)});
        // A building total is written only after the last unit of a run that shares a buildId,
        // that is, when the next unit has another buildId or there is no next unit.
        if (i + 1 < a.units.size() && a.units[i + 1].buildId == u.buildId)
            continue;
        Money income, expenses;
        // The sum covers every unit in the list with this buildId, not only the run just ended.
        for (const OwnerAccount::Unit& v : a.units) {
            if (v.buildId == u.buildId) {
                income += v.income;
                expenses += v.expenses;
            }
        }
        add(QStringLiteral("Building total"), u.building, QString(), QDate(), QString(),
            {money(income), money(expenses)});
    }
    // A total line fills only the fifth amount cell, Amount.
    const auto total = [&](const QString& kind, const Money& amount,
                           const QString& description = QString()) {
        add(kind, QString(), QString(), QDate(), description,
            {none, none, none, none, money(amount)});
    };
    total(QStringLiteral("Income collected"), a.income);
    total(QStringLiteral("Expenses paid"), a.expenses);
    total(QStringLiteral("Management fee"), a.managementFee,
          QStringLiteral("%1 % of %2").arg(a.feePercent.toSql(), a.income.toSql()));
    for (const OwnerAccount::Fee& f : a.fees)
        add(QStringLiteral("Fee"), QString(), QString(), f.date, f.description,
            {none, none, none, none, money(f.amount)});
    total(QStringLiteral("Fees charged"), a.feesCharged);
    for (const OwnerAccount::Disbursement& d : a.disbursements)
        add(QStringLiteral("Disbursement"), QString(), QString(), d.date, d.reference,
            {none, none, money(d.toOwner), money(d.reserve), money(d.toOwner + d.reserve)});
    total(QStringLiteral("Disbursements made"), a.disbursed);
    total(QStringLiteral("Balance due to the owner"), a.balance);
}

} // namespace

std::unique_ptr<Report> tenantStatement(const TenantStatement& s, const QStringList& ownerInfo)
{
    auto r = std::make_unique<Report>(QStringLiteral("Tenant Statement"));
    double y = titleBlock(*r, ownerInfo, QStringLiteral("Statement of Account"));
    line(r->title, y, QStringLiteral("Tenant:"),
         s.tenantName + (s.tenantNumber.isEmpty()
                             ? QString()
                             : QStringLiteral(" (") + s.tenantNumber + QLatin1Char(')')),
         QStringLiteral("tenant"), false, 80);
    r->item(QStringLiteral("tenant"))->align = ReportAlign::Left;
    y += 15;
    // The building, then ", Apt/Suite" and the suite when there is one; "Tower" with suite "4B"
    // gives "Tower, Apt/Suite 4B", and an empty building gives just "Apt/Suite 4B".
    QString unit = s.building;
    if (!s.suite.isEmpty())
        unit += (unit.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("Apt/Suite ") +
                s.suite;
    line(r->title, y, QStringLiteral("Unit:"), unit, QStringLiteral("unit"), false, 80);
    r->item(QStringLiteral("unit"))->align = ReportAlign::Left;
    y += 15;
    line(r->title, y, QStringLiteral("Period:"), period(s.from, s.to), QStringLiteral("period"),
         false, 80);
    r->item(QStringLiteral("period"))->align = ReportAlign::Left;
    r->title.height = y + 20;

    // Each column starts 4 past the end of the one before: 0+70 gives 74, 74+185 gives 263, 263+82
    // gives 349, 349+82 gives 435. The summary below reuses 263, 349 and 435 so that its totals
    // line up with the columns.
    addColumns(*r, 0,
               {{"Date", "DATE", 0, 70, ReportAlign::Left, ReportMask::Plain},
                {"Description", "DESCRIPTION", 74, 185, ReportAlign::Left, ReportMask::Plain},
                {"Charges", "CHARGED", 263, 82, ReportAlign::Right, ReportMask::Money},
                {"Payments", "PAID", 349, 82, ReportAlign::Right, ReportMask::Money},
                {"Balance", "BALANCE", 435, 88, ReportAlign::Right, ReportMask::Money}});

    // These names must match the column names given to addColumns, because the detail fields read
    // the rows by them.
    const QStringList columns = {QStringLiteral("DATE"), QStringLiteral("DESCRIPTION"),
                                 QStringLiteral("CHARGED"), QStringLiteral("PAID"),
                                 QStringLiteral("BALANCE")};
    QList<QVariantList> rows;
    // The first row is dated from, has no charge or payment, and shows the opening balance in the
    // Balance column.
    rows << QVariantList{s.from, QStringLiteral("Balance brought forward"), QVariant(), QVariant(),
                         money(s.opening)};
    for (const StatementLine& l : s.lines) {
        // A payment line fills only Payments; a charge or late fee line fills only Charges.
        rows << QVariantList{
            l.date, l.description, l.kind == StatementLine::Payment ? QVariant() : money(l.charged),
            l.kind == StatementLine::Payment ? money(l.paid) : QVariant(), money(l.balance)};
    }
    // The factory holds its own copies of columns and rows, so each call gives a fresh row source
    // that does not depend on the statement passed in.
    r->rowsFactory = [columns, rows]() -> std::unique_ptr<RowSource> {
        return std::make_unique<MemoryRowSource>(columns, rows);
    };

    r->summary.rule(3, 0, W);
    r->summary.label(QStringLiteral("Totals"), {0, 8, 200, 13}, ReportAlign::Left, Bold);
    r->summary.label(s.charged.format(), {263, 8, 82, 13}, ReportAlign::Right, Bold).name =
        QStringLiteral("totalCharged");
    r->summary.label(s.paid.format(), {349, 8, 82, 13}, ReportAlign::Right, Bold).name =
        QStringLiteral("totalPaid");
    line(r->summary, 28, QStringLiteral("Balance brought forward"), s.opening.format(),
         QStringLiteral("opening"), false, 435);
    line(r->summary, 43, QStringLiteral("Closing balance ") + ReportText::shortDate(s.to),
         s.closing.format(), QStringLiteral("closing"), true, 435);
    r->summary.height = 62;
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> ownerStatement(const OwnerAccount& a, const QStringList& ownerInfo)
{
    auto r = std::make_unique<Report>(QStringLiteral("Owner Statement"));
    double y = titleBlock(*r, ownerInfo, QStringLiteral("Owner Statement"));
    // A blank or whitespace-only name shows the code alone; otherwise the line reads "name
    // (code)".
    QString owner = a.name.trimmed().isEmpty()
                        ? a.code
                        : a.name + QStringLiteral(" (") + a.code + QLatin1Char(')');
    line(r->title, y, QStringLiteral("Owner:"), owner, QStringLiteral("owner"), false, 80);
    r->item(QStringLiteral("owner"))->align = ReportAlign::Left;
    y += 15;
    line(r->title, y, QStringLiteral("Period:"), period(a.from, a.to), QStringLiteral("period"),
         false, 80);
    r->item(QStringLiteral("period"))->align = ReportAlign::Left;
    r->title.height = y + 20;

    // Apt/Suite starts at 12, indented under the building name that the group header puts at 0.
    addColumns(*r, 0,
               {{"Apt/Suite", "SUITE", 12, 302, ReportAlign::Left, ReportMask::Plain},
                {"Income", "INCOME", 318, 100, ReportAlign::Right, ReportMask::Money},
                {"Expenses", "EXPENSES", 423, 100, ReportAlign::Right, ReportMask::Money}});
    // The lambda keeps its own copy of the account, so CSV lines can still be written after the
    // caller's account is gone.
    r->csvLines = [a](const std::function<void(const QStringList&)>& line) { ownerCsv(a, line); };

    // BUILDID and BUILDING have no detail field: BUILDID drives the building group and BUILDING
    // feeds its header.
    const QStringList columns = {QStringLiteral("BUILDID"), QStringLiteral("BUILDING"),
                                 QStringLiteral("SUITE"), QStringLiteral("INCOME"),
                                 QStringLiteral("EXPENSES")};
    QList<QVariantList> rows;
    for (const OwnerAccount::Unit& u : a.units)
        rows << QVariantList{u.buildId, u.building, u.suite, money(u.income), money(u.expenses)};
    r->rowsFactory = [columns, rows]() -> std::unique_ptr<RowSource> {
        return std::make_unique<MemoryRowSource>(columns, rows);
    };

    // The group breaks where BUILDID changes. Its footer rule spans 318 to 523, over Income and
    // Expenses, and sums both columns at their positions.
    ReportGroup building;
    building.name = QStringLiteral("building");
    building.column = QStringLiteral("BUILDID");
    building.header.height = 16;
    building.header.field(QStringLiteral("BUILDING"), {0, 2, 300, 13}, ReportMask::Plain,
                          ReportAlign::Left, Bold);
    building.footer.height = 18;
    building.footer.rule(1, 318, 205);
    building.footer.label(QStringLiteral("Building total"), {204, 4, 110, 13}, ReportAlign::Left,
                          Bold);
    building.footer.sum(QStringLiteral("INCOME"), {318, 4, 100, 13}, ReportMask::Money,
                        ReportAlign::Right, Bold);
    building.footer.sum(QStringLiteral("EXPENSES"), {423, 4, 100, 13}, ReportMask::Money,
                        ReportAlign::Right, Bold);
    r->groups.push_back(building);

    ReportBand& s = r->summary;
    s.rule(3, 0, W);
    double sy = 8;
    // Each line puts its value at 423, under Expenses, and moves down 15.
    const auto add = [&](const QString& caption, const QString& value, const char* name,
                         bool bold = false) {
        line(s, sy, caption, value, QLatin1String(name), bold, 423);
        sy += 15;
    };
    add(QStringLiteral("Income collected"), a.income.format(), "income", true);
    add(QStringLiteral("Expenses paid"), a.expenses.format(), "expenses");
    add(QStringLiteral("Management fee, %1 % of %2").arg(a.feePercent.format(), a.income.format()),
        a.managementFee.format(), "managementFee");
    for (const OwnerAccount::Fee& f : a.fees)
        add(QStringLiteral("Fee %1: %2").arg(ReportText::shortDate(f.date), f.description),
            f.amount.format(), "fee");
    add(QStringLiteral("Fees charged"), a.feesCharged.format(), "feesCharged");
    for (const OwnerAccount::Disbursement& d : a.disbursements)
        add(QStringLiteral("Disbursement %1%2: owner %3, reserve %4")
                .arg(ReportText::shortDate(d.date),
                     d.reference.isEmpty() ? QString() : QStringLiteral(", ") + d.reference,
                     d.toOwner.format(), d.reserve.format()),
            (d.toOwner + d.reserve).format(), "disbursement");
    add(QStringLiteral("Disbursements made"), a.disbursed.format(), "disbursed");
    // A short rule from 300 to the right edge separates the balance; the extra 6 leave room for
    // it.
    s.rule(sy + 2, 300, W - 300);
    sy += 6;
    add(QStringLiteral("Balance due to the owner"), a.balance.format(), "balance", true);
    // The band ends 4 below the balance line.
    s.height = sy + 4;
    r->addPageFooter();
    return r;
}

namespace {

std::unique_ptr<Report> makeTenant(Database& db, const ReportCatalogue::Selection& sel,
                                   QString* problem)
{
    try {
        return tenantStatement(TenantStatement::load(db, *sel.tenant, sel.from, sel.to),
                               Letterhead::load(db));
    } catch (const StatementRefused& e) {
        *problem = e.message();
        return nullptr;
    }
}

std::unique_ptr<Report> makeOwner(Database& db, const ReportCatalogue::Selection& sel,
                                  QString* problem)
{
    // Exactly one owner is required; none or several gives the problem text and no report.
    if (sel.owners.size() != 1) {
        *problem = QStringLiteral("the owner statement is for one owner: give --owner N");
        return nullptr;
    }
    try {
        return ownerStatement(OwnerAccount::load(db, sel.owners.first(), sel.from, sel.to),
                              Letterhead::load(db));
    } catch (const StatementRefused& e) {
        *problem = e.message();
        return nullptr;
    }
}

} // namespace

void addToCatalogue()
{
    // Both reports take the same three options in both of their option lists.
    const QStringList range = {QStringLiteral("--from"), QStringLiteral("--to")};
    ReportCatalogue::add({QStringLiteral("tenant-statement"),
                          QStringLiteral("a tenant's statement of account"),
                          {QStringLiteral("--tenant"), range[0], range[1]},
                          {QStringLiteral("--tenant"), range[0], range[1]},
                          &makeTenant});
    ReportCatalogue::add({QStringLiteral("owner-statement"),
                          QStringLiteral("an owner's account: income, fees, disbursements"),
                          {QStringLiteral("--owner"), range[0], range[1]},
                          {QStringLiteral("--owner"), range[0], range[1]},
                          &makeOwner});
}

} // namespace StatementReports
