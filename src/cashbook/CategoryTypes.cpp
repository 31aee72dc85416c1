/*
 * Reads category names and IDs straight from the categories table. Each function runs its own
 * query through Database and lets any error from it pass to the caller.
 */
#include "cashbook/CategoryTypes.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace CategoryTypes {

QStringList names(Database& db)
{
    QStringList found;
    QSqlQuery q = db.select(QStringLiteral("select NAME from categories order by NAME"));
    while (nextRow(q)) {
        const QString name = q.value(0).toString();
        // Rows come sorted by NAME, so skipping a name already found drops the repeats of a shared
        // name and keeps the order.
        if (!found.contains(name))
            found << name;
    }
    return found;
}

int newestId(Database& db)
{
    return db.scalar(QStringLiteral("select max(CATID) from categories")).toInt();
}

QString madeAfter(Database& db, int after)
{
    QSqlQuery q = db.prepare(
        QStringLiteral("select first 1 NAME from categories where CATID > ? order by CATID desc"));
    q.addBindValue(after);
    db.execPrepared(q);
    return nextRow(q) ? q.value(0).toString() : QString();
}

} // namespace CategoryTypes
