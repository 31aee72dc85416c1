/*
 * Fixed-point money held as an int64 count of units, four decimal places per currency unit as
 * plainText and fromCents show. Every arithmetic result is checked for int64 overflow and
 * outOfRange throws MoneyError. Text comes in three ways: parse reads the program's own form,
 * parseLocale checks what a user typed against a QLocale and the NUMERIC(15,2) column, and
 * fromVariant reads database values. Output rounds to cents for display, while toSql keeps all
 * four decimals.
 */
#include "data/Money.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

// Digits in the rightmost group and in each group to its left. Qt keeps a locale's grouping
// to itself, so it is read off a formatted number.
struct Grouping
{
    int primary = 3;
    int secondary = 3;
};

Grouping groupingOf(const QLocale& locale)
{
    // A copy with default options, so a caller's OmitGroupSeparator cannot hide the separators
    // this reads.
    QLocale l(locale);
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    Grouping g;
    const QString separator = l.groupSeparator();
    if (separator.isEmpty())
        return g;
    // E.g. a locale writing 1,23,45,67,89,01,23,456 gives parts ending 23 and 456, so primary 3
    // and secondary 2; fewer than three parts keeps 3 and 3.
    const QStringList parts = l.toString(Q_INT64_C(1234567890123456)).split(separator);
    if (parts.size() >= 3) {
        g.primary = int(parts.at(parts.size() - 1).size());
        g.secondary = int(parts.at(parts.size() - 2).size());
    }
    return g;
}

// Only the digits 0 to 9: other scripts' digits are not taken as amounts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString& s)
{
    for (const QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

bool isSpaceSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The magnitude of a value as unsigned, so that the most negative one has one too.
uint64_t magnitude(int64_t v)
{
    // E.g. INT64_MIN: negating it as int64 overflows, but 0 minus its unsigned form gives 2^63.
    return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
}

QString plainText(int64_t units)
{
    const uint64_t a = magnitude(units);
    // Four fraction digits, trailing zeros dropped down to two: 12345 units give 1.2345, 12300
    // give 1.23, 10000 give 1.00.
    QString frac = QString::number(a % Money::Scale).rightJustified(4, QLatin1Char('0'));
    while (frac.size() > 2 && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    return (units < 0 ? QStringLiteral("-") : QString()) + QString::number(a / Money::Scale) +
           QLatin1Char('.') + frac;
}

[[noreturn]] void outOfRange(const QString& what)
{
    throw MoneyError(QStringLiteral("The amount %1 is larger than the program can hold (at most "
                                    "922,337,203,685,477.58 either way).")
                         .arg(what));
}

} // namespace

Money Money::fromCents(int64_t cents)
{
    int64_t units = 0;
    // Cents to units multiplies by 100: 250 cents become 25,000 units, that is 2.50.
    if (__builtin_mul_overflow(cents, int64_t(100), &units))
        outOfRange(QStringLiteral("of %1 cents").arg(cents));
    return Money(units);
}

Money Money::operator+(Money o) const
{
    int64_t r = 0;
    if (__builtin_add_overflow(m_units, o.m_units, &r))
        outOfRange(plainText(m_units) + QStringLiteral(" + ") + plainText(o.m_units));
    return Money(r);
}

Money Money::operator-(Money o) const
{
    int64_t r = 0;
    if (__builtin_sub_overflow(m_units, o.m_units, &r))
        outOfRange(plainText(m_units) + QStringLiteral(" - ") + plainText(o.m_units));
    return Money(r);
}

Money Money::operator-() const
{
    int64_t r = 0;
    // 0 minus INT64_MIN is the one value that overflows.
    if (__builtin_sub_overflow(int64_t(0), m_units, &r))
        outOfRange(QStringLiteral("-(%1)").arg(plainText(m_units)));
    return Money(r);
}

Money Money::operator*(int64_t n) const
{
    int64_t r = 0;
    if (__builtin_mul_overflow(m_units, n, &r))
        outOfRange(plainText(m_units) + QStringLiteral(" x ") + QString::number(n));
    return Money(r);
}

bool Money::fitsColumn() const
{
    // Checked after rounding, since the column keeps cents only; comparing the magnitude lets both
    // signs share one bound.
    return magnitude(roundedToCents().m_units) <= uint64_t(ColumnMaxUnits);
}

Money Money::fromDouble(double value)
{
    // The range is checked before llround, whose result is unspecified for values an int64 cannot
    // hold; llround rounds halves away from zero.
    const double scaled = value * Scale;
    // 2^63 is the first value an int64 cannot hold; NaN fails every comparison.
    if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0))
        outOfRange(QString::number(value, 'g', 17));
    return Money(static_cast<int64_t>(std::llround(scaled)));
}

Money Money::parse(const QString& text, bool* ok)
{
    QString s = text;
    // Commas are dropped wherever they stand, so 1,2,3 reads as 123; grouping is not checked here.
    s.remove(QLatin1Char(','));
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    uint64_t whole = 0;
    uint64_t frac = 0;
    int fracDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    bool roundUp = false;
    bool good = true;
    for (const QChar c : s) {
        // A second point is not skipped and fails as a non-digit.
        if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (!isAsciiDigit(c)) {
            good = false;
            break;
        }
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            whole = whole * 10 + uint64_t(d);
            // Past the range already: stop before the digits could wrap.
            if (whole > uint64_t(INT64_MAX) / Scale + 1) {
                good = false;
                break;
            }
        } else if (fracDigits < 4) {
            frac = frac * 10 + uint64_t(d);
            ++fracDigits;
        } else if (fracDigits == 4) {
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    // A lone "-" or "." has no digit and fails.
    good = good && seenDigit;
    // Pads the fraction to four digits: 1.5 has frac 5, which becomes 5000.
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    // The magnitude may reach 2^63 only for the most negative value.
    const uint64_t units = whole * Scale + frac + (roundUp ? 1 : 0);
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    good = good && units <= limit;
    if (ok)
        *ok = good;
    if (!good)
        return Money();
    // Negating through uint64 maps 2^63 to INT64_MIN without signed overflow.
    return Money(negative ? int64_t(uint64_t(0) - units) : int64_t(units));
}

std::optional<Money> Money::parseLocale(const QString& text, const QLocale& locale, Sign sign,
                                        QString* error)
{
    QLocale plain(locale);
    plain.setNumberOptions(QLocale::DefaultNumberOptions);
    // The example in the locale's separators, always in the digits 0 to 9.
    const QString example = QLatin1Char('1') + plain.groupSeparator() + QStringLiteral("234") +
                            plain.decimalPoint() + QStringLiteral("50");
    auto refuse = [error](const QString& why) -> std::optional<Money> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    auto notAnAmount = [&] {
        return refuse(QStringLiteral("\"%1\" is not a valid amount. Type an amount like %2.")
                          .arg(text, example));
    };
    if (text.trimmed().isEmpty())
        return refuse(QStringLiteral("No amount was entered."));
    if (text != text.trimmed())
        return refuse(
            QStringLiteral("\"%1\" is not a valid amount: it has blanks before or after it.")
                .arg(text));
    // A decimal digit of another script gets its own message before the general checks would call
    // the text no amount.
    for (const QChar c : text) {
        if (c.isDigit() && !isAsciiDigit(c))
            return refuse(
                QStringLiteral("\"%1\" is not a valid amount: type it with the digits 0 to 9.")
                    .arg(text));
    }

    QString s = text;
    auto strip = [&s](const QString& mark) {
        if (mark.isEmpty() || !s.startsWith(mark))
            return false;
        s.remove(0, mark.size());
        return true;
    };
    // The locale's sign is tried first, then the ASCII hyphen-minus, then U+2212 MINUS SIGN; only
    // one is stripped, so "--5" fails the digit checks later.
    const bool negative =
        strip(locale.negativeSign()) || strip(QStringLiteral("-")) || strip(QString(QChar(0x2212)));
    if (!negative && (s.startsWith(QLatin1Char('+')) ||
                      (!locale.positiveSign().isEmpty() && s.startsWith(locale.positiveSign()))))
        return refuse(QStringLiteral("\"%1\" is not a valid amount: an amount takes no plus sign.")
                          .arg(text));

    const QString point = locale.decimalPoint();
    QString group = locale.groupSeparator();
    // Where the locale groups with a (narrow) no-break space, a plain blank is what people type.
    if (group.size() == 1 && isSpaceSeparator(group.at(0))) {
        for (QChar& c : s)
            if (isSpaceSeparator(c))
                c = group.at(0);
    }

    // A second decimal point makes the text no amount.
    const qsizetype at = s.indexOf(point);
    if (at >= 0 && s.indexOf(point, at + point.size()) >= 0)
        return notAnAmount();
    const QString whole = at >= 0 ? s.left(at) : s;
    const QString fraction = at >= 0 ? s.mid(at + point.size()) : QString();
    // "." alone or "5.x" fails here; ".5" and "5." pass with an empty whole or fraction.
    if ((whole.isEmpty() && fraction.isEmpty()) || !allDigits(fraction))
        return notAnAmount();

    QString digits = whole;
    // Without a separator a plain run of digits is taken as it is, so grouping is optional.
    if (!group.isEmpty() && whole.contains(group)) {
        // Groups only where they belong: each full, the leftmost one to three digits.
        const Grouping g = groupingOf(locale);
        const QStringList parts = whole.split(group);
        bool placed = true;
        // E.g. with 3/3 grouping "12,345,678" splits into 12, 345, 678 and passes; "1,2345" fails
        // on the last part's size and "012,345" on the leading zero.
        for (int i = 0; i < parts.size() && placed; ++i) {
            const QString& part = parts.at(i);
            if (!allDigits(part))
                return notAnAmount();
            const int size = int(part.size());
            if (i == parts.size() - 1)
                placed = size == g.primary;
            else if (i > 0)
                placed = size == g.secondary;
            else
                placed = size >= 1 && size <= g.secondary && part.at(0) != QLatin1Char('0');
        }
        if (!placed)
            return refuse(QStringLiteral("\"%1\" is not a valid amount: the group separator "
                                         "\"%2\" belongs only between groups of digits, as in "
                                         "%3.")
                              .arg(text, group, example));
        digits = parts.join(QString());
    } else if (!allDigits(whole)) {
        return notAnAmount();
    }

    // Only a text that is an amount but for its decimals is told so ("-5x1.239" is not one).
    if (fraction.size() > 2)
        return refuse(
            QStringLiteral("\"%1\" is not a valid amount: at most two decimals are allowed.")
                .arg(text));

    // Leading zeros go before the digits are counted, so 0000000000000012 counts as two.
    while (digits.size() > 1 && digits.at(0) == QLatin1Char('0'))
        digits.remove(0, 1);
    // NUMERIC(15,2) keeps thirteen digits before the decimal separator.
    if (digits.size() > 13)
        return refuse(QStringLiteral("\"%1\" is too large for an amount.").arg(text));
    // The sign is checked only once the text has proven to be an amount, so "-abc" is reported as
    // not an amount.
    if (negative && sign == Sign::Unsigned)
        return refuse(
            QStringLiteral("\"%1\" is not a valid amount: it cannot be negative.").arg(text));

    // At most 13 digits, so the sum stays well inside int64; e.g. "12.5" gives 12*10000 + 50*100 =
    // 125000 units.
    int64_t units = 0;
    for (const QChar c : digits)
        units = units * 10 + (c.unicode() - '0');
    int64_t cents = 0;
    for (int i = 0; i < 2; ++i)
        cents = cents * 10 + (i < fraction.size() ? fraction.at(i).unicode() - '0' : 0);
    units = units * Scale + cents * 100;
    return Money(negative ? -units : units);
}

Money Money::fromVariant(const QVariant& value)
{
    // Null or invalid gives a default Money, the same as parse returns on failure.
    if (value.isNull() || !value.isValid())
        return Money();
    if (value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>();
    switch (value.typeId()) {
    case QMetaType::QString:
    // Text goes through parse, which keeps four decimals and ignores commas.
    case QMetaType::QByteArray: {
        const QString text = value.toString();
        bool ok = false;
        const Money m = parse(text, &ok);
        if (!ok)
            throw MoneyError(
                QStringLiteral("The database gave \"%1\" where an amount belongs; the program "
                               "cannot take it as one (at most 922,337,203,685,477.58 either "
                               "way).")
                    .arg(text));
        return m;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Whole numbers are currency units; the checked operator* turns an out-of-range integer
        // into a MoneyError.
        return Money(value.toLongLong()) * Scale;
    default:
        // A binary fraction is never exact: no amount is read through one.
        throw MoneyError(QStringLiteral("The database gave %1 (%2) where an exact amount "
                                        "belongs.")
                             .arg(value.toString(), QLatin1String(value.typeName())));
    }
}

Money Money::roundedToCents() const
{
    const uint64_t a = magnitude(m_units);
    // Half a cent rounds away from zero: 12350 and -12350 units become 1.24 and -1.24.
    const uint64_t cents = a / 100 + (a % 100 >= 50 ? 1 : 0);
    // Only the extremes of the range round past it.
    if (cents > uint64_t(INT64_MAX) / 100)
        outOfRange(plainText(m_units));
    const int64_t units = int64_t(cents * 100);
    return Money(m_units < 0 ? -units : units);
}

QString Money::toSql() const
{
    return plainText(m_units);
}

QString Money::format() const
{
    const Money r = roundedToCents();
    const uint64_t a = magnitude(r.m_units);
    QString whole = QString::number(a / Scale);
    // Commas every three digits from the right whatever the locale: 1234567 gives 1,234,567.
    for (auto i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    const QString cents = QString::number((a % Scale) / 100).rightJustified(2, QLatin1Char('0'));
    return (r.m_units < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + cents;
}

QString Money::toLocaleText(const QLocale& locale) const
{
    // No group separator, only the locale's decimal point and negative sign: -1234.5 in a
    // comma-decimal locale gives -1234,50.
    const Money r = roundedToCents();
    const uint64_t a = magnitude(r.m_units);
    const QString cents = QString::number((a % Scale) / 100).rightJustified(2, QLatin1Char('0'));
    return (r.m_units < 0 ? locale.negativeSign() : QString()) + QString::number(a / Scale) +
           locale.decimalPoint() + cents;
}
