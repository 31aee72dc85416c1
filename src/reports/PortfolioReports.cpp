/*
 * Builds three report definitions by filling in a Report: where its rows come from (a SQL query
 * with bound dates, or a factory of rows held in memory), a title band, a column header and detail
 * band, optional groups with header and footer bands, a summary band and a page footer. Each
 * column is described once as a Col. columns() lays the headings and detail items out from left to
 * right and returns their left edges. totals() then needs those edges to put each sum under its
 * money column, so it must run after columns() on the same list.
 */
#include "reports/PortfolioReports.h"

#include "data/Money.h"
#include "data/SqlText.h"
#include "overview/PortfolioFigures.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"
#include "reports/ReportText.h"
#include "reports/RowSource.h"

namespace PortfolioReports {

namespace {

constexpr double W = Report::BodyWidth;
const ReportFont Normal{9};
const ReportFont Bold{9, true};
const ReportFont TitleFont{14, true};
constexpr double LineHeight = 13;

using Compute = std::function<QVariant(const ReportRow&)>;

// One report column: with compute set, the detail shows the computed value and column is ignored;
// otherwise it shows the named row column. Width includes a 4-point gap, since every item is drawn
// 4 points narrower than its slot.
struct Col
{
    QString heading;
    double width;
    QString column{};
    Compute compute{};
    ReportMask mask = ReportMask::Plain;
    ReportAlign align = ReportAlign::Left;
};

Col text(const char* heading, double width, const char* column)
{
    // Plain, left-aligned column read straight from the row.
    return {QLatin1String(heading), width, QLatin1String(column)};
}

Col money(const char* heading, double width, const char* column)
{
    // Money column: Money mask, right-aligned, read straight from the row.
    return {QLatin1String(heading), width, QLatin1String(column), {}, ReportMask::Money,
            ReportAlign::Right};
}

// Headings in one band at y, the values of each line in the detail band; returns each
// column's left edge.
QList<double> columns(ReportBand& headings, double y, ReportBand& detail, const QList<Col>& cols)
{
    // Each left edge is the running sum of the earlier widths. The rent roll's widths 40, 100, 66,
    // 66, 58, 58, 62 and 73 give left edges 0, 40, 140, 206, 272, 330, 388 and 450, for a total of
    // 523. The other two reports also add up to 523.
    QList<double> lefts;
    double x = 0;
    for (const Col& c : cols) {
        headings.label(c.heading, {x, y, c.width - 4, 12}, c.align, Bold);
        ReportItem& v =
            c.compute ? detail.expression(c.compute, {x, 0, c.width - 4, 12}, c.align, Normal)
                      : detail.field(c.column, {x, 0, c.width - 4, 12}, c.mask, c.align, Normal);
        // The mask is set on the item afterwards because expression() takes no mask. Each item
        // also carries its column's heading.
        v.mask = c.mask;
        v.heading = c.heading;
        lefts << x;
        x += c.width;
    }
    // Bands only grow here. With headings at y 14, the header band is at least 30 high.
    headings.height = std::max(headings.height, y + 16);
    detail.height = std::max(detail.height, LineHeight);
    return lefts;
}

void title(Report& r, const QString& text, const QString& period)
{
    // Title 20 points high at the top, period line from y 22; the band is 42 high to leave a gap
    // below.
    r.title.label(text, {0, 0, W, 20}, ReportAlign::Center, TitleFont).name =
        QStringLiteral("title");
    r.title.label(period, {0, 22, W, 13}, ReportAlign::Center, Normal).name =
        QStringLiteral("period");
    r.title.height = 42;
}

// Sums of the money columns under their values, with a caption on the left.
void totals(ReportBand& band, const QString& caption, const QList<Col>& cols,
            const QList<double>& lefts, bool count)
{
    // A rule at y 2 across the body, then the captions and sums on one line at y 6. With a count,
    // the caption takes 0 to 60 and the count 60 to 120. Without one, the caption gets 160.
    band.height = 22;
    band.rule(2, 0, W);
    band.label(caption, {0, 6, count ? 60.0 : 160.0, 12}, ReportAlign::Left, Bold);
    if (count)
        band.count({60, 6, 60, 12}, ReportAlign::Left, Bold);
    for (int i = 0; i < cols.size(); ++i) {
        const Col& c = cols.at(i);
        // Only money columns are summed; text and computed text columns stay blank in the totals.
        if (c.mask != ReportMask::Money)
            continue;
        ReportItem& s = band.sum(c.column, {lefts.at(i), 6, c.width - 4, 12}, ReportMask::Money,
                                 ReportAlign::Right, Bold);
        // A column's compute, if it has one, goes to the sum item as well as its column name.
        s.expression = c.compute;
    }
}

std::unique_ptr<Report> make(Database& db, const QString& caption)
{
    auto r = std::make_unique<Report>(caption);
    // The report holds only the address of db, so the database must outlive the report.
    r->db = &db;
    return r;
}

QString andBid(const QString& bidCondition)
{
    // A blank or all-space condition adds nothing. Otherwise "bid = 3" becomes " and (bid = 3)".
    // The parentheses keep an "or" inside it from escaping the clause, and each query ends in
    // "where 1 = 1" so there is always a clause to extend.
    return bidCondition.trimmed().isEmpty() ? QString()
                                            : QStringLiteral(" and (%1)").arg(bidCondition);
}

} // namespace

std::unique_ptr<Report> rentRoll(Database& db, const QString& bidCondition, const QDate& today)
{
    auto r = make(db, QStringLiteral("Rent Roll"));
    // A unit is let when it has a tenant and an agreement; its rent is then the agreement's,
    // else the asking rent. The balance is what the tenant owes for the unit, due by today.
    r->headQuery = r->query =
        QStringLiteral(
            "select buildings.buildid, buildings.description as building, apartments.apid, "
            "apartments.suite, tenants.lastname, tenants.firstname, agreements.leasestart, "
            "agreements.leaseend, ") +
        sqlExact(QStringLiteral("case when agreements.rid is null then apartments.rent else "
                                "agreements.rent end")) +
        QStringLiteral(" as rent, (select ") + sqlExact(QStringLiteral("sum(d.amount)")) +
        QStringLiteral(" from deposits d where d.tid = tenants.tid) as deposit, (select ") +
        sqlExact(QStringLiteral("sum(c.amt)")) +
        QStringLiteral(
            " from charges c where c.tid = tenants.tid and c.amt > 0 and c.apid + 0 = "
            "apartments.apid and c.fordate + 0 <= ?) as balance, trim(case when tenants.tid is "
            "null "
            "then "
            "'Vacant' when agreements.leaseend < ? then 'Lease ended' else 'Occupied' end) as "
            "status from apartments join buildings on buildings.buildid = apartments.bid left "
            "join agreements on agreements.rid = apartments.agreeid and apartments.tid > 0 and "
            "apartments.agreeid > 0 left join tenants on tenants.tid = apartments.tid and "
            "agreements.rid is not null where 1 = 1") +
        andBid(bidCondition) +
        QStringLiteral(" order by buildings.description, buildings.buildid, apartments.suite, "
                       "apartments.apid");
    // The two placeholders, in query order: charges dated on or before today count toward the
    // balance, and a lease ending before today gives "Lease ended".
    r->bindings = {today, today};
    title(*r, QStringLiteral("Rent Roll"), QStringLiteral("As of ") + ReportText::shortDate(today));

    // "Smith" and "Ann" give "Smith, Ann". With either name empty, the other one stands alone. A
    // vacant unit has neither name, so its Tenant cell is empty.
    const Compute tenant = [](const ReportRow& row) -> QVariant {
        const QString last = row.text(QStringLiteral("LASTNAME")).trimmed();
        const QString first = row.text(QStringLiteral("FIRSTNAME")).trimmed();
        if (last.isEmpty() || first.isEmpty())
            return last + first;
        return last + QStringLiteral(", ") + first;
    };
    // Dates take 66 points: the longest short date format ("15 Nov 2008").
    const QList<Col> cols = {text("Unit", 40, "SUITE"),
                             {QStringLiteral("Tenant"), 100, QString(), tenant},
                             text("Lease start", 66, "LEASESTART"),
                             text("Lease end", 66, "LEASEEND"),
                             money("Rent", 58, "RENT"),
                             money("Deposit", 58, "DEPOSIT"),
                             money("Balance", 62, "BALANCE"),
                             text("Status", 73, "STATUS")};
    // Headings on the first line of the column header, since the rent roll has nothing above them.
    const QList<double> lefts = columns(r->columnHeader, 0, r->detail, cols);

    ReportGroup building;
    building.name = QStringLiteral("building");
    // Groups break on the building's id, not its name, so two buildings with the same description
    // still get separate groups. The query orders by description, then id, which keeps each
    // building's rows together.
    building.column = QStringLiteral("BUILDID");
    building.header.height = 18;
    building.header.field(QStringLiteral("BUILDING"), {0, 4, W, 12}, ReportMask::Plain,
                          ReportAlign::Left, Bold);
    // Each building's footer counts its units and sums rent, deposit and balance. The summary does
    // the same over every unit.
    totals(building.footer, QStringLiteral("Units:"), cols, lefts, true);
    r->groups.push_back(std::move(building));
    totals(r->summary, QStringLiteral("All units:"), cols, lefts, true);
    r->csvField(QStringLiteral("Building"), QStringLiteral("BUILDING"));
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> agedReceivables(Database& db, const QString& bidCondition, const QDate& day)
{
    using namespace PortfolioFigures;
    auto r = make(db, QStringLiteral("Aged Receivables"));
    const QStringList bandColumns = {QStringLiteral("CURRENT"), QStringLiteral("DAYS1_30"),
                                     QStringLiteral("DAYS31_60"), QStringLiteral("DAYS61_90"),
                                     QStringLiteral("OVER90")};
    // The figures the overview shows, summed by tenant in the database: a line per tenant.
    Database* database = &db;
    const Scope scope = Scope::condition(bidCondition);
    // The factory captures the database's address, the scope, the day and the band names by value,
    // so it can run whenever the report asks for rows, as long as the database lives.
    r->rowsFactory = [database, scope, day, bandColumns]() -> std::unique_ptr<RowSource> {
        QList<QVariantList> rows;
        // Each row's values must follow the column names given below: id, name, building, suite,
        // one value per age band in band order, then the total.
        for (const TenantArrears& t : arrearsByTenant(*database, scope, day)) {
            QVariantList row{t.tenantId, t.name(), t.building, t.suite};
            // Nothing owed at an age prints as a blank.
            for (const Money& m : t.owed)
                row << (m.isZero() ? QVariant() : QVariant::fromValue(m));
            // The total is always filled in, even where every band is blank.
            row << QVariant::fromValue(t.total());
            rows << row;
        }
        return std::make_unique<MemoryRowSource>(
            QStringList{QStringLiteral("TID"), QStringLiteral("TENANT"), QStringLiteral("BUILDING"),
                        QStringLiteral("SUITE")} +
                bandColumns + QStringList{QStringLiteral("TOTAL")},
            rows);
    };
    title(*r, QStringLiteral("Aged Receivables"),
          QStringLiteral("As of ") + ReportText::shortDate(day));
    const Compute unit = [](const ReportRow& row) -> QVariant {
        const QString b = row.text(QStringLiteral("BUILDING"));
        const QString s = row.text(QStringLiteral("SUITE"));
        // "Elm Court" and "4B" give "Elm Court, 4B". When either part is empty, the other stands
        // alone.
        return b.isEmpty() || s.isEmpty() ? b + s : b + QStringLiteral(", ") + s;
    };
    QList<Col> cols = {text("Tenant", 105, "TENANT"),
                       {QStringLiteral("Unit"), 88, QString(), unit}};
    // Labels in the same order as bandColumns: index i names the band whose values sit in
    // bandColumns[i].
    static const char* const ages[AgeBandCount] = {"Current", "1-30", "31-60", "61-90", "Over 90"};
    for (int band = 0; band < AgeBandCount; ++band) {
        // Built by hand because money() takes a C string, while the band's column name is already
        // a QString.
        Col c{QLatin1String(ages[band]), 54, bandColumns.at(band)};
        c.mask = ReportMask::Money;
        c.align = ReportAlign::Right;
        cols << c;
    }
    cols << money("Total", 60, "TOTAL");
    // The caption spans the four overdue bands. It starts after Tenant, Unit and Current (105 + 88
    // + 54 = 247) and is 4 × 54 − 4 = 212 wide, keeping the usual 4-point gap. This is why the
    // headings below go at y 14.
    r->columnHeader.label(QStringLiteral("Days past due"), {105 + 88 + 54, 0, 4 * 54 - 4, 12},
                          ReportAlign::Center, Bold);
    const QList<double> lefts = columns(r->columnHeader, 14, r->detail, cols);
    // There are no groups here, so the only totals are the summary's: a tenant count and a sum of
    // every band and the total.
    totals(r->summary, QStringLiteral("Tenants:"), cols, lefts, true);
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> propertyIncome(Database& db, const QString& bidCondition, const QDate& from,
                                       const QDate& to)
{
    auto r = make(db, QStringLiteral("Income Statement by Property"));
    // Every entry counts once: an entry of no unit (or of a unit in no building) in a group of
    // its own, so that the whole portfolio's totals are the cashbook's.
    r->headQuery = r->query =
        QStringLiteral("select buildings.buildid, buildings.description as building, "
                       "categories.name as category, ") +
        sqlExact(QStringLiteral("sum(coalesce(cashbook.income, 0))")) +
        QStringLiteral(" as income, ") +
        sqlExact(QStringLiteral("sum(coalesce(cashbook.expense, 0))")) +
        QStringLiteral(" as expense, ") +
        sqlExact(
            QStringLiteral("sum(coalesce(cashbook.income, 0) - coalesce(cashbook.expense, 0))")) +
        QStringLiteral(
            " as net from cashbook left join apartments on apartments.apid = cashbook.apid left "
            "join buildings on buildings.buildid = apartments.bid left join categories on "
            "categories.catid = cashbook.catid where cashbook.tdate >= ? and cashbook.tdate <= "
            "?") +
        andBid(bidCondition) +
        QStringLiteral(" group by buildings.buildid, buildings.description, categories.name "
                       "order by buildings.description nulls last, buildings.buildid nulls last, "
                       "categories.name");
    // Both ends bound with <= and >=, so entries dated on either day are included.
    r->bindings = {from, to};
    title(*r, QStringLiteral("Income Statement by Property"),
          QStringLiteral("From %1 To %2")
              .arg(ReportText::shortDate(from), ReportText::shortDate(to)));
    const Compute category = [](const ReportRow& row) -> QVariant {
        const QString name = row.text(QStringLiteral("CATEGORY"));
        // An entry whose category is missing from the join gets a placeholder instead of an empty
        // cell.
        return name.isEmpty() ? QStringLiteral("(no category)") : name;
    };
    const QList<Col> cols = {{QStringLiteral("Category"), 223, QString(), category},
                             money("Income", 100, "INCOME"),
                             money("Expense", 100, "EXPENSE"),
                             money("Net", 100, "NET")};
    const QList<double> lefts = columns(r->columnHeader, 0, r->detail, cols);

    const Compute building = [](const ReportRow& row) -> QVariant {
        const QString name = row.text(QStringLiteral("BUILDING"));
        // The test is on BUILDID, not on the name, so a building with a blank description still
        // shows its blank name. Only rows with no building get the placeholder.
        return row.value(QStringLiteral("BUILDID")).isNull() ? QStringLiteral("(no building)")
                                                             : name;
    };
    ReportGroup group;
    group.name = QStringLiteral("building");
    // The key is read per row. Every row without a building has a null id, so they share one
    // group, which the query's "nulls last" puts after every real building.
    group.key = [](const ReportRow& row) { return row.value(QStringLiteral("BUILDID")); };
    group.header.height = 18;
    group.header.expression(building, {0, 4, W, 12}, ReportAlign::Left, Bold);
    // No count here, so the caption gets the wider 160-point slot.
    totals(group.footer, QStringLiteral("Building total"), cols, lefts, false);
    r->groups.push_back(std::move(group));
    totals(r->summary, QStringLiteral("Portfolio total"), cols, lefts, false);
    // The CSV's Building column uses the same computed name as the group header, placeholder
    // included.
    r->csvField(QStringLiteral("Building"), building);
    r->addPageFooter();
    return r;
}

} // namespace PortfolioReports
