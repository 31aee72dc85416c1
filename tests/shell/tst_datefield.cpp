/*
 * Tests DateText's formatting and parsing and the DateField widget driven from the keyboard. The
 * widget tests cover typing over a selection, Tab out, Up and PageDown, the Alt+Down calendar,
 * text that is no date, optional fields and read-only fields. init fixes the clock at Today and
 * the default locale at en_GB before every test, and cleanup restores both, so each row sees the
 * same "today" and day-first order unless it sets its own locale. Form puts the field between two
 * line edits in a shown dialog, so focus can Tab in from one and out to the other.
 */
#include "data/Clock.h"
#include "data/DateText.h"
#include "shell/ui/DateField.h"
#include "support/Gui.h"
#include "support/TestLocale.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both as the fixed clock date and as the date the formatting and typing rows expect.
const QDate Today(2026, 3, 15);

QLocale locale(const QString& name)
{
    // "C" names the C locale, used by the rows that type English month names such as "Dec".
    return name == QLatin1String("C") ? QLocale::c() : QLocale(name);
}

// A dialog with a date field between two line edits, as the screens have them.
struct Form
{
    // The widgets are created without a parent. Adding them to the layout reparents them to
    // dialog, which then deletes them.
    QDialog dialog;
    QLineEdit* before = new QLineEdit;
    DateField* field = new DateField;
    QLineEdit* after = new QLineEdit;

    Form()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        dialog.show();
        // Waits until the window is really on screen, so key clicks and focus reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
    }

    // Tabs into the field, as the user does, which selects the whole date.
    void enter()
    {
        // Focus goes to the edit before the field and Tab moves it on, so the field gets the same
        // focus-in a user causes by tabbing. processEvents lets that focus change be handled
        // before the caller looks at the selection.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestDateField : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Fixing the clock makes whatever the field treats as today equal Today.
        Clock::setFixed(Today);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void cleanup()
    {
        Clock::reset();
        // Restores the fixed locale the test support uses, so later tests do not inherit en_GB or
        // a row's locale.
        QLocale::setDefault(TestLocale::fixed());
    }

    void formatKeepsTheLocaleOrderWithFourDigitYears_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("United States") << "en_US"
                                       << "3/15/2026";
        QTest::newRow("Britain") << "en_GB"
                                 << "15/03/2026";
        QTest::newRow("Germany") << "de_DE"
                                 << "15.03.2026";
        QTest::newRow("Japan") << "ja_JP"
                               << "2026/03/15";
    }
    void formatKeepsTheLocaleOrderWithFourDigitYears()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        // Round trip: the shown text is parsed against an unrelated base, 1 January 2000, and must
        // still give Today. So the four-digit year is read as written, never filled in from the
        // base.
        QCOMPARE(DateText::show(Today, ::locale(locale)), shown);
        QCOMPARE(DateText::parse(shown, QDate(2000, 1, 1), ::locale(locale)), Today);
    }

    void parseTypedDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("base");
        QTest::addColumn<QDate>("expected");
        // Every row shares this base, 15 March 2026, unless it gives its own.
        const QDate base(2026, 3, 15);
        // Parts left out come from the date shown.
        QTest::newRow("day alone") << "en_GB"
                                   << "20" << base << QDate(2026, 3, 20);
        QTest::newRow("day alone, US") << "en_US"
                                       << "20" << base << QDate(2026, 3, 20);
        QTest::newRow("day and month") << "en_GB"
                                       << "20/12" << base << QDate(2026, 12, 20);
        QTest::newRow("month and day, US") << "en_US"
                                           << "12/20" << base << QDate(2026, 12, 20);
        QTest::newRow("whole date") << "en_GB"
                                    << "1/2/2027" << base << QDate(2027, 2, 1);
        QTest::newRow("whole date, US") << "en_US"
                                        << "2/1/2027" << base << QDate(2027, 2, 1);
        QTest::newRow("other separators") << "en_GB"
                                          << "1-2.2027" << base << QDate(2027, 2, 1);
        // Eight digits are split in locale order. In en_GB, 01022027 is day 01, month 02, year
        // 2027.
        QTest::newRow("no separators") << "en_GB"
                                       << "01022027" << base << QDate(2027, 2, 1);
        // Six digits in en_US order: 020127 is month 02, day 01, and two-digit year 27, which
        // becomes 2027.
        QTest::newRow("no separators, short year") << "en_US"
                                                   << "020127" << base << QDate(2027, 2, 1);
        // The year-first ISO form is read as year, month, day, even where the locale puts the
        // month first.
        QTest::newRow("ISO") << "en_US"
                             << "2027-02-01" << base << QDate(2027, 2, 1);
        // Two-digit years: from 80 years back to 20 ahead.
        QTest::newRow("year 26") << "en_GB"
                                 << "1/2/26" << base << QDate(2026, 2, 1);
        // With the base year 2026, 46 is 2046, the last of the 20 years ahead. In the next row, 47
        // would be 2047, too far ahead, so it becomes 1947.
        QTest::newRow("year 46") << "en_GB"
                                 << "1/2/46" << base << QDate(2046, 2, 1);
        QTest::newRow("year 47") << "en_GB"
                                 << "1/2/47" << base << QDate(1947, 2, 1);
        QTest::newRow("month name") << "C"
                                    << "20 Dec 2026" << base << QDate(2026, 12, 20);
        QTest::newRow("month name, lower case") << "C"
                                                << "20 dec" << base << QDate(2026, 12, 20);
        QTest::newRow("German month name") << "de_DE"
                                           << "20. Dezember 2026" << base << QDate(2026, 12, 20);
        // Not dates.
        QTest::newRow("day past the month") << "en_GB"
                                            << "31" << QDate(2026, 2, 10) << QDate();
        QTest::newRow("31 February") << "en_GB"
                                     << "31/2/2026" << base << QDate();
        // In en_GB the middle number is the month, so 13 cannot be one.
        QTest::newRow("month 13") << "en_GB"
                                  << "1/13/2026" << base << QDate();
        QTest::newRow("letters") << "en_GB"
                                 << "soon" << base << QDate();
        QTest::newRow("four numbers") << "en_GB"
                                      << "1/2/3/4" << base << QDate();
        // Only two- or four-digit years are accepted; 202 is neither.
        QTest::newRow("three-digit year") << "en_GB"
                                          << "1/2/202" << base << QDate();
        QTest::newRow("blank") << "en_GB"
                               << "  " << base << QDate();
    }
    void parseTypedDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDate, base);
        QFETCH(QDate, expected);
        QCOMPARE(DateText::parse(typed, base, ::locale(locale)), expected);
    }

    // Typing over the selected day, or over the whole date, and Tab on to the next field.
    void typingInTheField_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("selectFrom"); // -1: the whole text, as entering selects it
        QTest::addColumn<int>("selectLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        // selectFrom -1 keeps the selection entering made, so the typed day replaces the whole
        // date and month and year come from the date shown.
        QTest::newRow("a day over the whole date")
            << "en_GB" << -1 << 0 << "20" << QDate(2026, 3, 20);
        // en_GB shows "15/03/2026", so the day is the two characters starting at 0.
        QTest::newRow("a day over the selected day")
            << "en_GB" << 0 << 2 << "20" << QDate(2026, 3, 20);
        // en_US shows "3/15/2026", so the day starts at offset 2 and is two characters long.
        QTest::newRow("a day over the selected day, US")
            << "en_US" << 2 << 2 << "20" << QDate(2026, 3, 20);
        QTest::newRow("a whole date") << "en_GB" << -1 << 0 << "4/7/2027" << QDate(2027, 7, 4);
        QTest::newRow("a whole date, US") << "en_US" << -1 << 0 << "7/4/2027" << QDate(2027, 7, 4);
    }
    void typingInTheField()
    {
        QFETCH(QString, locale);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        QLocale::setDefault(::locale(locale));
        Form f;
        f.field->setDate(Today);
        f.enter();
        QLineEdit* edit = f.field->lineEdit();
        QVERIFY(edit->hasFocus());
        // Tabbing in must have selected the whole text.
        QCOMPARE(edit->selectedText(), edit->text());
        if (selectFrom >= 0)
            edit->setSelection(selectFrom, selectLength);
        QTest::keyClicks(edit, typed);
        // Leaving with Tab is what makes the field take the typed text. The next edit must get the
        // focus, so the field does not keep the keyboard.
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(f.after->hasFocus());
        QCOMPARE(f.field->date(), expected);
        // The text is rewritten in the shown form for the default locale set above, for example
        // "20" becomes "20/03/2026" in en_GB.
        QCOMPARE(edit->text(), DateText::show(expected));
        QVERIFY(f.field->isValid());
    }

    void keysCalendarAndBlanks()
    {
        Form f;
        f.field->setDate(Today);
        f.enter();
        QLineEdit* edit = f.field->lineEdit();
        // Up adds a day: 15 March becomes 16 March. PageDown then takes a month off: 16 February
        // 2026.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(f.field->date(), Today.addDays(1));
        QTest::keyClick(edit, Qt::Key_PageDown);
        QCOMPARE(f.field->date(), Today.addDays(1).addMonths(-1));

        // Alt+Down opens the calendar on the date shown; a day clicked there is the date.
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        QCalendarWidget* calendar = f.field->calendar();
        QVERIFY(calendar);
        // The calendar opens on the date shown, 16 February 2026.
        QCOMPARE(calendar->selectedDate(), Today.addDays(1).addMonths(-1));
        // The clicked signal is emitted as a click on 9 May would emit it. The field must take
        // that date, close the calendar and give the keyboard back to the edit.
        emit calendar->clicked(QDate(2026, 5, 9));
        QVERIFY(!f.field->calendar());
        QCOMPARE(f.field->date(), QDate(2026, 5, 9));
        QVERIFY(edit->hasFocus());

        // Text that is no date stays as typed and counts as no date; an empty field is a
        // date left out only where the field is optional.
        edit->selectAll();
        // In en_GB, set by init, "31/2" means 31 February, which does not exist.
        QTest::keyClicks(edit, QStringLiteral("31/2"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->text(), QStringLiteral("31/2"));
        QVERIFY(!f.field->isValid());
        QVERIFY(f.field->value().isNull());
        // An empty field counts as invalid while the field is required. setOptional(true) makes
        // the same empty text valid, with a null value.
        edit->clear();
        QVERIFY(!f.field->isValid());
        f.field->setOptional(true);
        QVERIFY(f.field->isValid());
        QVERIFY(f.field->value().isNull());

        // Read only: shown, not changed by keys or the calendar.
        f.field->setDate(Today);
        f.field->setReadOnly(true);
        // Read-only also disables the calendar button, so the calendar cannot be opened with the
        // mouse either.
        QVERIFY(!f.field->calendarButton()->isEnabled());
        // Entered again after the change: Up and Alt+Down must leave Today and open no calendar.
        f.enter();
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(f.field->date(), Today);
        QVERIFY(!f.field->calendar());
    }
};

QTEST_MAIN(TestDateField)
#include "tst_datefield.moc"
