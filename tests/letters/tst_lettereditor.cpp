/*
 * Drives the letter editor window through its toolbar, ruler, field list and buttons, then checks
 * what reaches the LETTERS table and the print previews. The fixture database holds one owner, one
 * building and two tenants. Each test stores or edits a letter, opens it in an Editor wrapper
 * around Tletters, acts on it, and compares the result as short text built by describe. describe
 * reads the same formats from the editor and from the stored RTF read back into a fresh
 * QTextDocument. Dialogs the editor opens are answered by handlers queued on the fixture before
 * the action, and messages and previews are collected by the fixture and a ReportRecorder.
 */
#include "data/Clock.h"
#include "data/Database.h"
#include "letters/Letters.h"
#include "letters/Rtf.h"
#include "letters/ui/LetterRuler.h"
#include "letters/ui/TFLetterSelect.h"
#include "letters/ui/TFRecForm.h"
#include "letters/ui/Tletters.h"
#include "records/ui/TFApart.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"
#include "support/Reports.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

namespace {

// Set as the clock's date in init, so anything the code under test dates sees this day in every
// test.
const QDate Today(2024, 3, 15);

// Ann (tenant 1) rents unit 10 under agreement 5; Bob (2) has no unit.
void addPeople(Database& db)
{
    // Only the rows these tests need: the recipients chooser in saveAndPrint lists the two
    // tenants, and the units window test picks unit 10 and expects Ann and the owner Pat in the
    // merged agreement.
    for (const char* s : {
             "insert into owners (OID, CODE, NAME) values (1, 'PAT', 'Pat Owner')",
             "insert into buildings (BUILDID, OID, DESCRIPTION, ADDRESS) values "
             "(1, 1, 'Elm Court', '12 Elm St')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (1, 'T1', 'Ann', 'Lee')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (2, 'T2', 'Bob', 'Stone')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values "
             "(10, 1, '1A', 1, 5, 1250)",
             "insert into agreements (RID, APID, TID, RENT, LEASESTART, LEASEEND) values "
             "(5, 10, 1, 1250, '2024-01-01', '2024-12-31')",
         })
        db.exec(QString::fromUtf8(s));
}

// Writes the letter with key LID through Letters::save so the editor opens a known RTF text; an
// empty body gives a letter with no text, as insertField uses.
void setLetter(Database& db, int lid, const QString& title, const QByteArray& body)
{
    Letters::Letter l{lid, title, body};
    Letters::save(db, l);
}

// What the editor's toolbar can set, at the character POSITION and its paragraph.
QString describe(QTextDocument& doc, int position)
{
    // A cursor's charFormat at a position is the format of the character just before it, so
    // position 8 in "Hello world" reads the "o" of "world".
    QTextCursor c(&doc);
    c.setPosition(position);
    const QTextCharFormat f = c.charFormat();
    const QTextBlock block = c.block();
    const QTextBlockFormat b = block.blockFormat();
    QStringList parts;
    // Any weight at or above Bold counts, so heavier weights also read as bold.
    if (f.fontWeight() >= QFont::Bold)
        parts << "bold";
    if (f.fontItalic())
        parts << "italic";
    if (f.fontUnderline())
        parts << "underline";
    // A size is listed only when the format carries one; RTF \fs24 is in half points and reads as
    // 12pt.
    if (f.hasProperty(QTextFormat::FontPointSize))
        parts << QStringLiteral("%1pt").arg(f.fontPointSize());
    // Only the horizontal bits matter; left alignment adds nothing, so "right, then left again"
    // describes as plain "12pt".
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        parts << "centre";
    else if (a & Qt::AlignRight)
        parts << "right";
    // A disc list reads as "bullet", any other list style as "list".
    if (const QTextList* list = block.textList())
        parts << (list->format().style() == QTextListFormat::ListDisc ? "bullet" : "list");
    // Indents in points: where the first line and the other lines start, and the right one.
    const double listIndent =
        block.textList() ? block.textList()->format().indent() * doc.indentWidth() : 0;
    // The list's indent level times the document's indent width adds to the block margin: one
    // level at the default width of 40 gives left 40, and with no text indent "first 30 others 30
    // right 0". Multiplying by 0.75 uses the same rate as the ruler tests, where 48 pixels are 36
    // points.
    const double left = b.leftMargin() + listIndent;
    // A hanging indent is a negative text indent: with left 40 and text indent -16 the first line
    // reads (40 - 16) × 0.75 = 18 points.
    if (left != 0 || b.textIndent() != 0 || b.rightMargin() != 0)
        parts << QStringLiteral("first %1 others %2 right %3")
                     .arg((left + b.textIndent()) * 0.75)
                     .arg(left * 0.75)
                     .arg(b.rightMargin() * 0.75);
    return parts.join(QLatin1Char(' '));
}

// Opens the editor on one stored letter; the window lives as long as the Editor, so a block scope
// closes it before the stored letter is read back.
struct Editor
{
    // The letter must exist, since the result of Letters::load is dereferenced. Showing the window
    // and waiting for it to become active lets key clicks and focus checks reach the editor; a
    // window that never activates fails the test here.
    explicit Editor(ShellFixture& f, int lid = Letters::LateRent)
        : window(f.state, *Letters::load(f.state.db, lid), f.main.get())
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            QTest::qFail("the editor did not show", __FILE__, __LINE__);
    }
    QTextEdit* text() { return window.textArea(); }
    // Finds a toolbar action by its object name, such as "boldAction".
    QAction* action(const char* name) { return window.findChild<QAction*>(QLatin1String(name)); }
    // Selects LENGTH characters from FROM.
    void select(int from, int length)
    {
        // Placing the anchor at FROM and then moving with KeepAnchor selects forwards; a LENGTH of
        // 0 only places the caret.
        QTextCursor c = text()->textCursor();
        c.setPosition(from);
        c.setPosition(from + length, QTextCursor::KeepAnchor);
        text()->setTextCursor(c);
    }
    void typeSize(const QString& typed)
    {
        // The box's line edit is emptied before typing, so an empty TYPED leaves it blank, as the
        // "cleared" row of sizeBox needs.
        QLineEdit* edit = window.sizeBox()->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
    }
    // Drags a ruler marker by its centre to X.
    void drag(LetterRuler::Marker marker, int x)
    {
        LetterRuler* ruler = window.ruler();
        const QPoint from = ruler->markerRect(marker).center();
        // Press, one move to the halfway point, then release at X, so the ruler gets a move
        // between press and release as in a real drag.
        QTest::mousePress(ruler, Qt::LeftButton, {}, from);
        QTest::mouseMove(ruler, QPoint((from.x() + x) / 2, from.y()));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(x, from.y()));
    }

    Tletters window;
};

using Step = std::function<void(Editor&)>;

} // namespace

// init gives each test a fresh fixture and report recorder, so letters stored by one test are gone
// in the next.
class TestLetterEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;
    // Collects the report previews the editor shows, checked in saveAndPrint and the units window
    // test.
    std::unique_ptr<ReportRecorder> m_reports;

    ShellFixture& f() { return *m_f; }
    Database& db() { return m_f->state.db; }
    // Reads one value from the fixture database as text, used to check stored titles.
    QString text(const QString& sql) { return db().scalar(sql).toString(); }

private slots:
    void init()
    {
        // The clock is fixed before the fixture is built, so the main window and everything it
        // opens see Today.
        Clock::setFixed(Today);
        m_f = std::make_unique<ShellFixture>(false);
        // addPeople is handed to prepare before start brings the shell up.
        m_f->prepare(addPeople);
        m_f->start();
        m_reports = std::make_unique<ReportRecorder>();
    }
    void cleanup()
    {
        // Torn down in the reverse order of init; the clock is released last so later tests see
        // real time again.
        m_reports.reset();
        m_f.reset();
        Clock::reset();
    }

    // Whatever the toolbar and the ruler set on "world" survives the letter being stored as
    // RTF and opened again.
    void formatsSurviveStoring_data()
    {
        // Each row's step acts on "world", selected by the test, and the expected text is what
        // describe gives for that word both in the editor and after the stored RTF is read back.
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bold") << Step([](Editor& e) { e.action("boldAction")->trigger(); })
                              << "bold 12pt";
        QTest::newRow("italic and underline") << Step([](Editor& e) {
            e.action("italicAction")->trigger();
            e.action("underlineAction")->trigger();
        }) << "italic underline 12pt";
        QTest::newRow("bold on and off again") << Step([](Editor& e) {
            e.action("boldAction")->trigger();
            e.action("boldAction")->trigger();
        }) << "12pt";
        QTest::newRow("size typed") << Step([](Editor& e) { e.typeSize("20"); }) << "20pt";
        // stepBy(3) from the letter's 12pt gives 15pt, one point a step.
        QTest::newRow("size by the arrows")
            << Step([](Editor& e) { e.window.sizeBox()->stepBy(3); }) << "15pt";
        QTest::newRow("centre") << Step([](Editor& e) { e.action("centerAction")->trigger(); })
                                << "12pt centre";
        QTest::newRow("right, then left again") << Step([](Editor& e) {
            e.action("alignRightAction")->trigger();
            e.action("alignLeftAction")->trigger();
        }) << "12pt";
        QTest::newRow("align right")
            << Step([](Editor& e) { e.action("alignRightAction")->trigger(); }) << "12pt right";
        // One list level at the default indent width of 40 pixels gives 30 points for both the
        // first and the other lines.
        QTest::newRow("bullets") << Step([](Editor& e) { e.action("bulletsAction")->trigger(); })
                                 << "12pt bullet first 30 others 30 right 0";
        QTest::newRow("bullets on and off") << Step([](Editor& e) {
            e.action("bulletsAction")->trigger();
            e.action("bulletsAction")->trigger();
        }) << "12pt";
        // First line at 36 points (48 pixels from the ruler's zero at 6), the other lines at
        // 18, the right indent at 33 (the right marker's rule takes 12 points off).
        QTest::newRow("indents from the ruler") << Step([](Editor& e) {
            // The left margin ends at 24 pixels and the text indent at 24, so first is (24 + 24) ×
            // 0.75 = 36 and others 24 × 0.75 = 18.
            e.drag(LetterRuler::FirstLine, 6 + 48);
            e.drag(LetterRuler::Left, 6 + 24);
            e.drag(LetterRuler::Right, e.window.ruler()->width() - 6 - 48);
        }) << "12pt first 36 others 18 right 33";
        QTest::newRow("hanging indent on a bulleted line") << Step([](Editor& e) {
            e.action("bulletsAction")->trigger();
            // With the list's 40 pixels as the left edge, the first-line marker at 24 pixels
            // leaves a text indent of -16, so first is 18 points and others 30.
            e.drag(LetterRuler::FirstLine, 6 + 24);
        }) << "12pt bullet first 18 others 30 right 0";
    }
    void formatsSurviveStoring()
    {
        QFETCH(Step, step);
        QFETCH(QString, expected);
        // In "Hello world, and more." positions 6 to 10 hold "world". Position 8 is read inside
        // it, and position 2 in "Hello" checks that the step reached only the selection.
        setLetter(db(), 5, "Note", "{\\rtf1\\ansi\\pard\\fs24 Hello world, and more.\\par}");
        {
            Editor e(f(), 5);
            e.select(6, 5);
            step(e);
            QCOMPARE(describe(*e.text()->document(), 8), expected);
            QVERIFY(!describe(*e.text()->document(), 2).contains(QLatin1String("bold")));
            // The editor closes at the end of this block, before the stored body is loaded and
            // read back.
            click(&e.window, "saveButton");
            QVERIFY(f().messages.shown.isEmpty());
        }
        const QByteArray body = Letters::load(db(), 5)->body;
        QTextDocument stored;
        QVERIFY(Rtf::read(body, &stored));
        // Compared trimmed, so only the words have to match.
        QCOMPARE(stored.toPlainText().trimmed(), QStringLiteral("Hello world, and more."));
        QCOMPARE(describe(stored, 8), expected);
    }

    void sizeBox_data()
    {
        // "box" is the text the size box must show afterwards, or -1 to skip that check; "format"
        // is describe's text for "world", which starts bold.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("format");
        // Out-of-range sizes are clamped to 1638 or 1 with one message, and the clamped size is
        // applied to the selection.
        QTest::newRow("over 1638")
            << "2000"
            << "fontsize cannot be greater than 1638" << 1638 << "bold 1638pt";
        QTest::newRow("below 1") << "-5"
                                 << "font size cannot be less than 1" << 1 << "bold 1pt";
        // An emptied box and a zero show no message and leave the 12pt size in place.
        QTest::newRow("cleared") << ""
                                 << "" << -1 << "bold 12pt";
        QTest::newRow("zero") << "0"
                              << "" << 0 << "bold 12pt";
        QTest::newRow("in range") << "36"
                                  << "" << 36 << "bold 36pt";
    }
    void sizeBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, box);
        QFETCH(QString, format);
        // "world" is bold in the stored text, so every row's format begins with "bold", and the
        // plain text must come out unchanged whatever is typed.
        setLetter(db(), 5, "Note", "{\\rtf1\\ansi\\pard\\fs24 Hello {\\b world}.\\par}");
        Editor e(f(), 5);
        e.select(6, 5);
        e.typeSize(typed);
        // The message list must hold exactly the row's message, or nothing when it is empty.
        QCOMPARE(f().messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (box >= 0)
            QCOMPARE(e.window.sizeBox()->text(), QString::number(box));
        QCOMPARE(describe(*e.text()->document(), 8), format);
        QCOMPARE(e.text()->toPlainText().trimmed(), QStringLiteral("Hello world."));
    }

    // A font chosen from the list is set on the selection and stored by its name.
    void fontFromTheList()
    {
        setLetter(db(), 5, "Note", "{\\rtf1\\ansi\\pard\\fs24 Hello world\\par}");
        QString family;
        {
            Editor e(f(), 5);
            QFontComboBox* fonts = e.window.fontBox();
            // A system without fonts skips the test instead of failing it.
            if (fonts->count() == 0)
                QSKIP("this system has no fonts");
            family = fonts->itemText(fonts->count() - 1);
            e.select(6, 5);
            // Emitting activated stands for picking the last entry; the selection's first font
            // family must then be that entry.
            emit fonts->activated(fonts->count() - 1);
            QCOMPARE(e.text()->textCursor().charFormat().fontFamilies().toStringList().value(0),
                     family);
            click(&e.window, "saveButton");
        }
        // Reopened after saving, with the caret at 7 inside "world", the font box must show the
        // same family read back from the stored RTF.
        Editor e(f(), 5);
        e.select(7, 0);
        QCOMPARE(e.window.fontBox()->currentText(), family);
    }

    // The toolbar follows the caret without changing the text.
    void toolbarFollowsTheCaret()
    {
        // Position 8 falls inside "bold" (positions 6 to 9), written at 16pt. The second paragraph
        // starts at 16, after "plain bold text" and its break, so 17 is inside "centred".
        setLetter(db(), 5, "Note",
                  "{\\rtf1\\ansi\\pard\\fs24 plain {\\b\\fs32 bold} text\\par\\pard\\qc\\li720 "
                  "centred\\par}");
        Editor e(f(), 5);
        QTextCursor c = e.text()->textCursor();
        c.setPosition(8); // inside "bold"
        e.text()->setTextCursor(c);
        QVERIFY(e.action("boldAction")->isChecked());
        QCOMPARE(e.window.sizeBox()->value(), 16);
        QVERIFY(e.action("alignLeftAction")->isChecked());
        c.setPosition(2);
        e.text()->setTextCursor(c);
        QVERIFY(!e.action("boldAction")->isChecked());
        QCOMPARE(e.window.sizeBox()->value(), 12);
        c.setPosition(17); // the centred paragraph, indented half an inch
        e.text()->setTextCursor(c);
        QVERIFY(e.action("centerAction")->isChecked());
        QVERIFY(!e.action("alignLeftAction")->isChecked());
        // \li720 is 720 twips, 36 points or 48 pixels; the marker's reported position adds the 2
        // it has at the ruler's zero, as leftMarkerToZero checks.
        QCOMPARE(e.window.ruler()->markerLeft(LetterRuler::Left), 48 + 2);
        // Moving the caret only updates the toolbar: the document stays unmodified, with nothing
        // to undo.
        QVERIFY(!e.text()->document()->isModified());
        QVERIFY(!e.text()->document()->isUndoAvailable());
    }

    // The left marker let go at the ruler's zero makes the other lines start there.
    void leftMarkerToZero()
    {
        setLetter(db(), 5, "Note", "{\\rtf1\\ansi\\pard\\fi360\\li720\\fs24 Text\\par}");
        Editor e(f(), 5);
        e.drag(LetterRuler::Left, 6);
        const QTextBlockFormat b = e.text()->document()->firstBlock().blockFormat();
        // With the left margin at 0, all 72 pixels move into the text indent, so the first line
        // does not shift.
        QCOMPARE(b.leftMargin(), 0.0);
        QCOMPARE(b.textIndent(), 72.0); // the first line stays at 54 points
        QCOMPARE(e.window.ruler()->markerLeft(LetterRuler::Left), 2);
    }

    void insertField()
    {
        // An empty body opens a blank editor, so "Dear XX," is the whole text and positions 5 and
        // 6 hold "XX".
        setLetter(db(), 5, "Note", QByteArray());
        Editor e(f(), 5);
        QTest::keyClicks(e.text(), "Dear XX,");
        e.select(5, 2);
        // The list's entry at index 2 replaces the selected "XX" with its <<...>> mark; focus
        // returns to the text and the list keeps its 45 entries.
        e.window.fieldBox()->setCurrentIndex(2);
        click(&e.window, "insertButton");
        QCOMPARE(e.text()->toPlainText(), QStringLiteral("Dear <<Tenant fullname>>,"));
        QVERIFY(e.text()->hasFocus());
        QCOMPARE(e.window.fieldBox()->count(), 45);
    }

    // Save refuses a blank title, stores and goes on; Save And Exit stores and closes; Cancel,
    // Escape and the close box store nothing. Enter in the title saves.
    void savingAndCancelling()
    {
        // Letter 1 is stored under "Late Rent/Charges Letter", which must survive the refused save
        // below.
        Editor e(f(), Letters::LateRent);
        QVERIFY(e.text()->hasFocus());
        e.text()->moveCursor(QTextCursor::Start);
        // A title of spaces counts as blank: the save is refused with one message, focus moves to
        // the title and the stored row keeps its old title.
        e.window.titleEdit()->setText("   ");
        QTest::keyClicks(e.text(), "Changed ");
        click(&e.window, "saveButton");
        QCOMPARE(f().messages.texts(), QStringList{"The title field is blank"});
        QVERIFY(e.window.titleEdit()->hasFocus());
        QCOMPARE(text("select title from letters where lid = 1"),
                 QStringLiteral("Late Rent/Charges Letter"));

        e.window.titleEdit()->setText("  Overdue rent ");
        // Return in the title field saves with the title trimmed and leaves the window open; the
        // body is stored as RTF.
        QTest::keyClick(e.window.titleEdit(), Qt::Key_Return);
        QVERIFY(e.window.isVisible());
        QCOMPARE(text("select title from letters where lid = 1"), QStringLiteral("Overdue rent"));
        QVERIFY(Letters::load(db(), 1)->body.startsWith("{\\rtf1"));

        QTest::keyClicks(e.text(), "more ");
        // Escape rejects the dialog without storing: the stored text has "Changed " from the last
        // save but not "more".
        QTest::keyClick(&e.window, Qt::Key_Escape);
        QVERIFY(!e.window.isVisible());
        QCOMPARE(e.window.result(), int(QDialog::Rejected));
        QTextDocument stored;
        QVERIFY(Rtf::read(Letters::load(db(), 1)->body, &stored));
        QVERIFY(stored.toPlainText().startsWith(QLatin1String("Changed ")));
        QVERIFY(!stored.toPlainText().contains(QLatin1String("more")));

        // A second editor on the same letter: Save And Exit stores the new title and accepts the
        // dialog.
        Editor again(f(), Letters::LateRent);
        again.window.titleEdit()->setText("Last");
        click(&again.window, "saveExitButton");
        QCOMPARE(again.window.result(), int(QDialog::Accepted));
        QCOMPARE(text("select title from letters where lid = 1"), QStringLiteral("Last"));
    }

    // "Custom Letters": letters 1 to 4 never listed; a new letter, choosing one, deleting at
    // once.
    void customLetters()
    {
        // Letter 2 is built in, so renaming it must not list it; the chooser starts empty with
        // Select disabled.
        setLetter(db(), 2, "Renamed agreement", QByteArray());
        const auto openCustom = [this] { f().main->command("customLetters")->trigger(); };
        QStringList listed;
        // Handlers are queued before the command and answer the dialogs in the order they open:
        // first the chooser, then the editor its New button opens.
        f().dialogs.then([&](QDialog* d) {
            auto* chooser = qobject_cast<TFLetterSelect*>(d);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Custom Letters"));
            QCOMPARE(chooser->list()->count(), 0);
            QVERIFY(!child<QPushButton>(d, "selectButton")->isEnabled());
            click(d, "newButton");
        });
        f().dialogs.then([&](QDialog* d) {
            auto* editor = qobject_cast<Tletters*>(d);
            QVERIFY(editor);
            QVERIFY(editor->titleEdit()->text().isEmpty());
            QVERIFY(editor->textArea()->toPlainText().isEmpty());
            editor->titleEdit()->setText("Welcome");
            editor->textArea()->setPlainText("Dear <<Tenant firstname>>");
            click(d, "saveExitButton");
        });
        openCustom();
        QVERIFY(f().dialogs.done());
        // The new letter's key is read back by its title and must lie above the built-in keys 1 to
        // 4.
        const int lid = db().scalar("select lid from letters where title = 'Welcome'").toInt();
        QVERIFY(lid > 4);

        f().dialogs.then([&](QDialog* d) {
            auto* chooser = qobject_cast<TFLetterSelect*>(d);
            for (int i = 0; i < chooser->list()->count(); ++i)
                listed << chooser->list()->item(i)->text();
            // Select with no row chosen shows one message and leaves the chooser open for a second
            // try.
            click(d, "selectButton"); // nothing chosen
            QCOMPARE(f().messages.texts(), QStringList{"No item selected!"});
            chooser->list()->setCurrentRow(0);
            click(d, "selectButton");
        });
        f().dialogs.then([&](QDialog* d) {
            auto* editor = qobject_cast<Tletters*>(d);
            QCOMPARE(editor->titleEdit()->text(), QStringLiteral("Welcome"));
            QCOMPARE(editor->textArea()->toPlainText(),
                     QStringLiteral("Dear <<Tenant firstname>>"));
            click(d, "cancelButton");
        });
        openCustom();
        QVERIFY(f().dialogs.done());
        QCOMPARE(listed, QStringList{"Welcome"});

        f().dialogs.then([&](QDialog* d) {
            auto* chooser = qobject_cast<TFLetterSelect*>(d);
            chooser->list()->setCurrentRow(0);
            // Delete removes the row at once while the chooser stays open; after Cancel the
            // letters table no longer has that key.
            click(d, "deleteButton");
            QCOMPARE(chooser->list()->count(), 0);
            QVERIFY(d->isVisible());
            click(d, "cancelButton");
        });
        openCustom();
        QVERIFY(f().dialogs.done());
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from letters where lid = %1").arg(lid))
                     .toInt(),
                 0);
    }

    // Save And Print stores the letter even with a blank title, asks for the recipients and
    // previews one merged copy each, in list order.
    void saveAndPrint()
    {
        // A blank title does not stop Save And Print: the letter is stored with an empty title, as
        // the query after the dialog shows.
        Editor e(f(), Letters::LateRent);
        e.window.titleEdit()->setText("");
        e.text()->setPlainText("Dear <<Tenant fullname>>,");
        f().dialogs.then([&](QDialog* d) {
            auto* r = qobject_cast<TFRecForm*>(d);
            QVERIFY(r);
            QCOMPARE(r->windowTitle(), QStringLiteral("Recipients"));
            // Two rows, one per tenant from addPeople, each showing the full name, a run of dashes
            // and the tenant's ID.
            QCOMPARE(r->checkList()->count(), 2);
            QCOMPARE(r->checkList()->item(0)->text(), QStringLiteral("Ann Lee   -----------T1"));
            // OK with nothing checked shows a message and keeps the chooser up; Check All and then
            // OK prints one page for each tenant in list order.
            click(d, "okButton");
            QCOMPARE(f().messages.texts(), QStringList{"No items have been Checked"});
            click(d, "checkAllButton");
            click(d, "okButton");
        });
        click(&e.window, "printButton");
        QVERIFY(f().dialogs.done());
        QCOMPARE(text("select title from letters where lid = 1"), QString());
        QCOMPARE(m_reports->shown.size(), 1);
        QCOMPARE(m_reports->shown.last().caption, QStringLiteral("Marbleway Keystead Letter"));
        QCOMPARE(m_reports->last().pageCount(), 2);
        QCOMPARE(m_reports->last().lines(0), QStringList{"Dear Ann Lee,"});
        QCOMPARE(m_reports->last().lines(1), QStringList{"Dear Bob Stone,"});
        QVERIFY(e.window.isVisible());
        // The template keeps its fields.
        QCOMPARE(e.text()->toPlainText(), QStringLiteral("Dear <<Tenant fullname>>,"));

        // Adding mode: the same tenant twice gets two letters; the chooser kept its marks.
        f().messages.clear();
        // The chooser opens with the marks from the last print. In adding mode OK needs added
        // entries, and each Add opens a picker answered by the two handlers queued below, both
        // choosing T1.
        f().dialogs.then([&](QDialog* d) {
            auto* r = qobject_cast<TFRecForm*>(d);
            QCOMPARE(r->checkList()->item(1)->checkState(), Qt::Checked);
            child<QRadioButton>(d, "addingRadio")->setChecked(true);
            click(d, "okButton");
            QCOMPARE(f().messages.texts(), QStringList{"No items have been added"});
            click(d, "addButton");
            click(d, "addButton");
            click(d, "okButton");
        });
        for (int i = 0; i < 2; ++i)
            f().dialogs.then([](QDialog* picker) {
                type(picker, "searchEdit", "T1");
                click(picker, "okButton");
            });
        click(&e.window, "printButton");
        QVERIFY(f().dialogs.done());
        // Two additions of Ann give two pages, the second again addressed to Ann.
        QCOMPARE(m_reports->last().pageCount(), 2);
        QCOMPARE(m_reports->last().lines(1), QStringList{"Dear Ann Lee,"});

        // A letter that cannot be stored prints nothing.
        f().messages.clear();
        // A title the database cannot store makes the save fail, so "Error printing" is shown and
        // no further preview is added.
        e.window.titleEdit()->setText(QStringLiteral("Snow \u2603"));
        click(&e.window, "printButton");
        QCOMPARE(f().messages.texts(), QStringList{"Error printing"});
        QCOMPARE(m_reports->shown.size(), 2);
    }

    // A text file opens as unformatted text and is stored as RTF; a file that cannot be read
    // leaves the letter as it was.
    void openFile()
    {
        // Both files are closed at the end of the block, before the editor opens them.
        QTemporaryDir dir;
        const QString plain = dir.filePath("note.txt");
        const QString rtf = dir.filePath("note.rtf");
        {
            QFile file(plain);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text file holds RTF-like braces, which must stay literal text, and a CRLF break
            // that must read as one newline.
            file.write("M\xC3\xBCller {\\b not bold}\r\nline two");
            QFile file2(rtf);
            QVERIFY(file2.open(QIODevice::WriteOnly));
            file2.write("{\\rtf1\\ansi\\pard\\fs24 Some {\\b bold}\\par}");
        }
        setLetter(db(), 5, "Note", "{\\rtf1\\ansi\\pard\\fs24 Before\\par}");
        Editor e(f(), 5);
        // The name is queued for the next file dialog, so triggering Open reads that file without
        // showing one.
        Dialogs::queueFileName(plain);
        e.action("openAction")->trigger();
        QCOMPARE(e.text()->toPlainText(), QStringLiteral("M\u00fcller {\\b not bold}\nline two"));
        // Position 12 falls inside the literal "{\b not bold}", which must not be bold.
        QVERIFY(!describe(*e.text()->document(), 12).contains(QLatin1String("bold")));
        // The opened text counts as unmodified, yet Save still stores it as RTF with the same
        // plain text.
        QVERIFY(!e.text()->document()->isModified());
        QVERIFY(e.text()->hasFocus());
        click(&e.window, "saveButton");
        const QByteArray body = Letters::load(db(), 5)->body;
        QVERIFY(Rtf::isRtf(body));
        QTextDocument stored;
        QVERIFY(Rtf::read(body, &stored));
        QCOMPARE(stored.toPlainText(), e.text()->toPlainText());

        Dialogs::queueFileName(rtf);
        e.action("openAction")->trigger();
        QCOMPARE(e.text()->toPlainText().trimmed(), QStringLiteral("Some bold"));
        // Position 7 is inside "bold" in "Some bold", so an RTF file keeps its formats.
        QVERIFY(describe(*e.text()->document(), 7).startsWith(QLatin1String("bold")));

        Dialogs::queueFileName(dir.filePath("missing.rtf"));
        e.action("openAction")->trigger();
        // A missing file shows one message naming it and leaves the previous text.
        QCOMPARE(f().messages.shown.size(), 1);
        QVERIFY(f().messages.texts().first().contains(QLatin1String("missing.rtf")));
        QCOMPARE(e.text()->toPlainText().trimmed(), QStringLiteral("Some bold"));
    }

    // "Print Rental Agreement" in the units window: the lease agreement merged for the unit's
    // tenant, printed as it stands without storing anything.
    void rentalAgreementFromTheUnitsWindow()
    {
        // Letter 2 holds two marks; opened from the units window they show merged for unit 10's
        // tenant.
        const QByteArray agreement =
            "{\\rtf1\\ansi\\pard\\fs24 <<Tenant fullname>> rents <<Tenant Apartment>>.\\par}";
        setLetter(db(), 2, "Lease Agreement", agreement);
        f().main->command("apartments")->trigger();
        auto* units = qobject_cast<TFApart*>(f().main->openChildWindow("apartments")->widget());
        QVERIFY(units);
        // Unit 10 must be found and selected before its print button can act on it.
        QVERIFY(units->selectUnit(10));
        f().dialogs.then([](QDialog* d) {
            auto* editor = qobject_cast<Tletters*>(d);
            QVERIFY(editor);
            QVERIFY(editor->agreementMode());
            QCOMPARE(editor->textArea()->toPlainText().trimmed(),
                     QStringLiteral("Ann Lee rents 1A."));
            // In agreement mode both save buttons are hidden and the Save action is disabled.
            QVERIFY(!child<QPushButton>(d, "saveButton")->isVisibleTo(d));
            QVERIFY(!child<QPushButton>(d, "saveExitButton")->isVisibleTo(d));
            QVERIFY(!d->findChild<QAction*>("saveAction")->isEnabled());
            // A field typed into the merged text is merged again when printing, so the page ends
            // with the owner's name.
            QTextCursor c = editor->textArea()->document()->find("1A.");
            c.insertText("1A. <<Owner fullname>>");
            click(d, "printButton");
            click(d, "cancelButton");
        });
        click(units, "printAgreementButton");
        QVERIFY(f().dialogs.done());
        QCOMPARE(m_reports->shown.size(), 1);
        QCOMPARE(m_reports->last().lines(0), QStringList{"Ann Lee rents 1A. Pat Owner"});
        // The stored agreement body stays byte for byte as it was.
        QCOMPARE(Letters::load(db(), 2)->body, agreement);
    }
};

QTEST_MAIN(TestLetterEditor)
#include "tst_lettereditor.moc"
