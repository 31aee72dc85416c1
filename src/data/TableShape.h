#pragma once

#include "data/Money.h"

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlRecord;

// One row as it is read from a table: a value per column, in the table's order.
using SqlRow = QVector<QVariant>;

// A column as the driver describes it.
struct ColumnInfo
{
    QString name;
    QMetaType type;
    int precision = 0; // decimals of a NUMERIC column (0 for a double)
    int length = 0;    // characters of a text column
};

// The shape of one table: its columns with their kinds, lengths and scales, the key and, for
// a table read in pages, the columns of its order. Works out how a value is kept in a row,
// how it is bound to a statement and how cells compare with a searched value. Touches no
// database, so it is built from a description and tested alone.
class TableShape
{
public:
    enum class Kind
    {
        Int,
        Money,
        Real,
        Date,
        Text,
        Blob
    };

    // Compares stored cells with one value in the type of a column, without allocating per
    // cell for the common integer case.
    struct Matcher
    {
        Kind kind = Kind::Text;
        bool valid = false;
        qint64 i = 0;
        Money m;
        double d = 0;
        QDate date;
        QString s;

        bool matches(const QVariant& cell) const;
    };

    TableShape() = default;
    // keyField is empty for a table without a key; orderBy is the text after "order by".
    // A paged shape needs the key and order columns that exist; throws DbError otherwise.
    TableShape(const QString& table, const QVector<ColumnInfo>& columns, const QString& keyField,
               const QString& orderBy = QString(), bool paged = false);
    static QVector<ColumnInfo> columnsOf(const QSqlRecord& record);

    const QString& table() const { return m_table; }
    int columnCount() const { return int(m_columns.size()); }
    QStringList names() const;
    const QString& name(int column) const { return m_columns.at(column).name; }
    // The column of a name in any letter case; -1 when there is none.
    int indexOf(const QString& name) const;
    QMetaType type(int column) const { return m_columns.at(column).type; }
    Kind kind(int column) const { return m_kinds.at(column); }
    int scale(int column) const { return std::max(0, m_columns.at(column).precision); }
    int length(int column) const { return m_columns.at(column).length; }
    int keyColumn() const { return m_keyCol; }
    // Paged order: the order columns, then the key.
    const QVector<int>& orderColumns() const { return m_orderCols; }

    // The column's name between double quotes, a quote inside doubled.
    QString quoted(int column) const;
    // "?" or, for a bounded text, a cast one character wider than the column, so that the
    // engine refuses a text that is too long instead of the driver cutting it silently.
    QString placeholder(int column) const;
    // A typed NULL of the column, and a row of them.
    QVariant null(int column) const { return QVariant(m_columns.at(column).type); }
    SqlRow nullRow() const;
    // A value as a row keeps it (typed NULL, integers as integers, Money as exact text at
    // the column's scale).
    QVariant stored(int column, const QVariant& v) const;
    // A value as it is bound to a statement (money as exact text, never a double).
    QVariant bindable(int column, const QVariant& v) const;
    Matcher matcher(int column, const QVariant& value) const;

    // A money value from any cell or Money QVariant (NULL is zero).
    static Money toMoney(const QVariant& v);
    // Rounded half away from zero to a number of decimals (Money keeps four).
    static Money toScale(Money m, int scale);

private:
    QString m_table;
    QVector<ColumnInfo> m_columns;
    QVector<QString> m_upper;
    QVector<Kind> m_kinds;
    int m_keyCol = -1;
    QVector<int> m_orderCols;
};
