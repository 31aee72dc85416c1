/*
 * Picks the user tables whose index statistics lag behind their size and refreshes them.
 * grownTables reads each table's primary-key selectivity and whether any active index is
 * unmeasured, then reads every GEN_ generator's current value in one select; a table is picked
 * when its GEN_<table>_ID generator has drawn enough keys and outgrown the last measurement.
 * measure runs SET STATISTICS on every active index of the tables it is given. A table with no
 * generator of that name is never picked.
 */
#include "data/IndexStatistics.h"

#include "data/DbError.h"

#include <QHash>
#include <QSqlQuery>

namespace IndexStatistics {

namespace {

QString quotedName(const QString& name)
{
    // Double-quoted with inner quotes doubled, e.g. A"B becomes "A""B", so the name is matched
    // exactly as stored.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

QStringList grownTables(Database& db, qint64 minimumRows)
{
    // Each user table with its primary key's selectivity (1 / rows when measured, 0 never).
    struct Table
    {
        QString name;
        double keySelectivity = 0;
        bool anyUnmeasured = false;
    };
    QList<Table> tables;
    {
        // One row per table with an active index: max over the PRIMARY KEY index gives its
        // selectivity (null without one), and min with nulls read as 0 is 0 when any active index
        // lacks a measurement. Views and system tables are left out.
        QSqlQuery q = db.select(QStringLiteral(
            "select trim(i.rdb$relation_name), max(case when rc.rdb$constraint_type = 'PRIMARY "
            "KEY' then i.rdb$statistics end), min(coalesce(i.rdb$statistics, 0)) from "
            "rdb$indices i join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name "
            "left join rdb$relation_constraints rc on rc.rdb$index_name = i.rdb$index_name "
            "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null and "
            "coalesce(i.rdb$index_inactive, 0) = 0 group by 1"));
        while (nextRow(q))
            tables.append(
                {q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble() <= 0});
    }
    // Keys drawn so far, by the generator named after the table.
    QHash<QString, qint64> drawn;
    {
        QSqlQuery q = db.select(QStringLiteral(
            "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, "
            "0) = 0 and rdb$generator_name starting with 'GEN_'"));
        QStringList generators;
        while (nextRow(q))
            generators << q.value(0).toString();
        QStringList columns;
        for (const QString& g : generators)
            columns << QStringLiteral("gen_id(%1, 0)").arg(quotedName(g));
        if (!columns.isEmpty()) {
            // All generators are read in one select from the one-row rdb$database; gen_id with a
            // step of 0 returns the current value without drawing a key.
            QSqlQuery values =
                db.select(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(" from rdb$database"));
            if (nextRow(values))
                for (int i = 0; i < generators.size(); ++i)
                    drawn.insert(generators.at(i), values.value(i).toLongLong());
        }
    }
    QStringList grown;
    for (const Table& t : tables) {
        // Only a generator named exactly GEN_<table>_ID counts, e.g. TENANTS by GEN_TENANTS_ID;
        // its value counts keys drawn, including those of rows since deleted.
        const QString generator = QStringLiteral("GEN_%1_ID").arg(t.name);
        if (!drawn.contains(generator))
            continue;
        const qint64 keys = drawn.value(generator);
        if (keys < minimumRows)
            continue;
        // A key never measured, or the table half as large again as when it was.
        const double measuredRows = t.keySelectivity > 0 ? 1.0 / t.keySelectivity : 0;
        if (t.anyUnmeasured || double(keys) >= 1.5 * measuredRows)
            grown << t.name;
    }
    return grown;
}

int measure(Database& db, const QStringList& tables)
{
    int measured = 0;
    for (const QString& table : tables) {
        QStringList indexes;
        {
            // The indexes are listed before the transaction starts; the table name is bound, not
            // put into the text.
            QSqlQuery q = db.prepare(QStringLiteral(
                "select trim(rdb$index_name) from rdb$indices where rdb$relation_name = ? and "
                "coalesce(rdb$index_inactive, 0) = 0 order by rdb$index_name"));
            q.addBindValue(table);
            db.execPrepared(q);
            while (nextRow(q))
                indexes << q.value(0).toString();
        }
        try {
            // One transaction per table: a refusal costs only that table's statements, and
            // measured counts the indexes of tables whose commit went through.
            Transaction t(db);
            for (const QString& index : indexes)
                db.exec(QStringLiteral("SET STATISTICS INDEX ") + quotedName(index));
            t.commit();
            measured += int(indexes.size());
        } catch (const DbError&) {
            // Not this login's to alter: the plans stay as they were.
        }
    }
    return measured;
}

int measureGrown(Database& db, qint64 minimumRows)
{
    return measure(db, grownTables(db, minimumRows));
}

} // namespace IndexStatistics
