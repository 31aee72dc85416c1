/*
 * Lays a Report out onto a ReportCanvas, or writes its detail lines as cells. render uses the
 * report's own drawPages when set. Otherwise a ReportPass reads the row source once, one row
 * ahead, printing group headers, detail and group footers per row, then the summary, opening a new
 * page with its headers and footer whenever a band does not fit. Sums and counts share one table
 * keyed by item and are reset when their group, page or sub-detail starts. Names a row lacks are
 * tried as look-up columns, which LookupCache answers by querying once per parameter value.
 */
#include "reports/ReportEngine.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "reports/ReportCanvas.h"
#include "reports/ReportText.h"
#include "reports/RowSource.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

// ---- look-ups ------------------------------------------------------------------------------

// Runs each look-up query once per distinct parameter value and keeps the answer: a report
// of thousands of lines names only a handful of categories.
class LookupCache
{
public:
    // Look-up names match without case: each is stored uppercased and sought uppercased.
    LookupCache(Database* db, const std::vector<ReportLookup>& lookups) : m_db(db)
    {
        for (const ReportLookup& l : lookups)
            m_defs.insert(l.name.toUpper(), &l);
    }

    // The value of a look-up's column named "lookup.COLUMN" for the row, into OUT; false when
    // the name is no look-up's. Throws DbError when the query fails or lacks the column.
    bool value(const QString& name, const ReportRow& row, QVariant* out)
    {
        Named* named = find(name);
        if (!named)
            return false;
        *out = QVariant();
        // A row without values gives null without running the query.
        if (!row.hasValues())
            return true;
        State& state = *named->state;
        const ReportLookup* def = state.def;
        const QVariant param = row.value(def->param);
        const QVariantList* answer = nullptr;
        bool numbered = false;
        qint64 number = 0;
        QString key;
        // Integer parameters are cached by number, sparing a string key per line; every other
        // type, and null, goes by its text.
        switch (param.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            numbered = !param.isNull();
            number = param.toLongLong();
            break;
        default:
            break;
        }
        if (numbered) {
            const auto it = state.numbered.constFind(number);
            if (it != state.numbered.constEnd())
                answer = &*it;
        } else {
            // Null gets a marker key of its own so it is cached apart from real string values.
            key = param.isNull() ? QStringLiteral("\x01null") : param.toString();
            const auto it = state.answers.constFind(key);
            if (it != state.answers.constEnd())
                answer = &*it;
        }
        if (!answer) {
            // Bounded, so a look-up keyed by something unique per line cannot grow unchecked.
            if (state.answers.size() + state.numbered.size() > 20000) {
                state.answers.clear();
                state.numbered.clear();
            }
            const QVariantList values = ask(state, param);
            // Insert returns where the answer now lies, so it is read without a second lookup.
            answer = numbered ? &*state.numbered.insert(number, values)
                              : &*state.answers.insert(key, values);
        }
        // The column's position is resolved once per remembered name, after a query has run so the
        // columns are known; a missing column throws.
        if (named->index < 0) {
            named->index = state.columns.value(named->column.toUpper(), -1);
            if (named->index < 0)
                throw DbError(QStringLiteral("The look-up %1 has no column %2.")
                                  .arg(def->name, named->column));
        }
        *out = named->index < answer->size() ? answer->at(named->index) : QVariant();
        return true;
    }

private:
    struct State
    {
        const ReportLookup* def = nullptr;
        QSqlQuery query;
        bool prepared = false;
        QHash<QString, int> columns; // known once the query has run
        // The answer's values by parameter; empty when the look-up found no row.
        QHash<QString, QVariantList> answers;
        QHash<qint64, QVariantList> numbered;
    };
    // A name asked for before, by where its text lies (as ColumnIndex keeps them).
    struct Named
    {
        // at and size identify the string the caller passed; text guards against another string
        // reusing the same storage.
        const QChar* at = nullptr;
        qsizetype size = 0;
        QString text;
        State* state = nullptr;
        QString column;
        int index = -1;
    };

    Named* find(const QString& name)
    {
        // Callers usually pass the same QString objects for every row, so comparing the data
        // pointer first makes a repeated name cheap; a name known to be no look-up returns null
        // without parsing.
        for (Named& n : m_named)
            if (n.at == name.constData() && n.size == name.size() && QStringView(n.text) == name)
                return n.state ? &n : nullptr;
        Named n;
        n.at = name.constData();
        n.size = name.size();
        n.text = QString(name.constData(), name.size());
        // Example: "cat.NAME" has its dot at 3, giving look-up "CAT" and column "NAME"; a name
        // with no dot, or starting with one, is no look-up but is still remembered.
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            const ReportLookup* def = m_defs.value(name.left(dot).toUpper());
            if (def) {
                // m_state is a std::map, so a State keeps its address as others are added, which
                // the remembered names rely on.
                State& state = m_state[def];
                state.def = def;
                n.state = &state;
                n.column = name.mid(dot + 1);
            }
        }
        // Only the last 32 distinct names are remembered; the oldest is dropped first and found
        // again by parsing.
        constexpr size_t KnownNames = 32;
        if (m_named.size() >= KnownNames)
            m_named.pop_front();
        m_named.push_back(std::move(n));
        return m_named.back().state ? &m_named.back() : nullptr;
    }

    QVariantList ask(State& state, const QVariant& param)
    {
        // Prepared on first use, so a look-up no row ever names is never queried.
        if (!state.prepared) {
            if (!m_db)
                throw DbError(
                    QStringLiteral("The look-up %1 has no database.").arg(state.def->name));
            state.query = m_db->prepare(state.def->sql);
            state.prepared = true;
        }
        // The look-up's SQL takes the parameter as its first placeholder, and only the first row
        // of the result is used.
        state.query.bindValue(0, param);
        m_db->execPrepared(state.query);
        const QSqlRecord record = state.query.record();
        if (state.columns.isEmpty())
            for (int i = 0; i < record.count(); ++i)
                state.columns.insert(record.fieldName(i).toUpper(), i);
        QVariantList values;
        if (nextRow(state.query)) {
            for (int i = 0; i < record.count(); ++i)
                values << state.query.value(i);
        }
        // Finishing releases the result so the prepared query can run again with the next
        // parameter.
        state.query.finish();
        return values;
    }

    Database* m_db;
    QHash<QString, const ReportLookup*> m_defs;
    std::map<const ReportLookup*, State> m_state;
    std::deque<Named> m_named;
};

// ---- ReportRow -----------------------------------------------------------------------------

QVariant ReportRow::value(const QString& name) const
{
    // A row with no column index reads null for every name.
    if (!m_index)
        return QVariant();
    const int index = m_index->indexOf(name);
    // A name that is not one of the row's columns may still be a look-up; anything else throws, so
    // a misspelt column fails the report instead of printing blanks.
    if (index < 0) {
        QVariant looked;
        if (m_lookups && m_lookups->value(name, *this, &looked))
            return looked;
        throw DbError(
            QStringLiteral("The report names the column %1, which its rows lack.").arg(name));
    }
    // Missing values, or a value list shorter than the columns, read as null.
    if (!m_values || index >= m_values->size())
        return QVariant();
    return m_values->at(index);
}

QString ReportRow::text(const QString& name) const
{
    return ReportText::format(value(name), ReportMask::Plain);
}

// ---- the layout pass -----------------------------------------------------------------------

namespace {

bool accumulates(const ReportItem& i)
{
    return i.kind == ReportItem::Kind::Sum || i.kind == ReportItem::Kind::Count;
}

// Every sum and count of a band and its children (not of its sub-details, which keep their
// own).
void collectTotals(const ReportBand& band, std::vector<const ReportItem*>& out)
{
    for (const ReportItem& i : band.items)
        if (accumulates(i))
            out.push_back(&i);
    for (const ReportBand& c : band.children)
        collectTotals(c, out);
}

QVariant groupKey(const ReportGroup& g, const ReportRow& row)
{
    // A group's key function, when set, takes precedence over its column.
    return g.key ? g.key(row) : row.value(g.column);
}

bool sameKey(const QVariant& a, const QVariant& b)
{
    // Two nulls count as one key and a null never equals a non-null value, so rows without a key
    // form their own group.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

class ReportPass
{
public:
    ReportPass(Report& report, ReportCanvas& canvas)
        : m_report(report), m_canvas(canvas), m_lookups(report.db, report.lookups)
    {
        m_page = canvas.pageSize();
        m_margins = canvas.margins();
        m_printDate = report.printDate.isValid() ? report.printDate : Clock::today();
        // Totals are filed by the scope that resets them: each group's header and footer items,
        // the page's items, and in m_mainTotals every item fed by each main line, which leaves out
        // only sub-detail items.
        for (const ReportGroup& g : report.groups) {
            std::vector<const ReportItem*> items;
            collectTotals(g.header, items);
            collectTotals(g.footer, items);
            m_groupTotals.push_back(items);
        }
        collectTotals(report.pageHeader, m_pageTotals);
        collectTotals(report.pageFooter, m_pageTotals);
        for (const auto& g : m_groupTotals)
            m_mainTotals.insert(m_mainTotals.end(), g.begin(), g.end());
        m_mainTotals.insert(m_mainTotals.end(), m_pageTotals.begin(), m_pageTotals.end());
        // Title, column header, detail and summary totals are never reset, so they run over the
        // whole report.
        collectTotals(report.title, m_mainTotals);
        collectTotals(report.columnHeader, m_mainTotals);
        collectTotals(report.detail, m_mainTotals);
        collectTotals(report.summary, m_mainTotals);
    }

    int run()
    {
        std::unique_ptr<RowSource> rows = m_report.takeRows();
        const ColumnIndex index(*rows);
        QVariantList current, next;
        // One row is read ahead: the next row's group keys decide which footers close after the
        // current line.
        bool hasCurrent = rows->next(current);
        // m_row points at current, and the swap below moves each next row's values into it, so
        // m_row always reads the line being printed.
        m_row = rowOf(index, current, &m_lookups, 0);
        const int levels = int(m_report.groups.size());
        std::vector<QVariant> keys(static_cast<size_t>(levels));
        bool first = true;

        if (!hasCurrent)
            openPage(); // no lines: the first page with its title and headings, then the summary
        while (hasCurrent) {
            const bool hasNext = rows->next(next);
            // Lines are numbered from 1; m_lines still holds the count before this line.
            m_row.m_line = m_lines + 1;

            // Headers of the groups that start here: the first whose key changed and every
            // group inside it.
            int startLevel = levels;
            // Example: grouping by building then unit, rows (A,1), (A,2), (B,1): the second row
            // changes only the unit, so startLevel is 1 and only the unit header prints; every key
            // is still stored for the footer check.
            for (int g = 0; g < levels; ++g) {
                const QVariant k = groupKey(m_report.groups[size_t(g)], m_row);
                if (startLevel == levels && (first || !sameKey(k, keys[size_t(g)])))
                    startLevel = g;
                keys[size_t(g)] = k;
            }
            // Each starting group's totals are reset before this line is added, so a group header
            // already counts its first line.
            for (int g = startLevel; g < levels; ++g)
                for (const ReportItem* i : m_groupTotals[size_t(g)])
                    m_totals[i] = Total();
            first = false;

            ++m_lines;
            for (const ReportItem* i : m_mainTotals)
                add(i, m_row);
            for (int g = startLevel; g < levels; ++g)
                printBand(m_report.groups[size_t(g)].header, m_row);
            printBand(m_report.detail, m_row);

            // Footers of the groups that end here, innermost first.
            int endLevel = levels;
            if (!hasNext) {
                endLevel = 0;
            } else {
                // Numbered as the line after this one, for key functions that read the line
                // number.
                const ReportRow after = rowOf(index, next, &m_lookups, m_lines + 1);
                for (int g = 0; g < levels; ++g) {
                    if (!sameKey(groupKey(m_report.groups[size_t(g)], after), keys[size_t(g)])) {
                        endLevel = g;
                        break;
                    }
                }
            }
            // In the example, after (A,2) the next row changes the building, so endLevel is 0 and
            // the unit footer prints before the building footer; the last line closes every group.
            for (int g = levels - 1; g >= endLevel; --g)
                printBand(m_report.groups[size_t(g)].footer, m_row);

            // Leaving before the swap keeps m_row on the last line for the summary.
            if (!hasNext)
                break; // the summary sees the last line
            std::swap(current, next);
        }
        // The summary reads the count of lines printed.
        m_row.m_line = m_lines;
        printBand(m_report.summary, m_row);
        closePage();
        // The number of pages printed, which is also the last page's number.
        return m_pageNumber;
    }

    static ReportRow rowOf(const ColumnIndex& index, const QVariantList& values,
                           LookupCache* lookups, int line)
    {
        // The row keeps pointers to the index and the values, so both must outlive it, and
        // changing the values changes what it reads.
        ReportRow r;
        r.m_index = &index;
        r.m_values = &values;
        r.m_lookups = lookups;
        r.m_line = line;
        return r;
    }

private:
    struct Total
    {
        Money sum;
        int count = 0;
    };

    void add(const ReportItem* item, const ReportRow& row)
    {
        Total& t = m_totals[item];
        // Every item counts the line; only a sum also reads a value, from its expression when set.
        ++t.count;
        if (item->kind == ReportItem::Kind::Sum) {
            const QVariant v = item->expression ? item->expression(row) : row.value(item->column);
            t.sum += ReportText::money(v);
        }
    }

    double bodyBottom() const
    {
        const double footer = m_report.pageFooter.visible ? m_report.pageFooter.height : 0;
        // Example: a 792-point page, a 36-point bottom margin and a 20-point footer leave the body
        // ending at 736.
        return m_page.height() - m_margins.bottom() - footer;
    }

    void openPage()
    {
        ++m_pageNumber;
        m_canvas.beginPage(m_pageNumber);
        m_pageOpen = true;
        m_y = m_margins.top();
        for (const ReportItem* i : m_pageTotals)
            m_totals[i] = Total();
        // Header bands are fixed: makeRoom does nothing for them, so printing them cannot start
        // another page.
        m_fixed = true;
        printBand(m_report.pageHeader, m_row);
        // The title prints only on page 1, between the page header and the column header.
        if (m_pageNumber == 1)
            printBand(m_report.title, m_row);
        printBand(m_report.columnHeader, m_row);
        m_fixed = false;
        m_pageHasBody = false;
    }

    void closePage()
    {
        // A page is opened when none is, so a report that printed nothing still ends with one
        // complete page.
        if (!m_pageOpen)
            openPage();
        const ReportBand& footer = m_report.pageFooter;
        if (footer.visible) {
            m_fixed = true;
            // The footer goes to its reserved place at the page bottom, not after the last band.
            m_y = m_page.height() - m_margins.bottom() - footer.height;
            printBand(footer, m_row);
            m_fixed = false;
        }
        m_canvas.endPage();
        m_pageOpen = false;
    }

    // Room for a band of this height: otherwise the band goes to the top of the next page.
    // A band taller than a whole page still prints, from the top of a page.
    void makeRoom(double height)
    {
        if (m_fixed)
            return;
        if (!m_pageOpen)
            openPage();
        // Example: with m_y at 700, a 40-point band and the body ending at 736, 740 exceeds
        // 736.001 and the band moves to a new page; a page with no body band yet keeps it, which
        // is how an oversize band prints.
        if (m_y + height > bodyBottom() + 0.001 && m_pageHasBody) {
            closePage();
            openPage();
        }
        m_pageHasBody = true;
    }

    QString itemText(const ReportItem& item, const ReportRow& row)
    {
        switch (item.kind) {
        case ReportItem::Kind::Label:
            return item.text;
        case ReportItem::Kind::Field: {
            const QVariant v = item.expression ? item.expression(row) : row.value(item.column);
            // Plain dates go through the cache below; other masks and non-date values are
            // formatted directly.
            if (item.mask == ReportMask::Plain && v.typeId() == QMetaType::QDate && !v.isNull())
                return dateText(v.toDate());
            return ReportText::format(v, item.mask);
        }
        case ReportItem::Kind::Sum: {
            const Total t = m_totals.value(&item);
            // A sum with the plain mask prints as money.
            return ReportText::format(QVariant::fromValue(t.sum), item.mask == ReportMask::Plain
                                                                      ? ReportMask::Money
                                                                      : item.mask);
        }
        case ReportItem::Kind::Count:
            return QString::number(m_totals.value(&item).count);
        case ReportItem::Kind::PageNumber:
            // The item's text is a prefix: "Page " gives "Page 3" on the third page.
            return item.text + QString::number(m_pageNumber);
        case ReportItem::Kind::PrintDate:
            return ReportText::shortDate(m_printDate);
        case ReportItem::Kind::Rule:
            return QString();
        }
        return QString();
    }

    // A date as the report prints it: the locale's formatting is slow, and a report of many
    // lines prints the same few hundred days.
    QString dateText(const QDate& date)
    {
        const auto it = m_dateTexts.constFind(date.toJulianDay());
        if (it != m_dateTexts.constEnd())
            return *it;
        // Example: a report over more than 10000 distinct days empties the cache and rebuilds it.
        if (m_dateTexts.size() > 10000)
            m_dateTexts.clear();
        return *m_dateTexts.insert(date.toJulianDay(), ReportText::shortDate(date));
    }

    struct Prepared
    {
        const ReportItem* item = nullptr;
        QStringList lines; // a text that wraps
        // Or the one line of a text cut to its width, with its glyphs.
        bool single = false;
        QString line;
        ReportText::Glyphs glyphs;
    };

    void printBand(const ReportBand& band, const ReportRow& row)
    {
        // An invisible band hides its children and sub-details too.
        if (!band.visible)
            return;
        // A band with no items and no height prints nothing itself but still runs its children and
        // sub-details.
        if (!band.items.empty() || band.height > 0) {
            std::vector<Prepared> prepared;
            prepared.reserve(band.items.size());
            // Items are prepared before makeRoom so the band's full height, grown by wrapped text,
            // decides the page break and the whole band stays on one page.
            double height = band.height;
            for (const ReportItem& item : band.items) {
                if (!item.visible)
                    continue;
                Prepared p;
                p.item = &item;
                if (item.kind != ReportItem::Kind::Rule) {
                    const QString text = itemText(item, row);
                    if (item.wrap && item.rect.width() > 0) {
                        p.lines = ReportText::wrap(text, item.font, item.rect.width());
                        // Example: an item at top 2 wrapping into 3 lines of 12 points needs 38,
                        // which raises a 14-point band to 38.
                        const double need =
                            item.rect.top() + p.lines.size() * ReportText::lineHeight(item.font);
                        height = std::max(height, need);
                    } else {
                        // Shaped once: what is measured is what the canvas writes.
                        p.single = true;
                        p.line = text;
                        p.glyphs = ReportText::shape(text, item.font);
                        const double w = item.rect.width();
                        // The 0.01 slack keeps a text that fits exactly from being cut by
                        // rounding; the cut text is shaped again so its glyphs match it.
                        if (w > 0 && p.glyphs.width > w + 0.01) {
                            p.line = ReportText::cut(text, p.glyphs, w);
                            p.glyphs = ReportText::shape(p.line, item.font);
                        }
                    }
                }
                prepared.push_back(std::move(p));
            }
            makeRoom(height);
            const double left = m_margins.left();
            for (const Prepared& p : prepared) {
                const ReportItem& item = *p.item;
                const QRectF box = item.rect.translated(left, m_y);
                if (item.kind == ReportItem::Kind::Rule) {
                    // A rule is drawn along the top edge of its box, 0.75 point thick.
                    m_canvas.line(QLineF(box.left(), box.top(), box.right(), box.top()), 0.75);
                    continue;
                }
                const auto place = [&](const QString& text, const ReportText::Glyphs& glyphs,
                                       double top) {
                    PlacedText t;
                    t.box = box;
                    t.text = text;
                    t.font = item.font;
                    t.align = item.align;
                    t.glyphs = glyphs;
                    t.width = glyphs.width;
                    double x = box.left();
                    // Example: a box from 100 to 200 with a 40-point text gives x 160
                    // right-aligned and 130 centred.
                    if (item.align == ReportAlign::Right)
                        x = box.right() - t.width;
                    else if (item.align == ReportAlign::Center)
                        x = box.left() + (box.width() - t.width) / 2;
                    t.origin = QPointF(x, top);
                    m_canvas.text(t);
                };
                if (p.single) {
                    // Empty texts are not sent to the canvas.
                    if (!p.line.isEmpty())
                        place(p.line, p.glyphs, box.top());
                    continue;
                }
                const double lh = ReportText::lineHeight(item.font);
                for (int l = 0; l < p.lines.size(); ++l) {
                    const QString& text = p.lines.at(l);
                    if (!text.isEmpty())
                        place(text, ReportText::shape(text, item.font), box.top() + l * lh);
                }
            }
            // m_y moves by the band's height even when its texts need less, and endBand lets a
            // painting canvas draw the band's batched glyphs.
            m_y += height;
            m_canvas.endBand();
        }
        // Children print below the band, then sub-details, all with the same row.
        for (const ReportBand& c : band.children)
            printBand(c, row);
        for (const ReportSubDetail& s : band.subDetails)
            printSubDetail(s, row);
    }

    void printSubDetail(const ReportSubDetail& sub, const ReportRow& master)
    {
        if (!sub.rows)
            return;
        // Rows are fetched per master row; a missing source or a null result prints nothing.
        std::unique_ptr<RowSource> rows = sub.rows(master);
        if (!rows)
            return;
        const ColumnIndex index(*rows);
        std::vector<const ReportItem*> totals;
        collectTotals(sub.header, totals);
        collectTotals(sub.detail, totals);
        collectTotals(sub.footer, totals);
        // Sub-detail totals start over for each master row.
        for (const ReportItem* i : totals)
            m_totals[i] = Total();
        QVariantList values;
        // row reads values by address, so each next() below refreshes it in place.
        ReportRow row = rowOf(index, values, &m_lookups, 0);
        int lines = 0;
        while (rows->next(values)) {
            // The header prints only once a first row exists, so an empty sub-detail prints none
            // unless printWhenEmpty is set.
            if (lines == 0)
                printBand(sub.header, row);
            row.m_line = ++lines;
            for (const ReportItem* i : totals)
                add(i, row);
            printBand(sub.detail, row);
        }
        if (lines == 0 && sub.printWhenEmpty) {
            // A row of nulls, one per column, lets the header and detail print with empty fields.
            values = QVariantList(index.count());
            printBand(sub.header, row);
            printBand(sub.detail, row);
            ++lines;
        }
        // The footer prints after any printed line, the row of nulls included.
        if (lines > 0)
            printBand(sub.footer, row);
    }

    Report& m_report;
    ReportCanvas& m_canvas;
    LookupCache m_lookups;
    QSizeF m_page;
    QMarginsF m_margins;
    QDate m_printDate;
    ReportRow m_row;
    int m_pageNumber = 0;
    int m_lines = 0;
    double m_y = 0;
    bool m_pageOpen = false;
    bool m_pageHasBody = false;
    bool m_fixed = false;
    std::vector<std::vector<const ReportItem*>> m_groupTotals;
    std::vector<const ReportItem*> m_pageTotals;
    std::vector<const ReportItem*> m_mainTotals;
    QHash<const ReportItem*, Total> m_totals;
    QHash<qint64, QString> m_dateTexts;
};

namespace ReportEngine {

int render(Report& report, ReportCanvas& canvas)
{
    // A report that draws its own pages bypasses the pass, and its result stands as the page
    // count.
    if (report.drawPages)
        return report.drawPages(canvas);
    ReportPass pass(report, canvas);
    return pass.run();
}

void detailLines(Report& report, const std::function<void(const QStringList&)>& line)
{
    // Reports that draw their own pages give no lines; one with csvLines writes them itself.
    if (report.drawPages)
        return;
    if (report.csvLines) {
        report.csvLines(line);
        return;
    }
    // Only visible fields of the detail band are exported; group, summary and total items are not.
    std::vector<const ReportItem*> fields;
    for (const ReportItem& i : report.detail.items)
        if (i.visible && i.kind == ReportItem::Kind::Field)
            fields.push_back(&i);
    // Reading order: a detail band laid out as a form has several lines of fields.
    std::stable_sort(fields.begin(), fields.end(), [](const ReportItem* a, const ReportItem* b) {
        // Fields whose tops lie within half a point share a line and go left to right.
        if (std::abs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    std::vector<const ReportItem*> leading;
    for (const ReportItem& i : report.csvLeading)
        leading.push_back(&i);
    // Leading items go first, in their own order and without the visibility or kind filter above.
    fields.insert(fields.begin(), leading.begin(), leading.end());
    QStringList headings;
    for (const ReportItem* f : fields) {
        const ReportItem* label = f->headingItem.isEmpty() ? nullptr : report.item(f->headingItem);
        // A heading is the named heading label's text, else the item's heading, else its column
        // name.
        headings << (label ? label->text : !f->heading.isEmpty() ? f->heading : f->column);
    }
    // The heading line is written before any row is read, so it appears even when there are no
    // rows.
    line(headings);

    std::unique_ptr<RowSource> rows = report.takeRows();
    const ColumnIndex index(*rows);
    LookupCache lookups(report.db, report.lookups);
    QVariantList values;
    int number = 0;
    while (rows->next(values)) {
        // Rows are numbered from 1 for expressions that read the line, and look-ups work as in the
        // printed report.
        const ReportRow row = ReportPass::rowOf(index, values, &lookups, ++number);
        QStringList cells;
        for (const ReportItem* f : fields)
            cells << ReportText::csv(f->expression ? f->expression(row) : row.value(f->column),
                                     f->mask);
        line(cells);
    }
}

} // namespace ReportEngine
