/*
 * Describes the lookup lists of buildings, units, tenants and vendors, and turns a chosen search
 * field and typed text into SQL. Each factory fills a PickerQuery with a base select, the
 * searchable fields as (caption, column), the columns and titles to show, the key column and the
 * text columns. sql() adds the fixed condition and a contains match that ignores case; run()
 * executes it and copies every row. likeContains and likeEscape work as a pair: the pattern
 * escapes with the same backslash that the escape clause names.
 */
#include "records/PickerQuery.h"

#include "data/Database.h"
#include "data/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QChar Escape = QLatin1Char('\\');
} // namespace

// Wraps the text in % so it matches anywhere, and puts a backslash before %, _ and backslash so
// each matches itself: 50%_ becomes %50\%\_%.
QString likeContains(const QString& text)
{
    QString s;
    s.reserve(text.size() + 2);
    s += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == Escape)
            s += Escape;
        s += c;
    }
    s += QLatin1Char('%');
    return s;
}

QString likeEscape()
{
    // Goes after the quoted pattern, so the database reads the backslash as the escape character.
    return QStringLiteral(" escape ") + sqlQuote(QString(Escape));
}

PickerQuery PickerQuery::building()
{
    PickerQuery q;
    q.caption = QStringLiteral("Select Building");
    // Address, City and Tel are the building's, although owners have such columns too; Owner
    // is the owner's code, the text the list shows.
    q.select =
        QStringLiteral("select buildings.buildid, buildings.description, owners.code as owner, "
                       "buildings.address, buildings.city, buildings.tel, buildings.apartments, "
                       "buildings.manager, buildings.mantel from buildings "
                       "left join owners on buildings.oid = owners.oid");
    // The left join keeps buildings whose OID matches no owner in the list, with Owner null.
    q.fields = {{QStringLiteral("Description"), QStringLiteral("buildings.description")},
                {QStringLiteral("Address"), QStringLiteral("buildings.address")},
                {QStringLiteral("City"), QStringLiteral("buildings.city")},
                {QStringLiteral("Tel"), QStringLiteral("buildings.tel")},
                {QStringLiteral("Manager"), QStringLiteral("buildings.manager")},
                {QStringLiteral("Owner"), QStringLiteral("owners.code")}};
    q.columns = QStringList{QStringLiteral("DESCRIPTION"), QStringLiteral("OWNER"),
                            QStringLiteral("ADDRESS"),     QStringLiteral("CITY"),
                            QStringLiteral("TEL"),         QStringLiteral("APARTMENTS"),
                            QStringLiteral("MANAGER"),     QStringLiteral("MANTEL")};
    q.titles = QStringList{QStringLiteral("Description"), QStringLiteral("Owner"),
                           QStringLiteral("Address"),     QStringLiteral("City"),
                           QStringLiteral("Tel"),         QStringLiteral("Apartments"),
                           QStringLiteral("Manager"),     QStringLiteral("Manager's Tel.")};
    // BUILDID is read but is not among the columns, so it is not shown.
    q.keyColumn = QStringLiteral("BUILDID");
    q.textColumns = QStringList{QStringLiteral("DESCRIPTION")};
    return q;
}

PickerQuery PickerQuery::unit()
{
    PickerQuery q;
    q.caption = QStringLiteral("Select Apartment/Suite");
    q.select = QStringLiteral(
        "select apartments.apid, apartments.suite, buildings.description as building, "
        "apartments.floor, apartments.bathrooms, apartments.bedrooms from apartments "
        "join buildings on apartments.bid = buildings.buildid");
    // Description searches the building's description, not the unit's.
    q.fields = {{QStringLiteral("Suite"), QStringLiteral("apartments.suite")},
                {QStringLiteral("Description"), QStringLiteral("buildings.description")}};
    // The inner join above leaves out any unit whose BID matches no building.
    q.columns =
        QStringList{QStringLiteral("SUITE"), QStringLiteral("BUILDING"), QStringLiteral("FLOOR"),
                    QStringLiteral("BATHROOMS"), QStringLiteral("BEDROOMS")};
    q.titles =
        QStringList{QStringLiteral("Suite"), QStringLiteral("Building"), QStringLiteral("Floor"),
                    QStringLiteral("Bathrooms"), QStringLiteral("Bedrooms")};
    q.keyColumn = QStringLiteral("APID");
    q.textColumns = QStringList{QStringLiteral("SUITE")};
    return q;
}

PickerQuery PickerQuery::tenant(bool waitList)
{
    PickerQuery q;
    q.caption = waitList ? QStringLiteral("Tenants on Waitlist") : QStringLiteral("Select Tenant");
    // Only the listed columns: the memo columns would be read on every keystroke otherwise.
    q.select = QStringLiteral(
        "select tenants.tid, tenants.id, tenants.company, tenants.firstname, tenants.lastname, "
        "tenants.tel, tenants.driverslicense, tenants.address, tenants.city, tenants.state "
        "from tenants");
    // A tenant with two wait-list rows is still listed once.
    if (waitList)
        q.fixed =
            QStringLiteral("exists (select 1 from waitlist where waitlist.tid = tenants.tid)");
    // Each caption also names its column once upper-cased: Firstname searches tenants.FIRSTNAME.
    for (const char* f : {"ID", "Firstname", "Lastname", "Tel", "Company"})
        q.fields << Field{QLatin1String(f),
                          QStringLiteral("tenants.") + QString::fromLatin1(f).toUpper()};
    q.columns = QStringList{
        QStringLiteral("ID"),       QStringLiteral("COMPANY"), QStringLiteral("FIRSTNAME"),
        QStringLiteral("LASTNAME"), QStringLiteral("TEL"),     QStringLiteral("DRIVERSLICENSE"),
        QStringLiteral("ADDRESS"),  QStringLiteral("CITY"),    QStringLiteral("STATE")};
    q.titles = QStringList{
        QStringLiteral("ID"),        QStringLiteral("Company"), QStringLiteral("First Name"),
        QStringLiteral("Last Name"), QStringLiteral("Tel"),     QStringLiteral("Driver's Licence"),
        QStringLiteral("Address"),   QStringLiteral("City"),    QStringLiteral("State")};
    q.keyColumn = QStringLiteral("TID");
    q.textColumns = QStringList{QStringLiteral("FIRSTNAME"), QStringLiteral("LASTNAME")};
    return q;
}

PickerQuery PickerQuery::vendor()
{
    PickerQuery q;
    q.caption = QStringLiteral("Select Vendor");
    // vendors.* reads every column, VID among them, although only seven are listed in columns.
    q.select = QStringLiteral("select vendors.* from vendors");
    for (const char* f : {"Name", "Type", "Contact", "Address", "City", "State", "Tel"})
        q.fields << Field{QLatin1String(f),
                          QStringLiteral("vendors.") + QString::fromLatin1(f).toUpper()};
    q.columns =
        QStringList{QStringLiteral("NAME"),    QStringLiteral("TYPE"), QStringLiteral("CONTACT"),
                    QStringLiteral("ADDRESS"), QStringLiteral("CITY"), QStringLiteral("STATE"),
                    QStringLiteral("TEL")};
    q.titles =
        QStringList{QStringLiteral("Name"),    QStringLiteral("Type"), QStringLiteral("Contact"),
                    QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("State"),
                    QStringLiteral("Tel")};
    q.keyColumn = QStringLiteral("VID");
    q.textColumns = QStringList{QStringLiteral("NAME")};
    return q;
}

QString PickerQuery::sql(int field, const QString& text) const
{
    // A field out of range falls back to the first one: field 5 of the unit query, which has two
    // fields, searches apartments.suite.
    const QString column = fields.value(field, fields.value(0)).column;
    // Conditions are joined with and, so a wait-list search needs both the exists test and the
    // match. The column and the text are both lowered, so case is ignored. Text that is not blank
    // keeps its spaces: " ab" gives the pattern "% ab%".
    QStringList conditions;
    if (!fixed.isEmpty())
        conditions << fixed;
    // Blanks alone search for nothing; otherwise the text counts as typed, blanks included.
    if (!text.trimmed().isEmpty())
        conditions << QStringLiteral("Lower(%1) like %2%3")
                          .arg(column, sqlQuote(likeContains(text.toLower())), likeEscape());
    QString s = select;
    if (!conditions.isEmpty())
        s += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Rows are sorted by the searched column even when no text is given.
    return s + QStringLiteral(" order by ") + column + QStringLiteral(" asc");
}

PickerQuery::Rows PickerQuery::run(Database& db, int field, const QString& text) const
{
    Rows rows;
    QSqlQuery q = db.select(sql(field, text));
    const QSqlRecord rec = q.record();
    // Names are upper-cased so they match the upper-case columns and keyColumn, whatever case the
    // driver reports.
    for (int i = 0; i < rec.count(); ++i)
        rows.names << rec.fieldName(i).toUpper();
    while (nextRow(q)) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = q.value(i);
        rows.values.append(std::move(row));
    }
    // An error left on the query after reading is thrown as DbError with the database text and the
    // SQL, instead of the rows read so far being returned.
    if (q.lastError().isValid())
        throw DbError(q.lastError().databaseText().trimmed(), q.lastQuery());
    q.finish();
    return rows;
}
