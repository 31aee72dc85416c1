#include "reports/ListReports.h"

#include "data/Dataset.h"
#include "data/SqlText.h"
#include "reports/Layouts.h"
#include "reports/ReportLayout.h"

namespace {

// The rows a list shows, as a table of the same name for a report's head, with the list's
// order (its key last, so that equal values keep one order).
struct Listed
{
    QString from;
    QString order;
    QVariantList binds;
};

Listed listed(const Dataset& list)
{
    Listed l;
    const QString table = list.tableName().toLower();
    const Dataset::Condition c = list.selection();
    l.from = c.where.isEmpty()
                 ? table
                 : QStringLiteral("(select * from ") + table + QStringLiteral(" where ") + c.where +
                       QStringLiteral(") ") + table;
    l.binds = c.binds;
    QStringList terms;
    for (const QString& t : list.orderBy().split(QLatin1Char(','), Qt::SkipEmptyParts))
        terms << table + QLatin1Char('.') + t.trimmed();
    if (!list.keyField().isEmpty())
        terms << table + QLatin1Char('.') + list.keyField();
    if (!terms.isEmpty())
        l.order = QStringLiteral(" order by ") + terms.join(QStringLiteral(", "));
    return l;
}

std::unique_ptr<Report> over(std::unique_ptr<Report> r, const QString& text,
                             const QVariantList& binds)
{
    r->headQuery = r->query = text;
    r->bindings = binds;
    return r;
}

} // namespace

namespace ListReports {

std::unique_ptr<Report> owners(Database& db, bool searching, const QString& column,
                               const QString& text)
{
    std::unique_ptr<Report> r = Layouts::TOwnRep(db);
    static const QStringList columns = {QStringLiteral("CODE"),  QStringLiteral("NAME"),
                                        QStringLiteral("EMAIL"), QStringLiteral("ADDRESS"),
                                        QStringLiteral("CITY"),  QStringLiteral("STATE"),
                                        QStringLiteral("ZIP"),   QStringLiteral("TEL")};
    const QString field = column.toUpper();
    if (searching && columns.contains(field)) {
        // The owners' own column: the buildings have an address, a city and a telephone too.
        // STARTING WITH is the prefix match without LIKE's wildcards; the text is bound.
        const QString qualified = QStringLiteral("owners.") + field.toLower();
        const QString sql = r->headQuery + QStringLiteral(" where ") + qualified +
                            QStringLiteral(" starting with ? order by ") + qualified +
                            QStringLiteral(", owners.oid, buildings.description");
        return over(std::move(r), sql, {text});
    }
    const QString sql =
        r->headQuery + QStringLiteral(" order by code asc, owners.oid, buildings.description");
    return over(std::move(r), sql, {});
}

std::unique_ptr<Report> buildings(const Dataset& list)
{
    const Listed l = listed(list);
    return over(Layouts::TBRep(list.database()), Layouts::buildingsHead(l.from) + l.order, l.binds);
}

std::unique_ptr<Report> tenants(Database& db)
{
    // Every tenant: the window's search does not restrict the tenants list.
    std::unique_ptr<Report> r = Layouts::TTenRep(db);
    const QString sql = r->headQuery + QStringLiteral(" order by tenants.tid");
    return over(std::move(r), sql, {});
}

std::unique_ptr<Report> vendors(const Dataset& list)
{
    const Listed l = listed(list);
    return over(Layouts::TVenRep(list.database()), Layouts::vendorsHead(l.from) + l.order, l.binds);
}

std::unique_ptr<Report> equipment(const Dataset& list)
{
    const Listed l = listed(list);
    return over(Layouts::TEquipRep(list.database()), Layouts::equipmentHead(l.from) + l.order,
                l.binds);
}

std::unique_ptr<Report> maintenance(Database& db, int apid)
{
    // Every work order of the unit that names a vendor, whatever the log's search. The work
    // order's unit, not the joined unit's column of the same name.
    std::unique_ptr<Report> r = Layouts::TRepMaint(db);
    const QString sql = r->headQuery + QStringLiteral(" and maintenance.apid=") +
                        sqlNumber(qint64(apid)) +
                        QStringLiteral(" order by maintenance.ldate, maintenance.mainid");
    return over(std::move(r), sql, {});
}

std::unique_ptr<Report> cashbook(const Dataset& list)
{
    const Listed l = listed(list);
    return over(Layouts::TCashRep(list.database()), Layouts::cashbookListHead(l.from) + l.order,
                l.binds);
}

std::unique_ptr<Report> units(Database& db, const QString& unitsQuery)
{
    std::unique_ptr<Report> r = Layouts::TRepApp(db);
    // Before a building is chosen the window has no query: a select of no unit.
    const QString sql = unitsQuery.isEmpty()
                            ? QStringLiteral("select apartments.bid, apartments.suite, "
                                             "apartments.floor, apartments.bedrooms, "
                                             "apartments.bathrooms, apartments.rent, '' as "
                                             "tenant, '' as company from apartments where 1 = 0")
                            : unitsQuery;
    return over(std::move(r), sql, {});
}

} // namespace ListReports
