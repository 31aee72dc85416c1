/*
 * Builds the printable report layouts, one factory per report, each returning a Report that holds
 * its head query, its lookups and its bands. Each factory calls make with the head query, then
 * fills the title, page header, column header, detail, group and summary bands, and finishes with
 * addPageFooter. Detail lines are either plain fields or Compute functions evaluated against a
 * ReportRow. columns is the shared helper that puts headings in one band and values in another,
 * and it gives items their names so that code holding the report can find them later with item().
 * Lookups attach extra values to a row through a keyed query, and fields refer to them as
 * "lookup.COLUMN".
 */
#include "reports/Layouts.h"

#include "data/SqlText.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"

namespace {

// The full body width is used for centred titles and for rules across the page.
constexpr double W = Report::BodyWidth;
const ReportFont Normal{9};
const ReportFont Bold{9, true};
const ReportFont TitleFont{14, true};
// The minimum height of a detail band that columns gives every values band.
constexpr double LineHeight = 13;
// Date columns are 66 points wide: room for the longest short date format ("15 Nov 2008").

using Compute = std::function<QVariant(const ReportRow&)>;

// Pieces of a joined text: a column's value, or a literal between single quotes.
// The text is empty when every column in it is: a line without values prints nothing
// rather than a lone ", ".
Compute joined(const QStringList& parts)
{
    // The parts list is captured by value, so the function can be used after the caller's list is
    // gone.
    return [parts](const ReportRow& row) -> QVariant {
        QString text;
        bool any = false;
        for (const QString& p : parts) {
            // A part quoted at both ends is literal text with its quotes stripped, so "', '"
            // contributes ", ". Anything else is looked up as a column in the row.
            if (p.startsWith(QLatin1Char('\'')) && p.endsWith(QLatin1Char('\''))) {
                text += p.mid(1, p.size() - 2);
            } else {
                const QString v = row.text(p);
                any = any || !v.isEmpty();
                text += v;
            }
        }
        // ADDRESS "12 Elm" with SUITE "" gives "12 Elm, ". With both empty, any stays false and a
        // null QVariant is returned. A list made only of literals also gives null.
        return any ? QVariant(text) : QVariant();
    };
}

// A column of a list: its heading and what its lines print.
struct Col
{
    // The heading is printed above the column, and is also copied to the value item's heading.
    QString heading;
    // A width of 0 marks an alternative that shares the previous column's slot, as columns
    // explains.
    double width;
    QString column{}; // or:
    // When compute is set it is used in place of column.
    Compute compute{};
    ReportMask mask = ReportMask::Plain;
    ReportAlign align = ReportAlign::Left;
    // When this is empty, columns names the heading "heading:" followed by the heading text, and
    // leaves the value item unnamed.
    QString name{}; // the value's item name; its heading is name + "Heading"
    bool visible = true;
};

Col text(const char* heading, double width, const char* column, const char* name = nullptr)
{
    // The aggregate sets heading, width and column, so compute stays empty and a field is printed.
    Col c{QLatin1String(heading), width, QLatin1String(column)};
    if (name)
        c.name = QLatin1String(name);
    return c;
}

Col money(const char* heading, double width, const char* column, const char* name = nullptr)
{
    Col c = text(heading, width, column, name);
    // Money columns are right-aligned, and so are their headings.
    c.mask = ReportMask::Money;
    c.align = ReportAlign::Right;
    return c;
}

Col computed(const char* heading, double width, Compute compute, const char* name = nullptr)
{
    // The column is left empty, because the value comes from compute.
    Col c{QLatin1String(heading), width, QString(), std::move(compute)};
    if (name)
        c.name = QLatin1String(name);
    return c;
}

// Headings in one band at y, values in another at 0, left to right from x with a small gap
// between columns. A column of width 0 takes the place of the one before it (an alternative,
// hidden at first). Returns the x after the last column.
double columns(ReportBand& headings, double y, ReportBand& values, const QList<Col>& cols,
               double x = 0, const ReportFont& headingFont = Bold)
{
    // at is the next free x position, and last and lastWidth remember the slot of the most recent
    // real column so an alternative can reuse it.
    double at = x;
    double last = x;
    double lastWidth = 0;
    for (const Col& c : cols) {
        // Example with TRepMaint: Date 66 at x 0, Description 144 at 66, Type 70 at 210, Status 70
        // at 280, Vendor 110 at 350, and then the 0-wide address column also takes x 350 and width
        // 110.
        const bool alternative = c.width == 0;
        const double left = alternative ? last : at;
        const double width = alternative ? lastWidth : c.width;
        const QString headingName = c.name.isEmpty() ? QStringLiteral("heading:") + c.heading
                                                     : c.name + QStringLiteral("Heading");
        // An alternative gets no heading label of its own, so it never prints a second heading
        // over the shared slot.
        if (!alternative && !c.heading.isEmpty()) {
            // Headings are aligned right only over right-aligned values. Centred values still get
            // a left heading.
            const ReportAlign align =
                c.align == ReportAlign::Right ? ReportAlign::Right : ReportAlign::Left;
            // Four points of each width are kept as the gap before the next column, so a 66-wide
            // column prints 62 wide.
            headings.label(c.heading, {left, y, width - 4, 12}, align, headingFont).name =
                headingName;
        }
        // Computed columns become expression items and the rest become field items. Both are 12
        // high at y 0 in the values band.
        ReportItem& v =
            c.compute ? values.expression(c.compute, {left, 0, width - 4, 12}, c.align, Normal)
                      : values.field(c.column, {left, 0, width - 4, 12}, c.mask, c.align, Normal);
        v.mask = c.mask;
        v.name = c.name;
        v.visible = c.visible;
        if (!c.heading.isEmpty())
            v.headingItem = alternative ? QString() : headingName;
        v.heading = c.heading;
        // Only a real column moves x on, so with TRepMaint the Priority column starts at 350 + 110
        // = 460 and the function returns 523.
        if (!alternative) {
            last = at;
            lastWidth = width;
            at += width;
        }
    }
    // Height only ever grows, so several calls on one band, or a taller band set earlier, keep the
    // larger value. Headings at y 52 need at least 68.
    headings.height = std::max(headings.height, y + 16);
    values.height = std::max(values.height, LineHeight);
    return at;
}

// The title centred in bold, and under it the period line a run fills in.
void titleBand(ReportBand& band, const QString& text, bool period)
{
    // The name "title" lets a run find the title item.
    band.label(text, {0, 0, W, 20}, ReportAlign::Center, TitleFont).name = QStringLiteral("title");
    band.height = 26;
    // The period line is left empty and named "period" for a run to fill in. It adds 14 points to
    // the band's height.
    if (period) {
        band.label(QString(), {0, 22, W, 13}, ReportAlign::Center, Normal).name =
            QStringLiteral("period");
        band.height = 40;
    }
}

// "Label value" on one line of a band.
ReportItem& labelled(ReportBand& band, const QString& label, double x, double y, double labelWidth,
                     const QString& column, double valueWidth, const char* labelName = nullptr,
                     const char* valueName = nullptr, const ReportFont& valueFont = Normal)
{
    // The label is bold and sits at x. The value starts right after it, at x + labelWidth.
    ReportItem& l = band.label(label, {x, y, labelWidth, 12}, ReportAlign::Left, Bold);
    if (labelName)
        l.name = QLatin1String(labelName);
    ReportItem& v = band.field(column, {x + labelWidth, y, valueWidth, 12}, ReportMask::Plain,
                               ReportAlign::Left, valueFont);
    if (valueName)
        v.name = QLatin1String(valueName);
    return v;
}

std::unique_ptr<Report> make(Database& db, const QString& caption, const QString& head)
{
    auto r = std::make_unique<Report>(caption);
    r->db = &db;
    // headQuery and query start out as the same text.
    r->headQuery = r->query = head;
    return r;
}

const QString CategoryLookup = QStringLiteral("category");

void addCategoryLookup(Report& r)
{
    // Each lookup has a name, a parameterised query, and the row column whose value fills the ?.
    // Fields reach its result as "category.NAME".
    r.lookups.push_back({CategoryLookup,
                         QStringLiteral("select name from categories where catid =?"),
                         QStringLiteral("CATID")});
}

// A field named "category.NAME" reads NAME from the category lookup for the row's CATID.
const char* const CategoryName = "category.NAME";

} // namespace

namespace Layouts {

std::unique_ptr<Report> TCashRep2(Database& db)
{
    // The head query has no ORDER BY and ends in a newline, so more conditions can follow on the
    // next line.
    auto r = make(db, QStringLiteral("Cashbook Report"),
                  QStringLiteral("select cashbook.accid, cashbook.tdate, cashbook.description, "
                                 "cashbook.income, cashbook.expense, cashbook.catid, "
                                 "buildings.address, apartments.suite from cashbook, apartments, "
                                 "buildings  where apartments.apid =cashbook.apid\n"
                                 "and buildings.buildid =apartments.bid\n"));
    addCategoryLookup(*r);
    titleBand(r->title, QStringLiteral("CASHBOOK ENTRIES"), true);
    columns(r->columnHeader, 0, r->detail,
            {text("Date", 66, "TDATE"), text("Description", 132, "DESCRIPTION"),
             money("Income", 70, "INCOME"), money("Expense", 70, "EXPENSE"),
             text("Category", 75, CategoryName),
             computed("Address", 110,
                      joined({QStringLiteral("ADDRESS"), QStringLiteral("', '"),
                              QStringLiteral("SUITE")}))});
    // The totals line sits under a rule at y 2 across the full width.
    r->summary.height = 20;
    r->summary.rule(2, 0, W);
    r->summary.label(QStringLiteral("Total:"), {58, 5, 100, 12}, ReportAlign::Left, Bold);
    // The sums are placed at x 198 and 268, not under the Income and Expense columns, which start
    // at 198 and 268 only after the Date and Description widths are added. These match: 66 + 132 =
    // 198 and 198 + 70 = 268.
    r->summary.sum(QStringLiteral("INCOME"), {198, 5, 66, 12}, ReportMask::Money,
                   ReportAlign::Right, Bold);
    r->summary.sum(QStringLiteral("EXPENSE"), {268, 5, 66, 12}, ReportMask::Money,
                   ReportAlign::Right, Bold);
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TCashRep3(Database& db)
{
    auto r = make(db, QStringLiteral("Income By Building"),
                  QStringLiteral("select cashbook.accid, cashbook.tdate, cashbook.description, "
                                 "cashbook.income, cashbook.expense, cashbook.catid, "
                                 "buildings.description as building, buildings.address, "
                                 "apartments.suite from cashbook, apartments, buildings where "
                                 "apartments.apid =cashbook.apid\n"
                                 "and buildings.buildid =apartments.bid \n"));
    addCategoryLookup(*r);
    titleBand(r->title, QStringLiteral("Income By Building"), true);
    // The building name and address print under the period line, which ends at y 35, so the title
    // grows to 78.
    labelled(r->title, QStringLiteral("Building"), 0, 46, 60, QStringLiteral("BUILDING"), 400);
    labelled(r->title, QStringLiteral("Address:"), 0, 60, 60, QStringLiteral("ADDRESS"), 400);
    r->title.height = 78;
    // The income value is named "value", which makes its heading "valueHeading", so a run can find
    // both. It uses Number rather than Money formatting.
    Col value = text("Income", 75, "INCOME", "value");
    value.mask = ReportMask::Number;
    value.align = ReportAlign::Right;
    columns(r->columnHeader, 0, r->detail,
            {text("Date", 66, "TDATE"), text("Description", 174, "DESCRIPTION"), value,
             text("Category", 100, CategoryName), text("Apartment", 100, "SUITE")});
    r->summary.height = 20;
    r->summary.rule(2, 0, W);
    r->summary.label(QStringLiteral("Total;"), {60, 5, 100, 12}, ReportAlign::Left, Bold);
    // The total is named "total" so a run can reach it.
    r->summary
        .sum(QStringLiteral("INCOME"), {240, 5, 71, 12}, ReportMask::MoneyWide, ReportAlign::Right,
             Bold)
        .name = QStringLiteral("total");
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TCashRep4(Database& db)
{
    auto r = make(db, QStringLiteral("Income by tenant"),
                  QStringLiteral("select cashbook.accid, cashbook.tdate, cashbook.description, "
                                 "cashbook.income, cashbook.expense, cashbook.catid, "
                                 "tenants.lastname, tenants.firstname, buildings.description as "
                                 "building, apartments.suite from cashbook, apartments, "
                                 "buildings,tenants where apartments.apid =cashbook.apid\n"
                                 "and buildings.buildid =apartments.bid  and "
                                 "apartments.tid=tenants.tid\n\n"));
    addCategoryLookup(*r);
    titleBand(r->title, QStringLiteral("Income by tenant"), true);
    r->title.label(QStringLiteral("Tenant:"), {0, 46, 60, 12}, ReportAlign::Left, Bold);
    // The tenant line uses joined, so a tenant with no last or first name prints blank rather than
    // a lone ", ".
    r->title.expression(
        joined({QStringLiteral("LASTNAME"), QStringLiteral("', '"), QStringLiteral("FIRSTNAME")}),
        {60, 46, 400, 12});
    r->title.label(QStringLiteral("Address:"), {0, 60, 60, 12}, ReportAlign::Left, Bold);
    r->title.expression(
        joined({QStringLiteral("BUILDING"), QStringLiteral("', '"), QStringLiteral("SUITE")}),
        {60, 60, 400, 12});
    r->title.height = 78;
    Col value = text("Income", 80, "INCOME", "value");
    value.mask = ReportMask::Number;
    value.align = ReportAlign::Right;
    // The columns here are Date 66, Description 214, Income 80 and Category 120.
    columns(r->columnHeader, 0, r->detail,
            {text("Date", 66, "TDATE"), text("Description", 214, "DESCRIPTION"), value,
             text("Category", 120, CategoryName)});
    r->summary.height = 20;
    r->summary.rule(2, 0, W);
    r->summary.label(QStringLiteral("Total:"), {60, 5, 100, 12}, ReportAlign::Left, Bold);
    r->summary
        .sum(QStringLiteral("INCOME"), {280, 5, 76, 12}, ReportMask::MoneyWide, ReportAlign::Right,
             Bold)
        .name = QStringLiteral("total");
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TCashRep5(Database& db)
{
    auto r = make(db, QStringLiteral("Expenses by Vendor"),
                  QStringLiteral("select cashbook.accid, cashbook.tdate, cashbook.description, "
                                 "cashbook.expense, cashbook.catid, cashbook.vid, vendors.name, "
                                 "vendors.type, buildings.address, apartments.suite from "
                                 "cashbook, apartments, buildings,vendors where "
                                 "apartments.apid =cashbook.apid\n"
                                 "and buildings.buildid =apartments.bid and "
                                 "cashbook.vid=vendors.vid\n"));
    addCategoryLookup(*r);
    titleBand(r->title, QStringLiteral("Expenses by Vendor"), true);
    // One group for each vendor, changing when VID changes. Its header shows the vendor's name and
    // type.
    ReportGroup vendor;
    vendor.name = QStringLiteral("vendor");
    vendor.column = QStringLiteral("VID");
    labelled(vendor.header, QStringLiteral("Vendor:"), 0, 4, 50, QStringLiteral("NAME"), 250,
             nullptr, nullptr, Bold);
    labelled(vendor.header, QStringLiteral("Type:"), 320, 4, 35, QStringLiteral("TYPE"), 160);
    // The column headings go into the vendor header at y 22, so they repeat under each vendor.
    columns(vendor.header, 22, r->detail,
            {text("Date", 66, "TDATE"), text("Description", 154, "DESCRIPTION"),
             money("Expense", 75, "EXPENSE"), text("Category", 90, CategoryName),
             computed("Address", 138,
                      joined({QStringLiteral("ADDRESS"), QStringLiteral("', '"),
                              QStringLiteral("SUITE")}))});
    r->groups.push_back(std::move(vendor));
    // The vendor name becomes an extra CSV column.
    r->csvField(QStringLiteral("Vendor"), QStringLiteral("NAME"));
    r->summary.height = 20;
    r->summary.rule(2, 0, W);
    r->summary.label(QStringLiteral("Total:"), {60, 5, 100, 12}, ReportAlign::Left, Bold);
    r->summary.sum(QStringLiteral("EXPENSE"), {220, 5, 71, 12}, ReportMask::MoneyWide,
                   ReportAlign::Right, Bold);
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TRepPayments(Database& db)
{
    auto r = make(db, QStringLiteral("Bill Payments Report"),
                  QStringLiteral("select trans.transid, trans.tdate, trans.duetotal, "
                                 "trans.paytotal, trans.cash, trans.mycheck, trans.ccard, "
                                 "trans.checkn, trans.ccardn, tenants.firstname, "
                                 "tenants.lastname, buildings.description, apartments.suite, "
                                 "payments.fordate, payments.type, payments.amount from "
                                 "trans,payments,apartments, tenants,buildings where\n"
                                 "trans.transid=payments.transid and trans.tid=tenants.tid and "
                                 "trans.apid=apartments.apid\n"
                                 "and apartments.bid=buildings.buildid \n"));
    // The title goes in the page header, so it repeats on every page. The page header is then made
    // taller than titleBand sets it.
    titleBand(r->pageHeader, QStringLiteral("Bill Payments Report"), true);
    r->pageHeader.height = 46;

    // One group for each transaction. Its header carries the payer, unit and invoice details, and
    // the detail lines list the bills the payment covered.
    ReportGroup payment;
    payment.name = QStringLiteral("payment");
    payment.column = QStringLiteral("TRANSID");
    ReportBand& h = payment.header;
    // A rule at the top of each group separates one payment from the next.
    h.rule(2, 0, W);
    h.label(QStringLiteral("Name:"), {0, 6, 60, 12}, ReportAlign::Left, Bold);
    h.expression(
        joined({QStringLiteral("FIRSTNAME"), QStringLiteral("' '"), QStringLiteral("LASTNAME")}),
        {60, 6, 250, 12});
    h.label(QStringLiteral("Building:"), {0, 20, 60, 12}, ReportAlign::Left, Bold);
    h.field(QStringLiteral("DESCRIPTION"), {60, 20, 250, 12});
    h.label(QStringLiteral("Suite #"), {0, 34, 60, 12}, ReportAlign::Left, Bold);
    h.field(QStringLiteral("SUITE"), {60, 34, 250, 12});
    h.label(QStringLiteral("Date Paid"), {340, 6, 70, 12}, ReportAlign::Left, Bold);
    h.field(QStringLiteral("TDATE"), {413, 6, 110, 12}, ReportMask::Plain, ReportAlign::Right);
    h.label(QStringLiteral("Invoice #"), {340, 20, 70, 12}, ReportAlign::Left, Bold);
    h.field(QStringLiteral("TRANSID"), {413, 20, 110, 12}, ReportMask::Plain, ReportAlign::Right);
    h.label(QStringLiteral("Total Due:"), {340, 34, 70, 12}, ReportAlign::Left, Bold);
    h.field(QStringLiteral("DUETOTAL"), {413, 34, 110, 12}, ReportMask::Money, ReportAlign::Right);
    // How it was paid: headings and the one line of the payment.
    ReportBand paid(ReportBand::Type::Child);
    // Headings for the payment-method columns sit in the group header at y 52, and their values go
    // in the child band built here.
    columns(h, 52, paid,
            {money("Total Paid", 80, "PAYTOTAL"), money("Cash", 80, "CASH"),
             money("Check", 80, "MYCHECK"), money("Credit Card", 80, "CCARD"),
             text("Check #", 100, "CHECKN"), text("C. Card #", 103, "CCARDN")});
    // The heights are set explicitly after columns, which would otherwise leave the header at 52 +
    // 16 = 68 and the child at 13.
    h.height = 68;
    paid.height = 18;
    h.children.push_back(std::move(paid));
    ReportBand& lineHeadings = h.child(0);
    // The detail columns start 20 points in from the left edge.
    columns(lineHeadings, 0, r->detail,
            {text("Bill Date", 80, "FORDATE"), text("Type", 160, "TYPE"),
             money("Amount", 80, "AMOUNT")},
            20);
    // A short footer leaves a gap after each payment.
    payment.footer.height = 8;
    r->groups.push_back(std::move(payment));
    // In CSV output each line carries its group's invoice, date, name, building and suite, because
    // the group header itself is not one of the columns.
    r->csvField(QStringLiteral("Invoice #"), QStringLiteral("TRANSID"));
    r->csvField(QStringLiteral("Date Paid"), QStringLiteral("TDATE"));
    r->csvField(QStringLiteral("Name"), joined({QStringLiteral("FIRSTNAME"), QStringLiteral("' '"),
                                                QStringLiteral("LASTNAME")}));
    r->csvField(QStringLiteral("Building"), QStringLiteral("DESCRIPTION"));
    r->csvField(QStringLiteral("Suite #"), QStringLiteral("SUITE"));
    r->addPageFooter(QStringLiteral("Page: "));
    return r;
}

std::unique_ptr<Report> TRPaySum(Database& db)
{
    // One line per payment type with its total over the period.
    auto r = make(db, QStringLiteral("Bill Payments Summary"),
                  QStringLiteral("select payments.type, ") +
                      sqlExact(QStringLiteral("sum(payments.amount)")) +
                      QStringLiteral(" as amt from payments,trans\n"
                                     "where payments.transid= trans.transid  \n"));
    titleBand(r->pageHeader, QStringLiteral("Bill Payments Summary"), true);
    r->pageHeader.height = 46;
    ReportBand& t = r->title;
    t.label(QStringLiteral("Payments Collected"), {0, 4, W, 14}, ReportAlign::Left, {11, true})
        .name = QStringLiteral("collected");
    // Each total gets a label and a "0.00" placeholder named so that a run can set it, for example
    // cashTotal.
    const struct
    {
        const char* label;
        const char* name;
    } totals[] = {{"Cash Total:", "cashTotal"},
                  {"Checks Total:", "checkTotal"},
                  {"Credit Card Total:", "cardTotal"},
                  {"Grand Total:", "grandTotal"}};
    double y = 24;
    for (const auto& total : totals) {
        t.label(QLatin1String(total.label), {20, y, 120, 12}, ReportAlign::Left, Bold);
        t.label(QStringLiteral("0.00"), {140, y, 100, 12}, ReportAlign::Right).name =
            QLatin1String(total.name);
        y += 15;
    }
    t.height = y + 10;
    columns(r->columnHeader, 0, r->detail,
            {text("Payment Type", 200, "TYPE"), money("Total", 100, "AMT")});
    r->addPageFooter(QStringLiteral("Page: "));
    return r;
}

// The from argument is put into the query text exactly as given, so a caller can pass a table or a
// join.
QString cashbookListHead(const QString& from)
{
    return QStringLiteral("select cashbook.accid, cashbook.tdate, cashbook.description, "
                          "cashbook.income, cashbook.expense, cashbook.catid, cashbook.apid "
                          "from ") +
           from + QLatin1Char('\n');
}

std::unique_ptr<Report> TCashRep(Database& db)
{
    auto r = make(db, QStringLiteral("Cashbook"), cashbookListHead(QStringLiteral("cashbook")));
    addCategoryLookup(*r);
    // The unit lookup uses a left join, so an apartment without a building still returns a row
    // with its suite.
    r->lookups.push_back({QStringLiteral("unit"),
                          QStringLiteral("select buildings.description, apartments.suite from "
                                         "apartments left join buildings on buildings.buildid = "
                                         "apartments.bid where apartments.apid = ?"),
                          QStringLiteral("APID")});
    titleBand(r->title, QStringLiteral("CASHBOOK ENTRIES"), false);
    columns(r->columnHeader, 0, r->detail,
            {text("Date", 66, "TDATE"), text("Description", 132, "DESCRIPTION"),
             money("Income", 70, "INCOME"), money("Expense", 70, "EXPENSE"),
             text("Category", 75, CategoryName),
             computed("Address", 110,
                      joined({QStringLiteral("unit.DESCRIPTION"), QStringLiteral("', '"),
                              QStringLiteral("unit.SUITE")}))});
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TRepLate(Database& db)
{
    // The head text stops at "charges.fordate<", so a value has to be appended to it before it is
    // a complete query. Only charges with amt > 0 are selected.
    auto r = make(db, QStringLiteral("Late Payment Report"),
                  QStringLiteral("Select charges.chid, charges.tid, charges.fordate, "
                                 "charges.type, charges.amt, tenants.firstname, "
                                 "tenants.lastname, apartments.suite, buildings.description "
                                 "from charges,apartments,tenants,buildings where "
                                 "buildings.buildid=apartments.bid and charges.tid=tenants.tid "
                                 "and  charges.amt>0\n"
                                 "and  charges.apid=apartments.apid and charges.fordate<"));
    titleBand(r->pageHeader, QStringLiteral("Late Payment Report"), true);
    r->pageHeader.height = 46;
    // One group for each tenant, changing on TID. Its footer totals AMT for that tenant.
    ReportGroup tenant;
    tenant.name = QStringLiteral("tenant");
    tenant.column = QStringLiteral("TID");
    ReportBand& h = tenant.header;
    h.expression(
        joined({QStringLiteral("FIRSTNAME"), QStringLiteral("' '"), QStringLiteral("LASTNAME")}),
        {0, 4, 200, 12}, ReportAlign::Left, Bold);
    labelled(h, QStringLiteral("Suite"), 210, 4, 35, QStringLiteral("SUITE"), 60);
    h.field(QStringLiteral("DESCRIPTION"), {310, 4, 213, 12});
    columns(
        h, 20, r->detail,
        {text("Bill Date", 80, "FORDATE"), text("Type", 200, "TYPE"), money("Amount", 90, "AMT")},
        20);
    tenant.footer.height = 22;
    // The short rule spans x 300 to 390, over the tenant's total.
    tenant.footer.rule(2, 300, 90);
    tenant.footer.label(QStringLiteral("Total:"), {220, 5, 80, 12}, ReportAlign::Left, Bold);
    tenant.footer.sum(QStringLiteral("AMT"), {300, 5, 86, 12}, ReportMask::Money,
                      ReportAlign::Right, Bold);
    r->groups.push_back(std::move(tenant));
    r->csvField(
        QStringLiteral("Tenant"),
        joined({QStringLiteral("FIRSTNAME"), QStringLiteral("' '"), QStringLiteral("LASTNAME")}));
    r->csvField(QStringLiteral("Suite"), QStringLiteral("SUITE"));
    r->csvField(QStringLiteral("Building"), QStringLiteral("DESCRIPTION"));
    // The report summary gives a count and a grand total across all tenants.
    r->summary.height = 40;
    r->summary.rule(4, 0, W);
    r->summary.label(QStringLiteral("Number of Late Payments"), {20, 10, 180, 12},
                     ReportAlign::Left, Bold);
    r->summary.count({300, 10, 86, 12}, ReportAlign::Right, Bold).name = QStringLiteral("count");
    r->summary.label(QStringLiteral("Grand Total:"), {20, 25, 180, 12}, ReportAlign::Left, Bold);
    r->summary
        .sum(QStringLiteral("AMT"), {300, 25, 86, 12}, ReportMask::Money, ReportAlign::Right, Bold)
        .name = QStringLiteral("grandTotal");
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TRepApp(Database& db)
{
    // The text is set whole by each run.
    auto r = make(db, QStringLiteral("Apartments"), QString());
    r->lookups.push_back(
        {QStringLiteral("building"),
         QStringLiteral("select description from buildings where buildings.buildid =?"),
         QStringLiteral("BID")});
    titleBand(r->title, QStringLiteral("Apartments"), false);
    ReportGroup building;
    building.name = QStringLiteral("building");
    building.column = QStringLiteral("BID");
    // The building name comes from the building lookup, keyed on each row's BID.
    labelled(building.header, QStringLiteral("Building"), 0, 6, 60,
             QStringLiteral("building.DESCRIPTION"), 400, nullptr, nullptr, Bold);
    const Compute tenant = [](const ReportRow& row) -> QVariant {
        // The units window's own query gives a blank name for a unit without a tenant.
        const QString name = row.text(QStringLiteral("TENANT")).trimmed();
        // The tenant name is used when it is not blank after trimming. Otherwise the company name
        // is used, and "vacant" when that is empty too.
        if (!name.isEmpty())
            return name;
        const QString company = row.text(QStringLiteral("COMPANY"));
        return company.isEmpty() ? QStringLiteral("vacant") : company;
    };
    columns(building.header, 24, r->detail,
            {text("Apartment #:", 80, "SUITE"), computed("Tenant", 200, tenant),
             text("Floor", 50, "FLOOR"), text("# Beds", 50, "BEDROOMS"),
             text("#Baths", 50, "BATHROOMS"), money("Rent", 93, "RENT")});
    building.footer.height = 22;
    building.footer.label(QStringLiteral("Total:"), {0, 4, 80, 12}, ReportAlign::Left, Bold);
    building.footer.count({80, 4, 60, 12}, ReportAlign::Left, Bold);
    r->groups.push_back(std::move(building));
    r->csvField(QStringLiteral("Building"), QStringLiteral("building.DESCRIPTION"));
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TRepLease(Database& db)
{
    auto r = make(db, QStringLiteral("Leases"),
                  QStringLiteral("select buildings.description, apartments.suite, "
                                 "agreements.leasestart, agreements.leaseend from agreements, "
                                 "apartments,buildings where\n"
                                 "agreements.rid=apartments.agreeid and buildings.buildid "
                                 "=apartments.bid\n"));
    titleBand(r->pageHeader, QStringLiteral("Lease Expiry Dates"), false);
    // The column headings use this font in place of the bold default.
    const ReportFont underlined{9, true, false, true};
    columns(r->columnHeader, 0, r->detail,
            {text("Building", 200, "DESCRIPTION"), text("Apartment", 100, "SUITE"),
             text("Lease Start", 100, "LEASESTART"), text("Lease End", 100, "LEASEEND")},
            0, underlined);
    r->addPageFooter();
    return r;
}

QString maintenanceHead(const QString& from)
{
    // The joins with vendors, apartments and buildings are inner joins.
    return QStringLiteral("select maintenance.mainid, maintenance.ldate, "
                          "maintenance.description, maintenance.type, maintenance.status, "
                          "maintenance.priority, vendors.name, buildings.description as "
                          "building, buildings.address, apartments.suite from ") +
           from +
           QStringLiteral(", apartments, buildings, vendors where\n"
                          "maintenance.apid = apartments.apid and\n"
                          "apartments.bid= buildings.buildid and \n"
                          "maintenance.vendor= vendors.vid\n");
}

std::unique_ptr<Report> TRepMaint(Database& db)
{
    auto r =
        make(db, QStringLiteral("Maintenance Log"), maintenanceHead(QStringLiteral("maintenance")));
    titleBand(r->title, QStringLiteral("Maintenance Log"), false);
    labelled(r->title, QStringLiteral("Building:"), 0, 30, 80, QStringLiteral("BUILDING"), 400,
             "buildingLabel", "buildingValue");
    labelled(r->title, QStringLiteral("Apt/Suite #:"), 0, 44, 80, QStringLiteral("SUITE"), 400,
             "suiteLabel", "suiteValue");
    r->title.height = 62;
    // The address column has width 0, so it is an alternative sharing the Vendor slot. It starts
    // hidden, and its name "address" lets a run find it.
    Col address = computed(
        "Address", 0,
        joined({QStringLiteral("ADDRESS"), QStringLiteral("', '"), QStringLiteral("SUITE")}),
        "address");
    address.visible = false;
    columns(r->columnHeader, 0, r->detail,
            {text("Date", 66, "LDATE"), text("Description", 144, "DESCRIPTION"),
             text("Type", 70, "TYPE"), text("Status", 70, "STATUS"),
             text("Vendor", 110, "NAME", "vendor"), address, text("Priority", 63, "PRIORITY")});
    // The alternative column's CSV heading is the fifth heading as the run leaves it.
    r->item(QStringLiteral("address"))->headingItem = QStringLiteral("vendorHeading");
    r->addPageFooter();
    return r;
}

QString tenantsHead(const QString& from)
{
    // The subselect with first 1 picks a single suite for each tenant, so a tenant with several
    // apartments still gives one row.
    return QStringLiteral("select tenants.tid, tenants.id, tenants.lastname, tenants.firstname, "
                          "tenants.address, tenants.tel, tenants.driverslicense, (select first "
                          "1 apartments.suite from apartments where apartments.tid = "
                          "tenants.tid) as suite from ") +
           from + QLatin1Char('\n');
}

std::unique_ptr<Report> TTenRep(Database& db)
{
    auto r = make(db, QStringLiteral("Tenants List"), tenantsHead(QStringLiteral("tenants")));
    titleBand(r->title, QStringLiteral("TENANTS"), false);
    // A running count prints in the first 26 points of each line, which is why the columns start
    // at x 30.
    r->detail.count({0, 0, 26, 12}, ReportAlign::Right);
    columns(r->columnHeader, 0, r->detail,
            {text("ID", 55, "ID"),
             computed("Name", 125,
                      joined({QStringLiteral("LASTNAME"), QStringLiteral("', '"),
                              QStringLiteral("FIRSTNAME")})),
             computed("Address", 155,
                      joined({QStringLiteral("ADDRESS"), QStringLiteral("', '"),
                              QStringLiteral("SUITE")})),
             text("Telephone", 82, "TEL"), text("License #", 76, "DRIVERSLICENSE")},
            30);
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TWaitRep(Database& db)
{
    auto r = make(db, QStringLiteral("WaitList"),
                  QStringLiteral("select tenants.tid, tenants.id, tenants.lastname, "
                                 "tenants.firstname, tenants.address, tenants.tel from waitlist, "
                                 "tenants where waitlist.tid =tenants.tid"));
    titleBand(r->title, QStringLiteral("TENANTS WAITLIST"), false);
    r->detail.count({0, 0, 26, 12}, ReportAlign::Right);
    columns(r->columnHeader, 0, r->detail,
            {text("ID", 60, "ID"),
             computed("Name", 150,
                      joined({QStringLiteral("LASTNAME"), QStringLiteral("', '"),
                              QStringLiteral("FIRSTNAME")})),
             text("Address", 190, "ADDRESS"), text("Telephone", 93, "TEL")},
            30);
    r->addPageFooter();
    return r;
}

QString buildingsHead(const QString& from)
{
    return QStringLiteral("select buildings.buildid, buildings.description, buildings.address, "
                          "buildings.city, buildings.provstate, buildings.tel, "
                          "buildings.apartments from ") +
           from + QLatin1Char('\n');
}

std::unique_ptr<Report> TBRep(Database& db)
{
    auto r = make(db, QStringLiteral("Buildings List"), buildingsHead(QStringLiteral("buildings")));
    titleBand(r->title, QStringLiteral("BUILDINGS"), false);
    Col count = text("# Apartments", 82, "APARTMENTS");
    count.align = ReportAlign::Right;
    columns(r->columnHeader, 0, r->detail,
            {text("Description", 110, "DESCRIPTION"), text("Address", 105, "ADDRESS"),
             text("City", 75, "CITY"), text("State/Province", 80, "PROVSTATE"),
             text("Telephone", 70, "TEL"), count});
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TOwnRep(Database& db)
{
    auto r = make(db, QStringLiteral("Owners Report"),
                  QStringLiteral("SELECT owners.oid, owners.code, owners.name, owners.address, "
                                 "owners.city, owners.state, owners.tel, owners.fax, "
                                 "owners.email, buildings.buildid, buildings.description, "
                                 "buildings.address as baddress, buildings.city as bcity, "
                                 "buildings.provstate, buildings.tel as btel, "
                                 "buildings.apartments FROM OWNERS LEFT JOIN BUILDINGS ON "
                                 "OWNERS.OID=BUILDINGS.OID"));
    // Owners are left joined to buildings, so an owner without buildings still gets a group, and
    // its detail line has empty building fields.
    titleBand(r->title, QStringLiteral("OWNERS"), false);
    ReportGroup owner;
    owner.name = QStringLiteral("owner");
    owner.column = QStringLiteral("OID");
    ReportBand& h = owner.header;
    h.rule(2, 0, W);
    h.field(QStringLiteral("CODE"), {0, 6, 100, 12}, ReportMask::Plain, ReportAlign::Left, Bold);
    h.field(QStringLiteral("NAME"), {0, 20, 320, 12});
    // The first literal has two spaces, giving "addr,  city, state".
    h.expression(joined({QStringLiteral("ADDRESS"), QStringLiteral("',  '"), QStringLiteral("CITY"),
                         QStringLiteral("', '"), QStringLiteral("STATE")}),
                 {0, 34, 320, 12});
    h.field(QStringLiteral("TEL"), {340, 6, 183, 12});
    h.field(QStringLiteral("FAX"), {340, 20, 183, 12});
    h.field(QStringLiteral("EMAIL"), {340, 34, 183, 12});
    h.label(QStringLiteral("Properties"), {0, 52, 200, 12}, ReportAlign::Left, Bold);
    Col count = text("# Apartments", 82, "APARTMENTS");
    count.align = ReportAlign::Right;
    columns(h, 68, r->detail,
            {text("Description", 100, "DESCRIPTION"), text("Address", 95, "BADDRESS"),
             text("City", 60, "BCITY"), text("State/Province", 80, "PROVSTATE"),
             text("Telephone", 70, "BTEL"), count},
            20);
    owner.footer.height = 10;
    r->groups.push_back(std::move(owner));
    r->csvField(QStringLiteral("Code"), QStringLiteral("CODE"));
    r->csvField(QStringLiteral("Name"), QStringLiteral("NAME"));
    r->addPageFooter();
    return r;
}

std::unique_ptr<Report> TReptendet(Database& db)
{
    auto r =
        make(db, QStringLiteral("Tenant Details Report"), QStringLiteral("select * from tenants"));
    titleBand(r->title, QStringLiteral("Tenant Details"), false);

    // Sections of label and value pairs, two to a line.
    struct Pair
    {
        const char* label;
        QString column;
        Compute compute;
        ReportMask mask = ReportMask::Plain;
    };
    // The heading and rule use the first 24 points. Pairs then alternate between x 0 and x 270,
    // each a 100-wide label followed by a 150-wide value, and y moves down 15 after each
    // right-hand pair.
    const auto section = [](ReportBand& band, const char* heading, const QList<Pair>& pairs) {
        band.label(QLatin1String(heading), {0, 4, W, 14}, ReportAlign::Left, {11, true});
        band.rule(19, 0, W);
        double y = 24;
        for (int i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs.at(i);
            const double x = i % 2 ? 270 : 0;
            band.label(QLatin1String(p.label), {x, y, 100, 12}, ReportAlign::Left, Bold);
            ReportItem& v = p.compute ? band.expression(p.compute, {x + 100, y, 150, 12})
                                      : band.field(p.column, {x + 100, y, 150, 12}, p.mask);
            // The value's heading is its label with colons removed, for example "SSN#:" gives
            // "SSN#".
            v.heading = QString(QLatin1String(p.label)).remove(QLatin1Char(':'));
            if (i % 2)
                y += 15;
        }
        // With 14 pairs, y ends at 24 + 7 × 15 = 129, giving a height of 135. With 3 pairs, y
        // stops at 39 and the odd pair adds 15, giving 60.
        band.height = y + (pairs.size() % 2 ? 15 : 0) + 6;
    };
    const auto col = [](const char* name) { return QLatin1String(name); };
    section(r->detail, "Personal Information",
            {{"ID:", col("ID"), {}},
             {"Name:",
              {},
              joined({QStringLiteral("LASTNAME"), QStringLiteral("', '"),
                      QStringLiteral("FIRSTNAME")})},
             {"Address:", col("ADDRESS"), {}},
             {"City", col("CITY"), {}},
             {"State", col("STATE"), {}},
             {"Zip:", col("POSTALCODE"), {}},
             {"Phone", col("TEL"), {}},
             {"Drivers lic.", col("DRIVERSLICENSE"), {}},
             {"Dr. licence prov.", col("DRIVERSLICENSEPROV"), {}},
             {"SSN#:", col("INSURENUM"), {}},
             {"Date of Birth:", col("DOB"), {}},
             {"Occupation", col("OCCUPATION"), {}},
             {"Employer:", col("EMPLOYER"), {}},
             {"Status:", {}, [](const ReportRow& row) -> QVariant {
                  // Only an ACTIVE value of exactly 1 counts as active. A null or any other value
                  // prints "Not Active".
                  return row.value(QStringLiteral("ACTIVE")).toInt() == 1
                             ? QStringLiteral("Active")
                             : QStringLiteral("Not Active");
              }}});
    ReportBand& financial = r->detail.child(0);
    section(financial, "Financial Information",
            {{"Credit Card", col("CCTYPE"), {}},
             {"Credit Card #", col("CCARDNUM"), {}},
             {"Expiry Date:", col("CCARDEXPIRE"), {}},
             {"Income", col("INCOME"), {}, ReportMask::Money},
             {"Bank Name:", col("BANKNAME"), {}},
             {"Branch", col("BRANCH"), {}},
             {"Acc #:", col("ACCNUM"), {}},
             {"Type", {}, [](const ReportRow& row) -> QVariant {
                  // An ACCTYPE of 0, or a null one, prints "Checking", and anything else prints
                  // "Savings".
                  return row.value(QStringLiteral("ACCTYPE")).toInt() == 0
                             ? QStringLiteral("Checking")
                             : QStringLiteral("Savings");
              }}});
    ReportBand& emergency = r->detail.child(0);
    section(emergency, "In Emergency Notify:",
            {{"Name:", col("NOTIFYNAME"), {}},
             {"Tel:", col("NOTIFYTEL"), {}},
             {"Relationship", col("NOTIFYREL"), {}}});
    for (const char* memo : {"Notes:", "Incidents"}) {
        ReportBand& band = r->detail.child(0);
        band.label(QLatin1String(memo), {0, 6, W, 14}, ReportAlign::Left, {11, true});
        ReportItem& text =
            band.field(QLatin1String(memo) == QLatin1String("Notes:") ? QStringLiteral("NOTES")
                                                                      : QStringLiteral("INCIDENTS"),
                       {0, 24, W, 12});
        // Wrapping lets long memo text run past the single 12-point line.
        text.wrap = true;
        text.heading = QString(QLatin1String(memo)).remove(QLatin1Char(':'));
        band.height = 40;
    }
    r->addPageFooter();
    return r;
}

QString equipmentHead(const QString& from)
{
    // The left joins keep equipment that has no apartment or building, with those columns left
    // empty.
    return QStringLiteral("select equipments.equipid, equipments.description, equipments.serial, "
                          "equipments.model, equipments.brand, apartments.suite, "
                          "buildings.description as building from ") +
           from +
           QStringLiteral(" left join apartments on apartments.apid = equipments.apid left join "
                          "buildings on buildings.buildid = apartments.bid\n");
}

std::unique_ptr<Report> TEquipRep(Database& db)
{
    auto r = make(db, QStringLiteral("Equipments"), equipmentHead(QStringLiteral("equipments")));
    titleBand(r->title, QStringLiteral("EQUIPMENTS"), false);
    columns(r->columnHeader, 0, r->detail,
            {text("Description", 120, "DESCRIPTION"), text("Serial #", 85, "SERIAL"),
             text("Model #", 85, "MODEL"), text("Brand", 75, "BRAND"), text("Suite #", 50, "SUITE"),
             text("Building", 108, "BUILDING")});
    r->addPageFooter();
    return r;
}

QString vendorsHead(const QString& from)
{
    // OTHERTYPE, STATE and ADDRESS from the vendor form are not all listed here. The query selects
    // only the seven columns shown, and the vendor report prints six of them.
    return QStringLiteral("select vendors.vid, vendors.name, vendors.contact, vendors.tel, "
                          "vendors.address, vendors.city, vendors.type from ") +
           from + QLatin1Char('\n');
}

std::unique_ptr<Report> TVenRep(Database& db)
{
    auto r = make(db, QStringLiteral("Vendors"), vendorsHead(QStringLiteral("vendors")));
    titleBand(r->title, QStringLiteral("VENDORS"), false);
    columns(r->columnHeader, 0, r->detail,
            {text("Name", 100, "NAME"), text("Contact", 90, "CONTACT"),
             text("Telephone", 75, "TEL"), text("Address", 110, "ADDRESS"),
             text("City", 70, "CITY"), text("Vendor Type", 78, "TYPE")});
    r->addPageFooter();
    return r;
}

} // namespace Layouts
