/*
 * Tests the report engine. A Report is made of bands (title, column headings, nested groups with
 * header and footer, detail with child bands and sub-details, summary, page footer) that read rows
 * from a RowSource made by rowsFactory or from a query. ReportEngine::render lays the bands out
 * onto a page sink such as CapturedPages, and ReportOutput writes PDF or CSV. groupedReport builds
 * a two-level report over in-memory rows. CountingRows, FailingRows and PageWatch share a read
 * counter or throw a DbError, to show that rows are pulled as pages fill and that a failure
 * mid-way leaves no file. The other tests cover masks, page breaks, lookups, joins, CSV formula
 * escaping and PDF placement compared against pdftotext.
 */
#include "data/Money.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "reports/ReportText.h"
#include "reports/RowSource.h"
#include "support/Reports.h"
#include "support/TestDb.h"

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Column names in the order line() builds its values.
const QStringList Columns = {QStringLiteral("BUILDING"), QStringLiteral("UNIT"),
                             QStringLiteral("TDATE"), QStringLiteral("DESCRIPTION"),
                             QStringLiteral("AMOUNT")};

// The date is a day in March 2008. The amount is given as text, so the sums go through decimal
// parsing rather than doubles.
QVariantList line(const char* building, const char* unit, int day, const char* description,
                  const char* amount)
{
    return {QLatin1String(building), QLatin1String(unit), QDate(2008, 3, day),
            QLatin1String(description), QLatin1String(amount)};
}

// Lines grouped by building and, inside, by unit, with sums and counts at every level.
std::unique_ptr<Report> groupedReport(QList<QVariantList> rows)
{
    // Tests render the same report more than once, each time from the first row, so the report
    // holds a factory that copies the rows into a new source rather than a single source.
    auto r = std::make_unique<Report>(QStringLiteral("Grouped"));
    r->rowsFactory = [rows] { return std::make_unique<MemoryRowSource>(Columns, rows); };
    r->columnHeader.height = 16;
    // label returns a reference to the new item. Naming it "dateHeading" lets the detail's date
    // field point at it through headingItem, and the CSV heading "Date" then comes from this
    // label's text.
    r->columnHeader.label(QStringLiteral("Date"), {30, 0, 70, 12}).name =
        QStringLiteral("dateHeading");
    r->columnHeader.label(QStringLiteral("Description"), {110, 0, 200, 12});
    // Rectangles are {x, y, width, height} in points relative to the band; Right makes the text
    // end at x + width.
    r->columnHeader.label(QStringLiteral("Amount"), {320, 0, 90, 12}, ReportAlign::Right);

    // The outer group breaks on BUILDING. Its header prints when the key changes, and its footer
    // sums AMOUNT and counts the rows since the last break.
    ReportGroup building;
    building.column = QStringLiteral("BUILDING");
    building.header.height = 14;
    building.header.label(QStringLiteral("Building:"), {0, 0, 60, 12});
    building.header.field(QStringLiteral("BUILDING"), {60, 0, 100, 12});
    building.footer.height = 14;
    building.footer.label(QStringLiteral("Building total:"), {110, 0, 100, 12});
    building.footer.sum(QStringLiteral("AMOUNT"), {320, 0, 90, 12});
    building.footer.count({420, 0, 40, 12});
    // The inner group breaks on UNIT and also restarts whenever the building changes, even when
    // the unit key repeats.
    ReportGroup unit;
    unit.column = QStringLiteral("UNIT");
    unit.header.height = 14;
    unit.header.label(QStringLiteral("Unit"), {10, 0, 40, 12});
    unit.header.field(QStringLiteral("UNIT"), {60, 0, 100, 12});
    unit.footer.height = 14;
    unit.footer.label(QStringLiteral("Unit total:"), {110, 0, 100, 12});
    // MoneyWide here and the default mask on the other sums; the masks test shows both give the
    // same text for these values.
    unit.footer.sum(QStringLiteral("AMOUNT"), {320, 0, 90, 12}, ReportMask::MoneyWide);
    unit.footer.count({420, 0, 40, 12});
    r->groups = {building, unit};

    r->detail.height = 14;
    // A count in the detail band is the running row number, which keeps counting across groups and
    // pages.
    r->detail.count({0, 0, 25, 12}, ReportAlign::Right);
    r->detail.field(QStringLiteral("TDATE"), {30, 0, 70, 12}).headingItem =
        QStringLiteral("dateHeading");
    r->detail.field(QStringLiteral("DESCRIPTION"), {110, 0, 200, 12}).heading =
        QStringLiteral("Description");
    r->detail
        .field(QStringLiteral("AMOUNT"), {320, 0, 90, 12}, ReportMask::Money, ReportAlign::Right)
        .heading = QStringLiteral("Amount");

    r->summary.height = 16;
    // The summary items sit 2 points down in the band, which
    // bandTooTallForTheRestOfThePageMovesToTheNext adds to the heading height.
    r->summary.label(QStringLiteral("Total:"), {110, 2, 100, 12});
    r->summary.sum(QStringLiteral("AMOUNT"), {320, 2, 90, 12});
    r->summary.count({420, 2, 40, 12});
    // The page footer prints "Page N" and the print date on every page.
    r->addPageFooter();
    // A fixed print date makes the footer read 4/2/08 instead of today's date.
    r->printDate = QDate(2008, 4, 2);
    return r;
}

// The first n / 2 rows are North/1A and the rest South/2B, each 1.00 of Rent; days cycle 1 to 28.
// For n = 44, that gives 22 rows per group.
QList<QVariantList> manyLines(int n)
{
    QList<QVariantList> rows;
    for (int i = 0; i < n; ++i)
        rows << line(i < n / 2 ? "North" : "South", i < n / 2 ? "1A" : "2B", 1 + i % 28, "Rent",
                     "1.00");
    return rows;
}

// Counts the rows handed out, to see how far the query has been read.
class CountingRows : public MemoryRowSource
{
public:
    // The counter lives with the test, not the source, so it survives the source and PageWatch can
    // read it at each page end.
    CountingRows(QList<QVariantList> rows, int* read) : MemoryRowSource(Columns, rows), m_read(read)
    {
    }
    bool next(QVariantList& values) override
    {
        const bool more = MemoryRowSource::next(values);
        if (more)
            ++*m_read;
        return more;
    }

private:
    int* m_read;
};

// Gives up with a database error after some rows.
class FailingRows : public MemoryRowSource
{
public:
    explicit FailingRows(QList<QVariantList> rows) : MemoryRowSource(Columns, rows) {}
    bool next(QVariantList& values) override
    {
        // The 101st call throws, so exactly 100 rows are handed out before the DbError.
        if (++m_read > 100)
            throw DbError(QStringLiteral("connection lost"));
        return MemoryRowSource::next(values);
    }

private:
    int m_read = 0;
};

// Notes how many rows had been read when each page was finished.
class PageWatch : public CapturedPages
{
public:
    explicit PageWatch(const int* read) : m_read(read) {}
    // Records how many rows had been read when each page was finished, to show how reading and
    // layout interleave.
    void endPage() override { readAtPageEnd << *m_read; }
    QList<int> readAtPageEnd;

private:
    const int* m_read;
};

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void nestedGroupsSumAndCountPerGroupAndResetAfterEach()
    {
        // The expected numbers: North 1A is 10 + 20 = 30.00 over 2 rows, 2B adds 5.00, and North
        // totals 35.00 over 3. South 2B is 1.25 + 1,233.25 = 1,234.50, and the grand total is 35 +
        // 1,234.50 = 1,269.50 over 5 rows.
        auto r = groupedReport(
            {line("North", "1A", 1, "Rent", "10.00"), line("North", "1A", 2, "Parking", "20.00"),
             line("North", "2B", 3, "Rent", "5.00"), line("South", "2B", 4, "Rent", "1.25"),
             line("South", "2B", 5, "Repair", "1233.25")});
        auto pages = capture(*r);
        QCOMPARE(pages->pageCount(), 1);
        // The inner group starts again when the outer key changes, although "2B" repeats.
        const QStringList expected = {
            QStringLiteral("Date | Description | Amount"),
            QStringLiteral("Building: | North"),
            QStringLiteral("Unit | 1A"),
            QStringLiteral("1 | 3/1/08 | Rent | 10.00"),
            QStringLiteral("2 | 3/2/08 | Parking | 20.00"),
            QStringLiteral("Unit total: | 30.00 | 2"),
            QStringLiteral("Unit | 2B"),
            QStringLiteral("3 | 3/3/08 | Rent | 5.00"),
            QStringLiteral("Unit total: | 5.00 | 1"),
            QStringLiteral("Building total: | 35.00 | 3"),
            QStringLiteral("Building: | South"),
            QStringLiteral("Unit | 2B"),
            QStringLiteral("4 | 3/4/08 | Rent | 1.25"),
            QStringLiteral("5 | 3/5/08 | Repair | 1,233.25"),
            QStringLiteral("Unit total: | 1,234.50 | 2"),
            QStringLiteral("Building total: | 1,234.50 | 2"),
            QStringLiteral("Total: | 1,269.50 | 5"),
            QStringLiteral("Page 1 | 4/2/08"),
        };
        QCOMPARE(pages->lines(), expected);

        // Money right-aligned: every amount ends where its column ends.
        const PlacedText* wide = pages->find(QStringLiteral("1,233.25"));
        // find returns the first match, here row 3's detail amount rather than the unit total 5.00
        // below it.
        const PlacedText* narrow = pages->find(QStringLiteral("5.00"));
        QVERIFY(wide && narrow);
        // Right alignment makes both amounts end at the column's right edge, so the wider text
        // must start further left.
        QCOMPARE(wide->origin.x() + wide->width, narrow->origin.x() + narrow->width);
        QVERIFY(wide->origin.x() < narrow->origin.x());
    }

    void sumsAreExactOverManyCents()
    {
        // 0.10 ten thousand times: a double sum drifts, Money does not.
        QList<QVariantList> rows;
        for (int i = 0; i < 10000; ++i)
            rows << line("North", "1A", 1, "Fee", "0.10");
        auto r = groupedReport(rows);
        // The detail band is hidden but still feeds the sums: 10,000 × 0.10 must give exactly
        // 1,000.00.
        r->detail.visible = false;
        auto pages = capture(*r);
        QCOMPARE(pages->rightOf(QStringLiteral("Total:")), QStringLiteral("1,000.00"));
    }

    void masks_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("text");
        const int money = int(ReportMask::Money);
        const int wide = int(ReportMask::MoneyWide);
        const int plain = int(ReportMask::Plain);
        QTest::newRow("decimal text") << QVariant(QStringLiteral("1234.5")) << money << "1,234.50";
        QTest::newRow("double") << QVariant(1234.5) << wide << "1,234.50";
        QTest::newRow("Money") << QVariant::fromValue(Money::fromCents(123450)) << money
                               << "1,234.50";
        // Both masks add thousands grouping and round to two decimals: .891 becomes .89.
        QTest::newRow("a million, both masks alike")
            << QVariant(QStringLiteral("1234567.891")) << wide << "1,234,567.89";
        QTest::newRow("negative") << QVariant(QStringLiteral("-0.5")) << money << "-0.50";
        QTest::newRow("zero") << QVariant(0) << money << "0.00";
        // A QVariant of type double with no value is NULL and must format as an empty string, not
        // as 0.00.
        QTest::newRow("NULL prints nothing")
            << QVariant(QMetaType::fromType<double>()) << money << "";
        QTest::newRow("date, short format") << QVariant(QDate(2008, 12, 31)) << plain << "12/31/08";
        QTest::newRow("text") << QVariant(QStringLiteral("Smith")) << plain << "Smith";
    }
    void masks()
    {
        QFETCH(QVariant, value);
        QFETCH(int, mask);
        QFETCH(QString, text);
        QCOMPARE(ReportText::format(value, ReportMask(mask)), text);
    }

    void pageBreakRepeatsHeadingsAndNumbersThePages()
    {
        int read = 0;
        const QList<QVariantList> rows = manyLines(200);
        auto r = groupedReport({});
        // The lambda captures rows and read by reference; both locals outlive the render.
        r->rowsFactory = [&] { return std::make_unique<CountingRows>(rows, &read); };
        r->title.height = 30;
        // The title band is 30 points high and appears on the first page only, which pushes that
        // page's headings lower.
        r->title.label(QStringLiteral("GROUPED LINES"), {0, 0, Report::BodyWidth, 20},
                       ReportAlign::Center, {14, true});
        PageWatch pages(&read);
        // render returns the number of pages it finished, which must match what the sink received.
        const int count = ReportEngine::render(*r, pages);
        QCOMPARE(count, pages.pageCount());
        QVERIFY(count >= 4);

        // 792 minus the 36-point margin minus the footer height gives the y at which the footer
        // band starts; body text must end above it.
        const double bottom = 792 - 36 - r->pageFooter.height;
        double headingY = -1;
        for (int p = 0; p < count; ++p) {
            // The column headings open every page at the same height, the title only the first.
            const PlacedText* heading = pages.find(QStringLiteral("Date"), p);
            QVERIFY(heading && pages.pageOf(heading) == p);
            // Page 1 is the reference for the heading's y, since page 0 has the title above its
            // headings.
            if (p == 1)
                headingY = heading->origin.y();
            if (p > 1)
                QCOMPARE(heading->origin.y(), headingY);
            const PlacedText* number = pages.find(QStringLiteral("Page %1").arg(p + 1));
            QVERIFY2(number && pages.pageOf(number) == p, qPrintable(QString::number(p)));
            QVERIFY(pages.find(QStringLiteral("4/2/08"), p));
            // Nothing of the body runs into the footer.
            for (const PlacedText& t : pages.pages().at(p).texts)
                if (!t.text.startsWith(QLatin1String("Page ")) && t.text != QLatin1String("4/2/08"))
                    QVERIFY(t.origin.y() + ReportText::lineHeight(t.font) <= bottom + 0.01);
        }
        QCOMPARE(pages.findAll(QStringLiteral("GROUPED LINES")).size(), 1);
        QCOMPARE(pages.pageOf(pages.find(QStringLiteral("GROUPED LINES"))), 0);

        // The running number goes on across pages: every line once, in order.
        QStringList numbers;
        // Only detail lines contain " | Rent | ", and their first cell is the running count.
        for (const QString& l : pages.lines())
            if (l.contains(QLatin1String(" | Rent | ")))
                numbers << l.section(QStringLiteral(" | "), 0, 0);
        QCOMPARE(numbers.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(numbers.at(i), QString::number(i + 1));

        // Rows are read as the pages fill, not all before the first page.
        QCOMPARE(pages.readAtPageEnd.size(), count);
        // A first page cannot hold anywhere near 200 lines of 14 points, so a low count at its end
        // shows that rows are read as the pages fill; the bound below 70 leaves some slack over
        // what one page holds.
        QVERIFY2(pages.readAtPageEnd.first() < 70,
                 qPrintable(QString::number(pages.readAtPageEnd.first())));
        // By the last page, all 200 rows have been read.
        QCOMPARE(pages.readAtPageEnd.last(), 200);
    }

    void bandTooTallForTheRestOfThePageMovesToTheNext()
    {
        // Lines start at 52 (margin and headings) and the footer begins at 738: 44 lines of 14
        // leave 70 points, too few for a 150-point summary.
        auto r = groupedReport(manyLines(44));
        // Without groups only detail lines fill the page, so the page arithmetic in the comment
        // above holds.
        r->groups.clear();
        r->summary.height = 150;
        auto pages = capture(*r);
        QCOMPARE(pages->pageCount(), 2);
        const PlacedText* total = pages->find(QStringLiteral("Total:"));
        QCOMPARE(pages->pageOf(total), 1);
        // At the top of the new page, right under the repeated headings.
        const PlacedText* heading = pages->find(QStringLiteral("Description"), 1);
        // The total lands 16 points (the column heading band's height) plus its own 2-point offset
        // below the top of the heading.
        QCOMPARE(total->origin.y(), heading->origin.y() + 16 + 2);
        QVERIFY(pages->find(QStringLiteral("Page 2")));

        // The same summary fits when it is short.
        r->summary.height = 16;
        // With a 16-point summary, the 44 lines and the summary fit on one page.
        QCOMPARE(capture(*r)->pageCount(), 1);
    }

    void emptyReportPrintsTitleHeadingsAndZeroTotals()
    {
        auto r = groupedReport({});
        auto pages = capture(*r);
        // With no rows, no group header or footer prints; the summary still prints a sum of 0.00
        // and a count of 0.
        QCOMPARE(pages->lines(), (QStringList{QStringLiteral("Date | Description | Amount"),
                                              QStringLiteral("Total: | 0.00 | 0"),
                                              QStringLiteral("Page 1 | 4/2/08")}));
    }

    void expressionsChildBandsSubDetailsAndHiddenFields()
    {
        const QStringList columns = {QStringLiteral("SUITE"), QStringLiteral("TENANT"),
                                     QStringLiteral("COMPANY"), QStringLiteral("RENT")};
        // Row 101 has a tenant, row 102 an empty tenant and a company, and row 103 NULL in both,
        // which exercises the fallback on empty text and on NULL.
        const QList<QVariantList> rows = {
            {QStringLiteral("101"), QStringLiteral("Ann Lee"), QStringLiteral(""),
             QStringLiteral("500")},
            {QStringLiteral("102"), QStringLiteral(""), QStringLiteral("Acme Ltd"),
             QStringLiteral("900")},
            {QStringLiteral("103"), QVariant(), QVariant(), QStringLiteral("450")}};
        Report r;
        r.rowsFactory = [&] { return std::make_unique<MemoryRowSource>(columns, rows); };
        r.detail.height = 14;
        r.detail.field(QStringLiteral("SUITE"), {0, 0, 50, 12});
        // The tenant, else the company, else "vacant".
        r.detail.expression(
            [](const ReportRow& row) -> QVariant {
                // text() is empty both for "" and for NULL, so either skips to the next column;
                // the value itself is what gets returned.
                for (const char* c : {"TENANT", "COMPANY"})
                    if (!row.text(QLatin1String(c)).isEmpty())
                        return row.value(QLatin1String(c));
                return QStringLiteral("vacant");
            },
            {60, 0, 120, 12});
        // Naming the field lets r.item find it below to hide it, show it again and change its
        // column.
        r.detail
            .field(QStringLiteral("RENT"), {200, 0, 80, 12}, ReportMask::Money, ReportAlign::Right)
            .name = QStringLiteral("rent");
        // The child band prints its 12 points right after each detail line, before that row's
        // sub-detail lines.
        ReportBand& note = r.detail.child(12);
        note.expression(
            [](const ReportRow& row) {
                return QVariant(QStringLiteral("note for ") + row.text(QStringLiteral("SUITE")));
            },
            {10, 0, 200, 12});
        ReportSubDetail keys;
        // Called once per master row to make that row's key rows. Suite 103 gets an empty source,
        // and the expected lines show neither key lines nor a "keys:" footer for it.
        keys.rows = [](const ReportRow& master) -> std::unique_ptr<RowSource> {
            QList<QVariantList> k;
            if (master.text(QStringLiteral("SUITE")) != QLatin1String("103"))
                k << QVariantList{QStringLiteral("front")} << QVariantList{QStringLiteral("back")};
            return std::make_unique<MemoryRowSource>(QStringList{QStringLiteral("KEYNAME")}, k);
        };
        keys.detail.height = 12;
        // This count restarts for each master row, so both 101 and 102 number their keys 1 and 2.
        keys.detail.count({20, 0, 20, 12});
        keys.detail.field(QStringLiteral("KEYNAME"), {40, 0, 100, 12});
        keys.footer.height = 12;
        keys.footer.label(QStringLiteral("keys:"), {20, 0, 40, 12});
        keys.footer.count({60, 0, 20, 12});
        r.detail.subDetails.push_back(keys);
        // Hiding the rent field removes its amount from every line, though the rows still carry
        // RENT.
        r.item(QStringLiteral("rent"))->visible = false;

        auto pages = capture(r);
        QCOMPARE(pages->lines(), (QStringList{
                                     QStringLiteral("101 | Ann Lee"),
                                     QStringLiteral("note for 101"),
                                     QStringLiteral("1 | front"),
                                     QStringLiteral("2 | back"),
                                     QStringLiteral("keys: | 2"),
                                     QStringLiteral("102 | Acme Ltd"),
                                     QStringLiteral("note for 102"),
                                     QStringLiteral("1 | front"),
                                     QStringLiteral("2 | back"),
                                     QStringLiteral("keys: | 2"),
                                     QStringLiteral("103 | vacant"),
                                     QStringLiteral("note for 103"),
                                 }));

        // Shown again, the field prints; a column the rows lack is an error, not a blank.
        r.item(QStringLiteral("rent"))->visible = true;
        QVERIFY(capture(r)->find(QStringLiteral("900.00")));
        // A field whose column the rows lack makes the render throw DbError instead of printing an
        // empty cell.
        r.item(QStringLiteral("rent"))->column = QStringLiteral("RENTT");
        QVERIFY_THROWS_EXCEPTION(DbError, capture(r));
    }

    void lookupsRunOncePerValueAndJoinedColumnsByTable()
    {
        TestDb t;
        Database& db = t.db();
        // The new database's categories: 1 Rent, 3 Parking; there is no 99.
        db.exec(QStringLiteral("insert into buildings (buildid, description, address) values (7, "
                               "'Elm Court', '1 Elm St')"));
        // Unit 70 has no tenant and no agreement; it only links the cashbook rows to building 7.
        db.exec(QStringLiteral(
            "insert into apartments (apid, bid, suite, tid, agreeid) values (70, 7, '3', -1, -1)"));
        // Categories per day. Day 1 is later filtered out by the date binding, which leaves 3, 1,
        // 1 and 99 for accids 101 to 104.
        const int categories[] = {1, 3, 1, 1, 99};
        for (int day = 1; day <= 5; ++day)
            db.exec(QStringLiteral(
                        "insert into cashbook (accid, tdate, description, catid, income, apid) "
                        "values (%1, '2008-03-0%2', 'Payment %1', %3, 10, 70)")
                        .arg(99 + day)
                        .arg(day)
                        .arg(categories[day - 1]));

        Report r;
        r.db = &db;
        r.query = QStringLiteral("select * from cashbook, apartments, buildings where "
                                 "apartments.apid = cashbook.apid and buildings.buildid = "
                                 "apartments.bid and cashbook.tdate >= ? order by cashbook.accid");
        r.bindings = {QDate(2008, 3, 2)};
        // A lookup named Category runs this query with :catid taken from each row's CATID; its
        // columns are then reachable as "Category.NAME".
        r.lookups.push_back({QStringLiteral("Category"),
                             QStringLiteral("select * from categories where catid =:catid"),
                             QStringLiteral("CATID")});
        r.detail.height = 14;
        r.detail.field(QStringLiteral("DESCRIPTION"), {0, 0, 100, 12});
        // Three distinct CATIDs remain (3, 1 and 99), so the lookup query should run 3 times
        // although there are 4 rows; the repeated 1 is not queried again.
        r.detail.field(QStringLiteral("Category.NAME"), {110, 0, 100, 12});
        // Both cashbook and buildings have DESCRIPTION. The table prefix picks the building's,
        // while plain DESCRIPTION above gives the cashbook's "Payment N".
        r.detail.field(QStringLiteral("BUILDINGS.DESCRIPTION"), {220, 0, 100, 12});
        r.detail.field(QStringLiteral("INCOME"), {330, 0, 60, 12}, ReportMask::Money,
                       ReportAlign::Right);

        QStringList statements;
        // beforeExec records the text of every statement the database runs during the render.
        db.beforeExec = [&](const QString& sql) { statements << sql; };
        std::unique_ptr<CapturedPages> pages;
        // Turns a DbError from the query into a test failure that shows the database's message.
        try {
            pages = capture(r);
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        // The hook captures the local list, so it is cleared before the list goes out of scope.
        db.beforeExec = nullptr;
        QCOMPARE(pages->lines(), (QStringList{
                                     QStringLiteral("Payment 101 | Parking | Elm Court | 10.00"),
                                     QStringLiteral("Payment 102 | Rent | Elm Court | 10.00"),
                                     QStringLiteral("Payment 103 | Rent | Elm Court | 10.00"),
                                     // A category that is gone leaves the field empty.
                                     QStringLiteral("Payment 104 | Elm Court | 10.00"),
                                 }));
        QCOMPARE(statements.count(QStringLiteral("select * from categories where catid =:catid")),
                 3);
    }

    void pdfCarriesTheTextsAndCsvTheDetailLines()
    {
        // The building total is 1,234.50 + 20.00 = 1,254.50. The descriptions hold a comma and
        // quotes to exercise CSV quoting.
        auto r = groupedReport({line("North", "1A", 1, "Rent, March", "1234.5"),
                                line("North", "1A", 2, "Say \"hi\"", "20")});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("grouped.pdf"));
        QString error;
        // write chooses the format from the file's extension.
        QVERIFY2(ReportOutput::write(*r, pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("Building total:")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("1,254.50")));
        QVERIFY(text.contains(QLatin1String("Rent, March")));
        QVERIFY(text.contains(QLatin1String("Page 1")));

        // The upper-case .CSV extension is still taken as CSV.
        const QString csv = dir.filePath(QStringLiteral("grouped.CSV"));
        QVERIFY2(ReportOutput::write(*r, csv, &error), qPrintable(error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Cells holding a comma or a quote are wrapped in quotes, with inner quotes doubled;
        // amounts are written with two decimals and no grouping.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("Date,Description,Amount\r\n"
                                "2008-03-01,\"Rent, March\",1234.50\r\n"
                                "2008-03-02,\"Say \"\"hi\"\"\",20.00\r\n"));

        // The captured pages written as PDF read the same as the PDF written directly.
        const QString again = dir.filePath(QStringLiteral("again.pdf"));
        // Writing the captured pages must give the same extracted text as ReportOutput::writePdf.
        QVERIFY(capture(*r)->writePdf(again, &error));
        QCOMPARE(pdfText(again), text);

        // A report that fails half-way (pages already laid out) leaves no file behind.
        const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
        const QList<QVariantList> rows = manyLines(300);
        // 300 rows with a failure after 100, which is already more than one page's worth of lines.
        r->rowsFactory = [rows] { return std::make_unique<FailingRows>(rows); };
        QVERIFY_THROWS_EXCEPTION(DbError, ReportOutput::writePdf(*r, broken));
        // The DbError propagates out of writePdf, and no partial PDF remains at the path.
        QVERIFY(!QFileInfo::exists(broken));

        // An unknown extension returns false, and the error text names the accepted .pdf.
        QVERIFY(!ReportOutput::write(*r, dir.filePath(QStringLiteral("grouped.txt")), &error));
        QVERIFY(error.contains(QLatin1String(".pdf")));
    }

    // Rows given the columns of a small table by their key, as an inner join gives them: in
    // their own order, without the rows whose key the table lacks or is NULL.
    void joinedRowsKeepOrderAndLeaveOutUnmatched()
    {
        auto main = std::make_unique<MemoryRowSource>(
            QStringList{QStringLiteral("ID"), QStringLiteral("UNIT"), QStringLiteral("TEXT")},
            QList<QVariantList>{{1, 7, QStringLiteral("a")},
                                {2, 9, QStringLiteral("b")},
                                {3, QVariant(), QStringLiteral("c")},
                                {4, 8, QStringLiteral("d")},
                                {5, 7, QStringLiteral("e")}});
        MemoryRowSource units({QStringLiteral("UNIT"), QStringLiteral("SUITE")},
                              {{7, QStringLiteral("1A")}, {8, QStringLiteral("2B")}});
        // The key is given as "unit" and matched against the UNIT columns of both sources. The key
        // column drops out of the result, and the table's other columns are appended after the
        // main ones.
        JoinedRowSource rows(std::move(main), QStringLiteral("unit"), units);
        QCOMPARE(rows.columns(), QStringList({QStringLiteral("ID"), QStringLiteral("TEXT"),
                                              QStringLiteral("SUITE")}));
        QStringList read;
        QVariantList values;
        while (rows.next(values))
            read << values.at(0).toString() + values.at(1).toString() + values.at(2).toString();
        // Row 2 (unit 9, not in the table) and row 3 (NULL unit) are left out; the others keep
        // their order, with unit 7 giving 1A twice.
        QCOMPARE(read, QStringList({QStringLiteral("1a1A"), QStringLiteral("4d2B"),
                                    QStringLiteral("5e1A")}));
        // A main source without the key column is refused with DbError when the join is
        // constructed.
        QVERIFY_THROWS_EXCEPTION(
            DbError, JoinedRowSource(std::make_unique<MemoryRowSource>(
                                         QStringList{QStringLiteral("ID")}, QList<QVariantList>{}),
                                     QStringLiteral("UNIT"), units));
    }

    // A text a spreadsheet would run as a formula is written as text; amounts, negative ones
    // included, stay numbers.
    void csvKeepsFormulasAsText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("line");
        // The cell starts with '=', so it gets a leading apostrophe; it also holds quotes, so the
        // whole cell is quoted with its quotes doubled.
        QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x\",\"y\")"
                                   << "5"
                                   << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",5.00";
        QTest::newRow("plus") << "+1 555 0100"
                              << "0"
                              << "'+1 555 0100,0.00";
        // "-2+3" does not parse as a number, so a leading minus here marks a formula and is
        // prefixed.
        QTest::newRow("minus formula") << "-2+3"
                                       << "0"
                                       << "'-2+3,0.00";
        QTest::newRow("at") << "@SUM(A1:A2)"
                            << "0"
                            << "'@SUM(A1:A2),0.00";
        // A leading tab is treated like '=' and is prefixed too.
        QTest::newRow("tab") << "\t=1"
                             << "0"
                             << "'\t=1,0.00";
        // A Money field with a negative amount stays a plain number.
        QTest::newRow("negative amount") << "Refund"
                                         << "-5"
                                         << "Refund,-5.00";
        // Text that parses as a number keeps its leading minus without an apostrophe.
        QTest::newRow("number as text") << "-12.5"
                                        << "1"
                                        << "-12.5,1.00";
        // Only the first character decides; an '=' further in is left alone.
        QTest::newRow("inside") << "a=b"
                                << "1"
                                << "a=b,1.00";
    }

    void csvKeepsFormulasAsText()
    {
        QFETCH(QString, description);
        QFETCH(QString, amount);
        QFETCH(QString, line);
        const QStringList columns{QStringLiteral("DESCRIPTION"), QStringLiteral("AMOUNT")};
        const QList<QVariantList> rows{{description, amount}};
        // One text field and one Money field, with no groups or summary, so the CSV holds exactly
        // a heading line and one data line.
        Report r(QStringLiteral("Formulas"));
        r.rowsFactory = [&] { return std::make_unique<MemoryRowSource>(columns, rows); };
        r.detail.height = 14;
        r.detail.field(QStringLiteral("DESCRIPTION"), {0, 0, 200, 12}).heading =
            QStringLiteral("Description");
        r.detail.field(QStringLiteral("AMOUNT"), {210, 0, 80, 12}, ReportMask::Money).heading =
            QStringLiteral("Amount");
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("f.csv"));
        QString error;
        QVERIFY2(ReportOutput::writeCsv(r, csv, &error), qPrintable(error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("Description,Amount\r\n") + line + QStringLiteral("\r\n"));
    }

    // The PDF places each single-word text where the layout put it, right-aligned amounts
    // included (the embedded font's widths are the layout's), on as many pages, with texts
    // outside ASCII readable back.
    void pdfPlacesTextsAsLaidOut()
    {
        QList<QVariantList> rows = manyLines(120);
        // A non-ASCII building and description, prepended before the 120 lines so they land on the
        // first page.
        rows.prepend({QStringLiteral("Zoë's Müller-Haus"), QStringLiteral("1A"), QDate(2008, 3, 3),
                      QStringLiteral("Café crème"), QStringLiteral("98765.43")});
        auto r = groupedReport(rows);
        const auto pages = capture(*r);
        QVERIFY(pages->pageCount() > 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("placed.pdf"));
        QVERIFY(ReportOutput::writePdf(*r, pdf));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Zoë's Müller-Haus")));

        QProcess p;
        // pdftotext -bbox writes an HTML page with one <word> element per word and its box,
        // printed to standard output ("-"). The tool must be installed on the PATH.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        // Waits at most 30 seconds; a missing tool or a failed run fails the test here.
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // There must be one <page> element for every captured page.
        QCOMPARE(html.count(QStringLiteral("<page ")), pages->pageCount());
        // Captures xMin, xMax and the word's text; the y values are not compared.
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        int compared = 0;
        // Single-word texts only, since pdftotext splits its output at spaces.
        for (const QString& text : {QStringLiteral("98,765.43"), QStringLiteral("Description"),
                                    QStringLiteral("Amount"), QStringLiteral("Building:")}) {
            const PlacedText* placed = pages->find(text);
            QVERIFY2(placed, qPrintable(text));
            bool found = false;
            // Stops at the first word with the same text, which is assumed to be the same
            // occurrence that find returned.
            for (auto m = word.globalMatch(html); m.hasNext() && !found;) {
                const QRegularExpressionMatch w = m.next();
                if (w.captured(3) != text)
                    continue;
                found = true;
                // The start must match within 0.3 point.
                QVERIFY2(std::abs(w.captured(1).toDouble() - placed->origin.x()) < 0.3,
                         qPrintable(text + " starts at " + w.captured(1)));
                // The end, origin plus width, must also match within 0.3 point; for the
                // right-aligned amount, this checks that the PDF font's widths agree with the
                // layout's.
                QVERIFY2(std::abs(w.captured(2).toDouble() - placed->origin.x() - placed->width) <
                             0.3,
                         qPrintable(text + " ends at " + w.captured(2)));
                ++compared;
            }
            QVERIFY2(found, qPrintable(text));
        }
        // All four texts must have been found and compared.
        QCOMPARE(compared, 4);
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
