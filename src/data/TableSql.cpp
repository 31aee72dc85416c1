/*
 * Builds SQL text and bind lists for one table from its TableShape: filtered selects, conditions
 * to page forward and back from a row, counts, and insert, update and delete. Paging rests on the
 * shape's order columns, which end with the key. after and before compare a row's values column by
 * column, with NULL sorting before every value. Each condition carries its binds in placeholder
 * order, so code that joins conditions must join their bind lists in the same order, as
 * countWithin does.
 */
#include "data/TableSql.h"

QString TableSql::select(const SqlCondition& c, const QString& extra) const
{
    QString sql = QStringLiteral("select * from ") + m_shape.table();
    QStringList where;
    if (!c.where.isEmpty())
        where << c.where;
    if (!extra.isEmpty())
        where << extra;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return sql;
}

QString TableSql::order(bool reverse, bool sortFirst) const
{
    QStringList terms;
    for (int col : m_shape.orderColumns()) {
        QString term = m_shape.quoted(col);
        // With sortFirst the first term becomes an expression, "\"COL\" + 0", instead of the bare
        // column.
        if (sortFirst && terms.isEmpty())
            term += QStringLiteral(" + 0");
        terms << term + (reverse ? QStringLiteral(" desc") : QString());
    }
    return terms.join(QStringLiteral(", "));
}

SqlCondition TableSql::after(const SqlRow& r) const
{
    SqlCondition c;
    QStringList alternatives;
    QStringList equalSoFar;
    QVariantList equalBinds;
    const QVector<int>& cols = m_shape.orderColumns();
    // For order columns (A, K) and a row with A=5, K=7 this gives (A > ?) or (A = ? and K > ?)
    // with binds 5, 5, 7. Each alternative needs every earlier column equal and the current one
    // greater.
    for (int col : cols) {
        const QVariant v = r.at(col);
        const QString q = m_shape.quoted(col);
        QString greater;
        QVariantList binds = equalBinds;
        // A NULL in the row sorts first, so any non-NULL value follows it. Equality with it has to
        // be written "is null", since "= NULL" is never true.
        if (v.isNull()) {
            greater = q + QStringLiteral(" is not null");
        } else {
            greater = q + QStringLiteral(" > ?");
            binds << m_shape.bindable(col, v);
        }
        QStringList term = equalSoFar;
        term << greater;
        alternatives << QLatin1Char('(') + term.join(QStringLiteral(" and ")) + QLatin1Char(')');
        // binds was copied from equalBinds before this column's equality was added, so it lines up
        // with this alternative's placeholders.
        c.binds << binds;
        if (v.isNull()) {
            equalSoFar << q + QStringLiteral(" is null");
        } else {
            equalSoFar << q + QStringLiteral(" = ?");
            equalBinds << m_shape.bindable(col, v);
        }
    }
    c.where = QLatin1Char('(') + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')');
    // A bound on the first column lets the engine start its index walk there.
    const QVariant first = r.at(cols.first());
    if (!first.isNull()) {
        // This bound comes first in the text, so its bind is prepended: for A=5, K=7 the binds
        // become 5, 5, 5, 7.
        c.where = m_shape.quoted(cols.first()) + QStringLiteral(" >= ? and ") + c.where;
        c.binds.prepend(m_shape.bindable(cols.first(), first));
    }
    return c;
}

SqlCondition TableSql::before(const SqlRow& r) const
{
    SqlCondition c;
    QStringList alternatives;
    QStringList equalSoFar;
    QVariantList equalBinds;
    for (int col : m_shape.orderColumns()) {
        const QVariant v = r.at(col);
        const QString q = m_shape.quoted(col);
        // Mirrors after: a column is before the row when it is less or NULL. A NULL in the row
        // adds no alternative, because nothing sorts before it, only an "is null" equality for the
        // later columns.
        if (!v.isNull()) {
            QStringList term = equalSoFar;
            term << QLatin1Char('(') + q + QStringLiteral(" < ? or ") + q +
                        QStringLiteral(" is null)");
            alternatives << QLatin1Char('(') + term.join(QStringLiteral(" and ")) +
                                QLatin1Char(')');
            c.binds << equalBinds << m_shape.bindable(col, v);
            equalSoFar << q + QStringLiteral(" = ?");
            equalBinds << m_shape.bindable(col, v);
        } else {
            equalSoFar << q + QStringLiteral(" is null");
        }
    }
    // Only when every order column of the row is NULL is there no alternative, and "1 = 0" then
    // selects no rows.
    c.where = alternatives.isEmpty()
                  ? QStringLiteral("1 = 0")
                  : QLatin1Char('(') + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return c;
}

SqlStatement TableSql::count(const SqlCondition& c) const
{
    return aggregate(QStringLiteral("count(*)"), c);
}

SqlStatement TableSql::countWithin(const SqlCondition& c, const SqlCondition& k, int limit) const
{
    QString inner = QStringLiteral("select 1 as one from ") + m_shape.table();
    QStringList where;
    if (!c.where.isEmpty())
        where << c.where;
    if (!k.where.isEmpty())
        where << k.where;
    if (!where.isEmpty())
        inner += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // "rows N" stops the inner select after N rows, so the count is capped: with a limit of 100 it
    // reports at most 100.
    const QString sql =
        limit > 0 ? QStringLiteral("select count(*) from (%1 rows %2)").arg(inner).arg(limit)
                  : QStringLiteral("select count(*) from (%1)").arg(inner);
    return {sql, c.binds + k.binds};
}

SqlStatement TableSql::sample(const SqlCondition& c, int sample, bool sortFirst) const
{
    // Counts how many of the first sample rows, taken in paged order, satisfy c. The alias repeats
    // the table name so that the column references in c still resolve.
    return {
        QStringLiteral("select count(*) from (select * from %1 order by %2 rows %3) %1 where %4")
            .arg(m_shape.table(), order(false, sortFirst))
            .arg(sample)
            .arg(c.where),
        c.binds};
}

SqlStatement TableSql::aggregate(const QString& expression, const SqlCondition& c) const
{
    QString sql =
        QStringLiteral("select ") + expression + QStringLiteral(" from ") + m_shape.table();
    if (!c.where.isEmpty())
        sql += QStringLiteral(" where ") + c.where;
    return {sql, c.binds};
}

SqlStatement TableSql::insert(const SqlRow& row, const QVector<bool>& set) const
{
    QStringList cols, marks, all;
    QVariantList binds;
    for (int i = 0; i < m_shape.columnCount(); ++i) {
        all << m_shape.quoted(i);
        if (!set.value(i))
            continue;
        cols << m_shape.quoted(i);
        marks << m_shape.placeholder(i);
        binds << m_shape.bindable(i, row.at(i));
    }
    const QString& table = m_shape.table();
    // returning lists every column, so the row comes back as the engine stored it, defaults
    // included.
    const QString returning = all.join(QStringLiteral(", "));
    if (cols.isEmpty())
        return {QStringLiteral("insert into %1 default values returning %2").arg(table, returning),
                binds};
    return {QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                     returning),
            binds};
}

SqlStatement TableSql::update(const SqlRow& row, const QVector<bool>& set,
                              const SqlRow& original) const
{
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < m_shape.columnCount(); ++i) {
        if (!set.value(i))
            continue;
        sets << m_shape.quoted(i) + QStringLiteral(" = ") + m_shape.placeholder(i);
        binds << m_shape.bindable(i, row.at(i));
    }
    // When no column is marked, this returns an empty statement instead of an update with no set
    // clause.
    if (sets.isEmpty())
        return {};
    // The row is found by its original values, so changed columns, the key included, still point
    // at the stored row. The set binds come before the where binds, as in the text.
    const SqlCondition where = identify(original);
    return {QStringLiteral("update %1 set %2 where %3")
                .arg(m_shape.table(), sets.join(QStringLiteral(", ")), where.where),
            binds + where.binds};
}

SqlStatement TableSql::remove(const SqlRow& row) const
{
    const SqlCondition where = identify(row);
    return {QStringLiteral("delete from %1 where %2").arg(m_shape.table(), where.where),
            where.binds};
}

SqlCondition TableSql::identify(const SqlRow& row) const
{
    SqlCondition c;
    const int key = m_shape.keyColumn();
    if (key >= 0) {
        c.where = m_shape.quoted(key) + QStringLiteral(" = ?");
        c.binds << m_shape.bindable(key, row.at(key));
        return c;
    }
    QStringList terms;
    for (int i = 0; i < m_shape.columnCount(); ++i) {
        // Without a key every non-blob column must match; blob columns are left out of the
        // comparison.
        if (m_shape.kind(i) == TableShape::Kind::Blob)
            continue;
        if (row.at(i).isNull()) {
            terms << m_shape.quoted(i) + QStringLiteral(" is null");
        } else {
            terms << m_shape.quoted(i) + QStringLiteral(" = ?");
            c.binds << m_shape.bindable(i, row.at(i));
        }
    }
    if (terms.isEmpty())
        terms << QStringLiteral("1 = 1");
    // "rows 1" limits an update or delete to one row even when duplicate rows match all the
    // compared values.
    c.where = terms.join(QStringLiteral(" and ")) + QStringLiteral(" rows 1");
    return c;
}
