#pragma once

#include "data/DbError.h"

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

class QLocale;

// An amount Money cannot hold (a sum or product past its range), or a database value that is
// no exact amount. It stops the unit of work like a database error: the work is undone and the
// message shown.
class MoneyError : public DbError
{
public:
    using DbError::DbError;
};

// An exact amount of money in whole ten-thousandths of the currency unit.
// Amounts come from the database as NUMERIC(15,2); sums are done here, never in double.
// Arithmetic is checked: a result past the range throws MoneyError, it never wraps.
class Money
{
public:
    static constexpr int64_t Scale = 10000;
    // The largest amount a NUMERIC(15,2) column holds: 9,999,999,999,999.99 (the engine would
    // store more, so the program refuses it before writing).
    static constexpr int64_t ColumnMaxUnits = Q_INT64_C(9999999999999) * Scale + 9900;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { return Money(tenThousandths); }
    static Money fromCents(int64_t cents);
    // Rounds half away from zero to the nearest ten-thousandth. Throws MoneyError when the
    // value is not a number or out of range.
    static Money fromDouble(double value);
    // Machine text (SQL results), C locale: "1234.5", "-0.25", "1,234.56" (thousands
    // separators allowed); digits 0 to 9 only, no blanks, no plus sign. More than four
    // decimals round half away from zero. ok=false on junk or a value out of range.
    static Money parse(const QString& text, bool* ok = nullptr);

    enum class Sign
    {
        Signed,
        Unsigned
    };
    // An amount as the user types it in LOCALE: the digits 0 to 9, the locale's decimal
    // separator, its group separator only between whole groups ("1,234.50" in English,
    // "1.234,50" in German, or no groups at all), at most two decimals, at most what a
    // NUMERIC(15,2) column holds, a leading minus only when SIGN allows it; no plus sign and
    // no blanks before or after. Anything else, an empty text included, gives nothing and a
    // sentence for the user in *error. The command line reads its amounts in the C locale.
    static std::optional<Money> parseLocale(const QString& text, const QLocale& locale,
                                            Sign sign = Sign::Signed, QString* error = nullptr);
    // A database value: NULL is zero; exact decimal text and whole numbers are read exactly; a
    // Money is itself. Throws MoneyError for anything else (text that is no amount, a value
    // past the range, a binary fraction), never turning it into 0.
    static Money fromVariant(const QVariant& value);

    constexpr int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }
    // Whether a NUMERIC(15,2) column can hold the amount (rounded to cents).
    bool fitsColumn() const;

    // Rounded to whole cents, half away from zero (what a NUMERIC(15,2) column keeps).
    Money roundedToCents() const;

    // Exact decimal text with a point, no separators, at least two decimals: "1234.50", "-0.0125".
    QString toSql() const;
    // "#,##0.00": thousands separator, two decimals, no currency sign.
    QString format() const;
    // Two decimals with LOCALE's decimal separator and no group separators, as an amount field
    // shows it for editing: parseLocale() reads it back unchanged.
    QString toLocaleText(const QLocale& locale) const;

    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    Money operator*(int64_t n) const;
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(int64_t units) : m_units(units) {}
    int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)
