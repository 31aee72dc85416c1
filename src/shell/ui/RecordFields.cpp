/*
 * Makes the line edits and date fields of the record dialogs and checks what was typed before it
 * is stored. Whole-number boxes and date fields carry dynamic properties (caption, minimum,
 * maximum). checkFields() walks a dialog's children and reads those properties back to pick the
 * right test. Amount boxes carry an AmountValidator whose sign rule also governs readAmount().
 * Text boxes are scanned for the first character Windows-1252 cannot encode, and that character is
 * selected. A dialog is expected to call checkFields() on OK before reading values with
 * readWhole() or readAmount().
 */
#include "shell/ui/RecordFields.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Windows1252.h"
#include "shell/Messages.h"
#include "shell/ui/DateField.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QValidator>
#include <optional>

namespace RecordFields {

namespace {

// Amounts in the user's locale. Keystrokes that can still become an amount are let through;
// what is wrong with the rest is explained when the dialog reads the field.
class AmountValidator : public QValidator
{
public:
    AmountValidator(Money::Sign sign, QLineEdit* edit)
        : QValidator(edit), m_edit(edit), m_sign(sign)
    {
    }

    Money::Sign sign() const { return m_sign; }

    // The cursor position is not used. Empty text or a full parse by Money::parseLocale is
    // Acceptable; a text that may still grow into an amount is Intermediate; anything else is
    // refused keystroke by keystroke.
    State validate(QString& input, int&) const override
    {
        const QLocale locale = m_edit->locale();
        if (input.trimmed().isEmpty() || Money::parseLocale(input, locale, m_sign))
            return Acceptable;
        return mayBecomeAmount(input, locale) ? Intermediate : Invalid;
    }

private:
    // Strips one leading minus (the locale's or an ASCII one), only for signed fields, and splits
    // at the first decimal point. The fraction may hold at most two digits, and the whole part
    // only digits and group separators. In German, where the point is ',', "1.234,5" passes but
    // "1,234" fails, having three fraction digits.
    bool mayBecomeAmount(const QString& input, const QLocale& locale) const
    {
        const QString point = locale.decimalPoint();
        const QString group = locale.groupSeparator();
        QString s = input.trimmed();
        if (m_sign == Money::Sign::Signed) {
            for (const QString& minus : {locale.negativeSign(), QStringLiteral("-")}) {
                if (!minus.isEmpty() && s.startsWith(minus)) {
                    s.remove(0, minus.size());
                    break;
                }
            }
        }
        const qsizetype at = s.indexOf(point);
        const QString whole = at >= 0 ? s.left(at) : s;
        const QString fraction = at >= 0 ? s.mid(at + point.size()) : QString();
        if (fraction.size() > 2)
            return false;
        for (const QChar c : fraction)
            if (!c.isDigit())
                return false;
        for (int i = 0; i < whole.size(); ++i) {
            const QChar c = whole.at(i);
            const bool separator =
                !group.isEmpty() && (whole.mid(i, group.size()) == group ||
                                     (group.at(0).isSpace() && c == QLatin1Char(' ')));
            if (!c.isDigit() && !separator)
                return false;
        }
        return true;
    }

    QLineEdit* m_edit;
    Money::Sign m_sign;
};

QLineEdit* amountEdit(const char* objectName, Money::Sign sign)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(objectName));
    e->setValidator(new AmountValidator(sign, e));
    // Long enough for any amount plus separators, so a wrong one is typed in full and explained
    // rather than cut short.
    e->setMaxLength(24);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The rules of the field: a field made here says whether it takes a sign; any other takes one.
Money::Sign signOf(const QLineEdit* edit)
{
    // Any line edit not made by amountEdit() has no AmountValidator and is parsed as signed.
    const auto* v = dynamic_cast<const AmountValidator*>(edit->validator());
    return v ? v->sign() : Money::Sign::Signed;
}

// What checkFields() needs to know of a field.
const char* const CaptionProperty = "fieldCaption";
const char* const MinProperty = "wholeMin";
const char* const MaxProperty = "wholeMax";

QString captionOf(const QWidget* w)
{
    // Without a caption property the object name is used in messages.
    const QString caption = w->property(CaptionProperty).toString();
    return caption.isEmpty() ? w->objectName() : caption;
}

// Brings the field into view: every tab page on the way to it becomes the current one.
void reveal(QWidget* field)
{
    // Climbs from the field to its window. Each widget whose parent is a QStackedWidget is a page;
    // inside a QTabWidget it is made current through the tab widget so the tab bar follows,
    // otherwise through the stack itself.
    for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
    }
}

// Where in TEXT the first character stands that the database cannot keep, or -1.
qsizetype unstorableAt(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tested as one character and skipped as two units, so the index
        // returned is always that of the pair's first unit.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (Windows1252::firstUnencodable(QStringView(text).mid(i, n)) != 0)
            return i;
        i += n;
    }
    return -1;
}

// A text box that the user types into and whose text is stored. Password boxes are left out:
// their text is enciphered, and the message would show a character of it.
bool isTypedText(const QLineEdit* e)
{
    // Read-only and disabled boxes are skipped too, since their text is not typed by the user.
    return !e->isReadOnly() && e->isEnabled() && e->echoMode() == QLineEdit::Normal;
}

} // namespace

QLineEdit* text(const char* objectName, int maxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(objectName));
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit* whole(const char* objectName, const QString& caption, Range range)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(objectName));
    // A set MinProperty is what marks this box as a whole-number box for checkFields().
    e->setProperty(CaptionProperty, caption);
    e->setProperty(MinProperty, range.min);
    e->setProperty(MaxProperty, range.max);
    // Long enough to type any wrong number in full and be told, not silently cut short.
    e->setMaxLength(24);
    e->setAlignment(Qt::AlignRight);
    return e;
}

void showWhole(QLineEdit* edit, const QVariant& value)
{
    if (value.isNull()) {
        edit->clear();
        return;
    }
    const qint64 units = Money::fromVariant(value).units();
    const qint64 half = Money::Scale / 2;
    // Half a scale unit is added, or subtracted for negatives, before the truncating division, so
    // halves round away from zero: with a scale of 100, 250 units show 3 and -250 show -3.
    edit->setText(QString::number((units >= 0 ? units + half : units - half) / Money::Scale));
}

namespace {
// The number typed, or nothing when the text is not a whole number (digits, maybe a sign).
std::optional<qint64> typedWhole(const QLineEdit* edit)
{
    // At most 18 digits always fit in a qint64, so toLongLong() cannot overflow; a leading '+' is
    // allowed.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString t = edit->text().trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}
} // namespace

QVariant readWhole(const QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        return QVariant();
    const std::optional<qint64> v = typedWhole(edit);
    // Non-numeric text also gives NULL, so this relies on checkFields() having refused it first.
    return v ? QVariant(*v) : QVariant();
}

QString wholeRefusal(const QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        return QString();
    const qint64 min = edit->property(MinProperty).toLongLong();
    const qint64 max = edit->property(MaxProperty).toLongLong();
    const std::optional<qint64> v = typedWhole(edit);
    // An empty box was accepted above as no value. For example, "-1" in a box made with Count
    // fails the range test and is refused as not from 0 to 2147483647.
    if (v && *v >= min && *v <= max)
        return QString();
    return QStringLiteral("The %1 field must be a whole number from %2 to %3!")
        .arg(captionOf(edit))
        .arg(min)
        .arg(max);
}

DateField* date(const char* objectName, const QString& caption, bool optional)
{
    auto* d = new DateField;
    d->setObjectName(QLatin1String(objectName));
    d->setProperty(CaptionProperty, caption);
    d->setOptional(optional);
    // An optional field starts empty, a required one at today's date.
    d->setDate(optional ? QDate() : Clock::today());
    return d;
}

QString dateRefusal(const DateField* field)
{
    if (field->isValid())
        return QString();
    // A blank required field and unreadable text get different messages.
    if (field->isEmpty())
        return QStringLiteral("The %1 field is blank!").arg(captionOf(field));
    return QStringLiteral("The %1 field is not a date!").arg(captionOf(field));
}

QString textRefusal(QLineEdit* edit)
{
    const QString text = edit->text();
    const qsizetype at = unstorableAt(text);
    if (at < 0)
        return QString();
    // Selecting the one offending character, two units for a surrogate pair, shows the user which
    // one the database cannot keep.
    edit->setSelection(int(at), text.at(at).isHighSurrogate() ? 2 : 1);
    return Database::unstorable(text);
}

namespace {

template <typename Box> QString multiLineRefusal(Box* box)
{
    const QString text = box->toPlainText();
    const qsizetype at = unstorableAt(text);
    if (at < 0)
        return QString();
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(int(at));
    // Anchor at the character, position after it with KeepAnchor: the same selection as
    // textRefusal() makes in a line edit.
    cursor.setPosition(int(at + (text.at(at).isHighSurrogate() ? 2 : 1)), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    return Database::unstorable(text);
}

} // namespace

QString textRefusal(QPlainTextEdit* box)
{
    return multiLineRefusal(box);
}

QString textRefusal(QTextEdit* box)
{
    return multiLineRefusal(box);
}

bool checkFields(QWidget* dialog)
{
    // Stops at the first refusal in findChildren() order. Order of the tests matters: a line edit
    // with MinProperty gets the range test and never the character test, and read-only or disabled
    // date fields are passed over.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        QString refusal;
        if (auto* d = qobject_cast<DateField*>(w))
            refusal = d->isReadOnly() || !d->isEnabled() ? QString() : dateRefusal(d);
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && e->property(MinProperty).isValid())
            refusal = wholeRefusal(e);
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && isTypedText(e))
            refusal = textRefusal(e);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && !p->isReadOnly())
            refusal = textRefusal(p);
        else if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->isReadOnly())
            refusal = textRefusal(t);
        if (refusal.isEmpty())
            continue;
        reveal(w);
        w->setFocus(Qt::OtherFocusReason);
        // Date and whole-number boxes are selected in full; text refusals already selected the
        // single offending character.
        if (auto* d = qobject_cast<DateField*>(w))
            d->lineEdit()->selectAll();
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && e->property(MinProperty).isValid())
            e->selectAll();
        Messages::warning(refusal);
        return false;
    }
    return true;
}

QLineEdit* amount(const char* objectName)
{
    return amountEdit(objectName, Money::Sign::Signed);
}

QLineEdit* unsignedAmount(const char* objectName)
{
    return amountEdit(objectName, Money::Sign::Unsigned);
}

QLineEdit* readOnly(const char* objectName)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(objectName));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

Money readMoney(const QLineEdit* edit, bool* ok, QString* error)
{
    bool good = true;
    const QVariant v = readAmount(edit, &good, error);
    if (ok)
        *ok = good;
    // An empty or unparsable box gives Money(); ok, when asked for, tells the two apart.
    return v.isNull() ? Money() : v.value<Money>();
}

void showAmount(QLineEdit* edit, const QVariant& value)
{
    edit->setText(value.isNull() ? QString()
                                 : Money::fromVariant(value).toLocaleText(edit->locale()));
}

void showMoney(QLineEdit* edit, Money value)
{
    edit->setText(value.toLocaleText(edit->locale()));
}

QVariant readAmount(const QLineEdit* edit, bool* ok, QString* error)
{
    *ok = true;
    if (edit->text().trimmed().isEmpty())
        return QVariant();
    const std::optional<Money> m =
        Money::parseLocale(edit->text(), edit->locale(), signOf(edit), error);
    *ok = m.has_value();
    return m ? QVariant::fromValue(*m) : QVariant();
}

} // namespace RecordFields
