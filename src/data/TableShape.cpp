/*
 * Sorts each column the driver reports into a Kind, and uses that kind to decide how a value is
 * kept in a row, bound to a statement and compared with a searched value. The constructor works
 * out upper-cased names and kinds once, checks the key and, for a paged table, turns the order-by
 * terms into column indexes with the key last. Money leaves stored and bindable as exact text
 * rounded to the column's scale. matcher converts the searched value once, so matches only
 * converts each cell.
 */
#include "data/TableShape.h"

#include "data/Database.h"
#include "data/DbError.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

// Bool and the char types count as integers too, so such columns get Kind::Int and compare as
// 64-bit numbers.
bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Anything that is not numeric, a date or a byte array, QString included, falls back to Text.
TableShape::Kind kindOf(const ColumnInfo& c)
{
    const int id = c.type.id();
    if (isIntegerType(id))
        return TableShape::Kind::Int;
    if (id == QMetaType::Double || id == QMetaType::Float)
        // NUMERIC(p,s) reports its scale as the precision; a double reports none.
        return c.precision > 0 ? TableShape::Kind::Money : TableShape::Kind::Real;
    if (id == QMetaType::QDate)
        return TableShape::Kind::Date;
    if (id == QMetaType::QByteArray)
        return TableShape::Kind::Blob;
    return TableShape::Kind::Text;
}

} // namespace

bool TableShape::Matcher::matches(const QVariant& cell) const
{
    // A NULL or unconvertible search value leaves the matcher invalid, and a NULL cell fails too,
    // so NULL never matches NULL here.
    if (!valid || cell.isNull())
        return false;
    switch (kind) {
    case Kind::Int: {
        bool ok = false;
        const qint64 v = cell.toLongLong(&ok);
        return ok && v == i;
    }
    case Kind::Money:
        return toMoney(cell) == m;
    case Kind::Real:
        return cell.toDouble() == d;
    case Kind::Date:
        return cell.toDate() == date;
    case Kind::Text:
    case Kind::Blob:
        break;
    }
    return Database::memoText(cell) == s;
}

TableShape::TableShape(const QString& table, const QVector<ColumnInfo>& columns,
                       const QString& keyField, const QString& orderBy, bool paged)
    : m_table(table), m_columns(columns)
{
    for (const ColumnInfo& c : columns) {
        m_upper << c.name.toUpper();
        m_kinds << kindOf(c);
    }
    if (!keyField.isEmpty()) {
        m_keyCol = indexOf(keyField);
        if (m_keyCol < 0)
            throw DbError(QStringLiteral("The table %1 has no column %2.").arg(table, keyField));
    }
    if (!paged)
        return;
    if (m_keyCol < 0)
        throw DbError(QStringLiteral("The table %1 is read in pages and needs a key.").arg(table));
    // Each comma-separated term must be a bare column name; a term with a direction such as "NAME
    // desc" is not found and throws.
    const QStringList terms = orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& term : terms) {
        const int col = indexOf(term.trimmed());
        if (col < 0)
            throw DbError(QStringLiteral("The table %1 cannot be read in pages in the order %2.")
                              .arg(table, orderBy));
        m_orderCols << col;
    }
    // The key goes last, so rows that are equal in every order column are still ordered by the
    // key.
    if (!m_orderCols.contains(m_keyCol))
        m_orderCols << m_keyCol;
}

QVector<ColumnInfo> TableShape::columnsOf(const QSqlRecord& record)
{
    QVector<ColumnInfo> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        columns << ColumnInfo{f.name(), f.metaType(), f.precision(), f.length()};
    }
    return columns;
}

QStringList TableShape::names() const
{
    QStringList out;
    for (const ColumnInfo& c : m_columns)
        out << c.name;
    return out;
}

int TableShape::indexOf(const QString& name) const
{
    for (int i = 0; i < m_upper.size(); ++i) {
        const QString& n = m_upper.at(i);
        if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TableShape::quoted(int column) const
{
    QString n = m_columns.at(column).name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString TableShape::placeholder(int column) const
{
    // The driver cuts a bound text to the column's width without a word; one character
    // more lets the engine refuse a text that is too long, with its own message.
    const int n = length(column);
    // Only bounded text columns narrower than 32765 characters get the cast; a VARCHAR(40) column
    // gives cast(? as varchar(41)).
    if (type(column).id() == QMetaType::QString && n > 0 && n < 32765)
        return QStringLiteral("cast(? as varchar(%1))").arg(n + 1);
    return QStringLiteral("?");
}

SqlRow TableShape::nullRow() const
{
    SqlRow row(columnCount());
    for (int i = 0; i < row.size(); ++i)
        row[i] = null(i);
    return row;
}

QVariant TableShape::stored(int column, const QVariant& v) const
{
    if (v.isNull() || !v.isValid())
        return null(column);
    const Kind k = m_kinds.at(column);
    // In a Money column a Money value is rounded to the column's scale before it becomes text, so
    // 12.3456 in a NUMERIC(9,2) is kept as 12.35; in any other column it keeps all four decimals.
    if (v.metaType() == QMetaType::fromType<Money>()) {
        const Money m = v.value<Money>();
        return k == Kind::Money ? QVariant(toScale(m, scale(column)).toSql()) : QVariant(m.toSql());
    }
    // A non-integer value for an integer column, such as the text "42", is converted to the
    // column's type; when that fails the value is kept as given.
    if (k == Kind::Int && !isIntegerType(v.metaType().id())) {
        QVariant c = v;
        if (c.convert(type(column)))
            return c;
    }
    return v;
}

QVariant TableShape::bindable(int column, const QVariant& v) const
{
    if (v.isNull() || !v.isValid())
        return null(column);
    // Any value for a Money column, a double or text included, passes through Money and goes out
    // as exact text, so the driver never gets a double.
    if (m_kinds.at(column) == Kind::Money)
        return QVariant(toScale(toMoney(v), scale(column)).toSql());
    return v;
}

TableShape::Matcher TableShape::matcher(int column, const QVariant& value) const
{
    Matcher mt;
    mt.kind = column < m_kinds.size() ? m_kinds.at(column) : Kind::Text;
    if (value.isNull() || !value.isValid())
        return mt;
    bool ok = true;
    switch (mt.kind) {
    case Kind::Int:
        mt.i = value.toLongLong(&ok);
        break;
    case Kind::Money:
        mt.m = toMoney(value);
        break;
    case Kind::Real:
        mt.d = value.toDouble(&ok);
        break;
    case Kind::Date:
        mt.date = value.toDate();
        ok = mt.date.isValid();
        break;
    case Kind::Text:
    case Kind::Blob:
        mt.s = value.toString();
        break;
    }
    mt.valid = ok;
    return mt;
}

Money TableShape::toMoney(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    return Money::fromVariant(v);
}

Money TableShape::toScale(Money m, int scale)
{
    // Money keeps four decimals, so a scale of four or more needs no rounding.
    if (scale >= 4)
        return m;
    int64_t step = 1;
    for (int i = scale; i < 4; ++i)
        step *= 10;
    const int64_t u = m.units();
    const int64_t a = u < 0 ? -u : u;
    // Rounds the magnitude to a multiple of step and then restores the sign. At scale 2 the step
    // is 100, so 123450 units (12.345) give (123450+50)/100*100 = 123500, which is 12.35, and
    // -12.345 gives -12.35.
    const int64_t r = (a + step / 2) / step * step;
    return Money::fromUnits(u < 0 ? -r : r);
}
