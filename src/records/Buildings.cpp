/*
 * Checks building input and builds the owner-to-buildings tree. checkMessage and deleteRefusal
 * return an empty text when the action may go on, and otherwise the message to show. tree reads
 * all owners first, then all buildings, and hangs each building under its owner.
 */
#include "records/Buildings.h"

#include "data/Database.h"
#include "data/SqlText.h"

#include <QHash>
#include <QSqlQuery>

namespace Buildings {

QString checkMessage(const QString& description, const QString& ownerText)
{
    // Description is checked before owner, so a form with both blank reports the description.
    if (description.trimmed().isEmpty())
        return QStringLiteral("The description field is blank!");
    if (ownerText.trimmed().isEmpty())
        return QStringLiteral("No owner has been selected!");
    return QString();
}

QString deleteRefusal(Database& db, int buildId)
{
    const QString sql =
        QStringLiteral("select count(*) from apartments where bid = ") + sqlNumber(qint64(buildId));
    if (db.scalar(sql).toInt() > 0)
        return QStringLiteral("There are apartments assigned to this Building. Delete or reassign "
                              "those apartments before deleting?");
    return QString();
}

QList<OwnerBuildings> tree(Database& db)
{
    QList<OwnerBuildings> owners;
    // index maps each OID to its owner's position in owners, so each building finds its owner
    // without a search.
    QHash<int, int> index;
    QSqlQuery o = db.select(QStringLiteral("select OID, CODE from OWNERS"));
    while (nextRow(o)) {
        OwnerBuildings ob;
        ob.oid = o.value(0).toInt();
        ob.code = o.value(1).toString();
        index.insert(ob.oid, int(owners.size()));
        owners << ob;
    }
    QSqlQuery b = db.select(QStringLiteral("select BUILDID, OID, DESCRIPTION from BUILDINGS"));
    while (nextRow(b)) {
        // A building whose OID matches no owner gets -1 and is left out; owners without buildings
        // stay, with an empty list.
        const int at = index.value(b.value(1).toInt(), -1);
        if (at >= 0)
            owners[at].buildings << qMakePair(b.value(0).toInt(), b.value(2).toString());
    }
    return owners;
}

} // namespace Buildings
