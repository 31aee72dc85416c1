/*
 * Fills the merge fields of letters with one tenant's data. The Field constants index the list
 * returned by names(). TenantRows maps each field to the query and column it comes from, and reads
 * the tenant, unit, agreement, rent and last-payment rows at most once each through Once; charge
 * totals and the date and time fields are worked out on request. LetterMerge::values builds a
 * fresh TenantRows per call, and MergeFields::apply then writes the texts over the placeholders in
 * a QTextDocument.
 */
#include "letters/LetterMerge.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/Money.h"
#include "data/SqlText.h"

#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>

namespace {

// The values are positions in names(). Only the fields TenantRows branches on are named; the
// others are reached as ranges between them, e.g. 14 through 22 lie between BuildingDescription
// and OwnerEmail.
enum Field
{
    TenantFirst = 0,
    TenantLast = 1,
    TenantFull = 2,
    TenantSsn = 12,
    BuildingDescription = 13,
    OwnerEmail = 23,
    MoveIn = 24,
    LeaseEnd = 27,
    NextRent = 28,
    LastPayment = 29,
    MonthRent = 30,
    MonthOther = 31,
    MonthAll = 32,
    Balance = 33,
    DayMonthYear = 34,
    MonthDayYear = 35,
    WeekdayDate = 36,
    NamedDate = 37,
    MonthName = 38,
    YearNumber = 39,
    TimeOfDay = 40,
    Rent = 41,
    PerDay = 44,
};

// BINDS are bound positionally, in order, to the ? markers of SQL before the query is executed.
QSqlQuery run(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    db.execPrepared(q);
    return q;
}

// The first row's columns, or nothing when there is no row.
std::optional<QVariantList> firstRow(Database& db, const QString& sql, const QVariantList& binds)
{
    // All columns of the first row are copied, so callers index them by select-list position; any
    // later rows are ignored.
    QSqlQuery q = run(db, sql, binds);
    if (!nextRow(q))
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i);
    return row;
}

// A missing row reads as a null QVariant, so the text comes from Money's formatting of that null
// value.
QString money(const std::optional<QVariantList>& row, int column)
{
    return Money::fromVariant(row ? row->value(column) : QVariant()).format();
}

QString text(const std::optional<QVariantList>& row, int column)
{
    // A missing row gives an empty text, and so does a column past the row's end, because
    // QList::value returns a default QVariant.
    return row ? row->value(column).toString() : QString();
}

// Two digits, as the "dd", "mm" and "yy" of the date patterns write them.
QString two(int n)
{
    // n % 100 keeps the last two digits and pads with a leading zero: 5 gives "05", and a year
    // ending in 07 gives "07".
    return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
}

// A row read at most once: READ tells a row not read yet from one that is not there.
struct Once
{
    // READ stays true after a fetch that found no row, so a missing row is not queried again.
    bool read = false;
    std::optional<QVariantList> row;

    // FETCH is called only on the first get(). The returned reference is to the member and stays
    // valid while the Once lives.
    template <typename Fetch> const std::optional<QVariantList>& get(Fetch fetch)
    {
        if (!read) {
            row = fetch();
            read = true;
        }
        return row;
    }
};

// The rows one tenant's fields come from, each read at most once.
class TenantRows
{
public:
    // Holds references to the database and the locale, so it must not outlive them;
    // LetterMerge::values keeps it local to one call.
    TenantRows(Database& db, int tid, int apid, const QLocale& locale)
        : m_db(db), m_tid(tid), m_apid(apid), m_locale(locale)
    {
    }

    // Dispatches on the field's range in this order: tenant columns up to TenantSsn, then unit,
    // building and owner columns up to OwnerEmail, then agreement dates up to LeaseEnd. After
    // those come the next rent, the last payment date, the charge amounts and the agreement's
    // money columns; anything else goes to today().
    QString value(int field)
    {
        if (field <= TenantSsn)
            return tenant(field);
        if (field <= OwnerEmail) {
            // Building, unit and owner, in the columns' order after the unit's keys.
            static const int column[] = {3, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12};
            // Maps field minus 13 to the unit query's select list: field 13 takes column 3
            // (DESCRIPTION), 15 takes column 2 (SUITE), 16 takes column 5 (o.NAME) and 23 takes
            // column 12 (o.EMAIL).
            return text(unit(), column[field - BuildingDescription]);
        }
        // Fields 24 to 27 take agreement columns 0 to 3, MOVEIN through LEASEEND.
        if (field <= LeaseEnd)
            return date(agreement(), field - MoveIn);
        if (field == NextRent)
            return money(nextRent(), 0);
        if (field == LastPayment)
            return date(lastPayment(), 0);
        if (field >= MonthRent && field <= Balance)
            return money(charges(field), 0);
        // Fields 41 to 44 take agreement columns 4 to 7: 41 gives RENT, 42 DAMAGE, 43 LATEFEE and
        // 44 PERDAY.
        if (field >= Rent && field <= PerDay)
            return money(agreement(), 4 + field - Rent);
        // Fields 34 to 40 are worked out from the clock; today() gives an empty text for any value
        // it does not handle.
        return today(field);
    }

private:
    QString tenant(int field)
    {
        // The tenant row is read once and shared by every tenant field.
        const auto& row = m_tenant.get([this] {
            return firstRow(m_db,
                            QStringLiteral("select FIRSTNAME, LASTNAME, ADDRESS, CITY, STATE, "
                                           "POSTALCODE, ID, COMPANY, TEL, DAT1, DRIVERSLICENSE, "
                                           "INSURENUM from TENANTS where TID = ?"),
                            {m_tid});
        });
        if (field == TenantFull) {
            // A missing first or last name leaves the other, not an empty name.
            const QString first = text(row, 0);
            const QString last = text(row, 1);
            if (first.isEmpty() || last.isEmpty())
                return first + last;
            return first + QLatin1Char(' ') + last;
        }
        // TenantFull has no column of its own, so the fields after it are shifted down by one:
        // field 3 reads column 2 (ADDRESS), and TenantSsn (12) reads column 11.
        return text(row, field < TenantFull ? field : field - 1);
    }

    // The unit asked for, or the tenant's unit (the one let under an agreement first), with
    // its building and owner.
    const std::optional<QVariantList>& unit()
    {
        return m_unit.get([this] {
            const QString head = QStringLiteral(
                "select first 1 a.APID, a.AGREEID, a.SUITE, b.DESCRIPTION, b.ADDRESS, o.NAME, "
                "o.ADDRESS, o.CITY, o.STATE, o.ZIP, o.CODE, o.TEL, o.EMAIL from APARTMENTS a left "
                "join BUILDINGS b on b.BUILDID = a.BID left join OWNERS o on o.OID = b.OID ");
            // A positive APID picks that unit directly. The left joins still give a row when the
            // unit has no building or owner; those columns are then null and read as empty texts.
            if (m_apid > 0)
                return firstRow(m_db, head + QStringLiteral("where a.APID = ?"), {m_apid});
            // Among several units that have an agreement, or several that have none, the lowest
            // APID wins, and first 1 keeps only that one.
            return firstRow(m_db,
                            head + QStringLiteral("where a.TID = ? order by case when a.AGREEID "
                                                  "> 0 then 0 else 1 end, a.APID"),
                            {m_tid});
        });
    }

    // The unit's current agreement.
    const std::optional<QVariantList>& agreement()
    {
        return m_agreement.get([this]() -> std::optional<QVariantList> {
            // The agreement id is column 1 of the unit row, and no unit gives -1. Any id not above
            // zero skips the query and caches no row.
            const auto& u = unit();
            const int rid = u ? u->value(1).toInt() : -1;
            if (rid <= 0)
                return std::nullopt;
            return firstRow(m_db,
                            QStringLiteral("select MOVEIN, MOVEOUT, LEASESTART, LEASEEND, RENT, "
                                           "DAMAGE, LATEFEE, PERDAY from AGREEMENTS where RID = ?"),
                            {rid});
        });
    }

    // The unit's recurring rent (an active one first); another recurring charge when it has
    // no rent.
    const std::optional<QVariantList>& nextRent()
    {
        return m_nextRent.get([this]() -> std::optional<QVariantList> {
            const auto& u = unit();
            // Without a unit there is no APID to look up, so no query runs.
            if (!u)
                return std::nullopt;
            // Rows are ordered by the Rent type first, then by COMPLETED ascending with null taken
            // as 0, then by RECID; only the top row's AMOUNT is used.
            return firstRow(m_db,
                            QStringLiteral("select first 1 AMOUNT from RECUR where APID = ? order "
                                           "by case when TYPE = 'Rent' then 0 else 1 end, "
                                           "coalesce(COMPLETED, 0), RECID"),
                            {u->value(0)});
        });
    }

    const std::optional<QVariantList>& lastPayment()
    {
        return m_lastPayment.get([this] {
            // max(TDATE) always yields one row, so this row is never missing; it holds a null date
            // when the tenant has no transactions.
            return firstRow(m_db, QStringLiteral("select max(TDATE) from TRANS where TID = ?"),
                            {m_tid});
        });
    }

    // The month's charges and the balance count charges dated from the first of this month
    // (or ever) up to today; later ones are left out.
    std::optional<QVariantList> charges(int field)
    {
        // These rows are not cached in Once, so each call runs its query; values() asks for each
        // field at most once per tenant.
        const QDate today = Clock::today();
        // first is day 1 of today's month; when today is the 1st, the range holds that day only.
        const QDate first(today.year(), today.month(), 1);
        switch (field) {
        // MonthRent and MonthOther take the AMT of a single charge, not a sum: the latest within
        // the month by FORDATE and then CHID. The other-charges branch includes charges whose TYPE
        // is null, through coalesce.
        case MonthRent:
        case MonthOther:
            return firstRow(m_db,
                            QStringLiteral("select first 1 AMT from CHARGES where TID = ? and "
                                           "FORDATE between ? and ? and %1 order by FORDATE desc, "
                                           "CHID desc")
                                .arg(field == MonthRent
                                         ? QStringLiteral("TYPE = 'Rent'")
                                         : QStringLiteral("coalesce(TYPE, '') <> 'Rent'")),
                            {m_tid, first, today});
        // MonthAll sums every charge of the month so far.
        case MonthAll:
            return firstRow(m_db,
                            QStringLiteral("select %1 from CHARGES where TID = ? and FORDATE "
                                           "between ? and ?")
                                .arg(sqlExact(QStringLiteral("sum(AMT)"))),
                            {m_tid, first, today});
        // Balance, the only other field sent here, sums all charges dated up to today with no
        // lower bound.
        default:
            return firstRow(m_db,
                            QStringLiteral("select %1 from CHARGES where TID = ? and FORDATE <= ?")
                                .arg(sqlExact(QStringLiteral("sum(AMT)"))),
                            {m_tid, today});
        }
    }

    QString date(const std::optional<QVariantList>& row, int column) const
    {
        // Dates are written by DateText::show with the stored locale; no row gives an empty text.
        return row ? DateText::show(row->value(column).toDate(), m_locale) : QString();
    }

    QString today(int field) const
    {
        // The time and the date come from separate Clock calls.
        const QDateTime now = Clock::now();
        const QDate d = Clock::today();
        switch (field) {
        case DayMonthYear:
            // Gives the day, the month and the two-digit year, each zero-padded by two().
            return two(d.day()) + QLatin1Char('/') + two(d.month()) + QLatin1Char('/') +
                   two(d.year());
        case MonthDayYear:
            return two(d.month()) + QLatin1Char('/') + two(d.day()) + QLatin1Char('/') +
                   two(d.year());
        case WeekdayDate:
            return m_locale.dayName(d.dayOfWeek()) + QLatin1Char(' ') + shortDate(d);
        case NamedDate:
            return shortDate(d);
        case MonthName:
            return m_locale.monthName(d.month());
        case YearNumber:
            return QString::number(d.year());
        case TimeOfDay: {
            // Uses a twelve-hour clock: hour 0 prints 12 with the am marker, hour 12 prints 12
            // with pm, and hour 13 prints 01 with pm; minutes are zero-padded too.
            const int hour = now.time().hour();
            return two(hour % 12 == 0 ? 12 : hour % 12) + QLatin1Char(':') +
                   two(now.time().minute()) + QLatin1Char(' ') +
                   (hour < 12 ? m_locale.amText() : m_locale.pmText());
        }
        default:
            return QString();
        }
    }

    // "mmm d, yyyy".
    QString shortDate(const QDate& d) const
    {
        // The short month name comes from the locale; the day is unpadded and the year is written
        // in full.
        return m_locale.monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') +
               QString::number(d.day()) + QStringLiteral(", ") + QString::number(d.year());
    }

    Database& m_db;
    int m_tid;
    int m_apid;
    // Refers to LetterMerge's own QLocale member.
    const QLocale& m_locale;
    // Holds one cache per row source; the charge queries have none.
    Once m_tenant, m_unit, m_agreement, m_nextRent, m_lastPayment;
};

} // namespace

namespace MergeFields {

const QStringList& names()
{
    // Position i is field i: the Field values, Count and placeholder() all depend on this order
    // and length.
    static const QStringList list = {
        QStringLiteral("Tenant firstname"),
        QStringLiteral("Tenant lastname"),
        QStringLiteral("Tenant fullname"),
        QStringLiteral("Tenant Address"),
        QStringLiteral("Tenant city"),
        QStringLiteral("Tenant State"),
        QStringLiteral("Tenant zip/postal code"),
        QStringLiteral("Tenant ID"),
        QStringLiteral("Tenant Company"),
        QStringLiteral("Tenant Tel"),
        QStringLiteral("Tenant Email"),
        QStringLiteral("Tenant Driver's License"),
        QStringLiteral("Tenant SSN"),
        QStringLiteral("Tenant Building Description"),
        QStringLiteral("Tenant Building Address"),
        QStringLiteral("Tenant Apartment"),
        QStringLiteral("Owner fullname"),
        QStringLiteral("Owner Address"),
        QStringLiteral("Owner city"),
        QStringLiteral("Owner State"),
        QStringLiteral("Owner zip/postal code"),
        QStringLiteral("Owner Code"),
        QStringLiteral("Owner Tel"),
        QStringLiteral("Owner Email"),
        QStringLiteral("Move In Date"),
        QStringLiteral("Move Out Date"),
        QStringLiteral("Lease Start"),
        QStringLiteral("Lease End"),
        QStringLiteral("Next Rent"),
        QStringLiteral("Last Payment Date"),
        QStringLiteral("This Month Rent Due"),
        QStringLiteral("This Month Other Charges Due"),
        QStringLiteral("This Month All Charges Due"),
        QStringLiteral("Balance Due"),
        QStringLiteral("DD/MM/YY"),
        QStringLiteral("MM/DD/YY"),
        QStringLiteral("Month day,year"),
        QStringLiteral("Weekday, Month D,YYYY"),
        QStringLiteral("Month"),
        QStringLiteral("Year"),
        QStringLiteral("HH:MM am/pm"),
        QStringLiteral("Rent"),
        QStringLiteral("Lease/Damage Deposit"),
        QStringLiteral("Late Fee Base Rate"),
        QStringLiteral("Late Fee Per Day"),
    };
    return list;
}

QString placeholder(int field)
{
    return QStringLiteral("<<") + names().value(field) + QStringLiteral(">>");
}

QList<int> usedIn(const QTextDocument& doc)
{
    QList<int> used;
    // Runs one case-sensitive search per field from the document start. The result is ascending
    // because fields are tried in index order, and each field appears at most once however often
    // it occurs.
    for (int f = 0; f < Count; ++f)
        if (!doc.find(placeholder(f), 0, QTextDocument::FindCaseSensitively).isNull())
            used << f;
    return used;
}

void apply(QTextDocument& doc, const QHash<int, QString>& values)
{
    struct Found
    {
        int start;
        int length;
        int field;
    };
    // Every placeholder of the template is found first and replaced from the end backwards,
    // so the positions stay true and no inserted value is searched.
    QList<Found> found;
    // Only fields present in VALUES are searched, so the placeholder of a field with no value
    // stays in the text.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString text = placeholder(it.key());
        QTextCursor c = doc.find(text, 0, QTextDocument::FindCaseSensitively);
        while (!c.isNull()) {
            found << Found{c.selectionStart(), c.selectionEnd() - c.selectionStart(), it.key()};
            // The next search starts at the end of the match, so the same occurrence is not found
            // twice.
            c = doc.find(text, c.selectionEnd(), QTextDocument::FindCaseSensitively);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.start > b.start; });
    QTextCursor edit(&doc);
    // The edit block makes all the replacements a single undo step.
    edit.beginEditBlock();
    for (const Found& f : found) {
        QTextCursor first(&doc);
        // charFormat() reports the format of the character before the cursor, so position start +
        // 1 gives the format of the placeholder's first '<'.
        first.setPosition(f.start + 1);
        const QTextCharFormat format = first.charFormat();
        edit.setPosition(f.start);
        edit.setPosition(f.start + f.length, QTextCursor::KeepAnchor);
        // A value keeps to the placeholder's paragraph.
        QString value = values.value(f.field);
        // "\r\n" is replaced before the single characters so that a Windows line end becomes one
        // separator, not two: "a\r\nb" becomes a, one separator, then b.
        value.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator))
            .replace(QLatin1Char('\n'), QChar::LineSeparator)
            .replace(QLatin1Char('\r'), QChar::LineSeparator);
        // insertText replaces the selected placeholder and gives the whole value the captured
        // format.
        edit.insertText(value, format);
    }
    edit.endEditBlock();
}

} // namespace MergeFields

// The locale is copied into m_locale, which TenantRows later refers to.
LetterMerge::LetterMerge(Database& db, const QLocale& locale) : m_db(db), m_locale(locale) {}

QHash<int, QString> LetterMerge::values(int tid, const QList<int>& fields, int apid)
{
    // A fresh TenantRows is built per call, so rows cached for one tenant never serve another.
    TenantRows rows(m_db, tid, apid, m_locale);
    QHash<int, QString> out;
    for (int f : fields)
        if (f >= 0 && f < MergeFields::Count && !out.contains(f))
            out.insert(f, rows.value(f));
    return out;
}

std::unique_ptr<QTextDocument> LetterMerge::merge(const QTextDocument& letter, int tid, int apid)
{
    // The letter is cloned, so LETTER itself is left untouched; usedIn scans the original, whose
    // text equals the clone's.
    std::unique_ptr<QTextDocument> doc(letter.clone());
    // Only the fields the letter uses are passed on, so the queries for unused fields never run.
    MergeFields::apply(*doc, values(tid, MergeFields::usedIn(letter), apid));
    return doc;
}
