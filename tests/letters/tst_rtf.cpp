/*
 * Checks the Rtf module: writing a QTextDocument as RTF, reading RTF back, loading plain-text
 * files, and recognising RTF. Round-trip rows build a document carrying one editor attribute,
 * write it, check that the bytes are ASCII, read them into a fresh document, and compare the two
 * through describe(). They also check that writing again gives the same bytes. The helpers turn a
 * document into lines of text and measure lengths in twips, so a difference shows up as a readable
 * line and float noise does not count. Other tests feed hand-written RTF, the letters of a new
 * database, oversized input and files from disk, and check the text and formats that come out.
 */
#include "letters/Rtf.h"
#include "support/TestDb.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

using Edit = void (*)(QTextDocument&);

// Lengths as RTF keeps them (twips), the resolution a round trip promises.
int tw(qreal pixels)
{
    // Qt documents use 96 pixels per inch, so one pixel is 0.75 pt, or 15 twips. For example, 48
    // px gives 720 twips, and rounding to an integer hides float error after a round trip.
    return qRound(pixels * 15);
}

QString family(const QTextCharFormat& f, const QTextDocument& doc)
{
    // An unset family falls back to the default font's, so a run with no family and a run set to
    // the default family describe alike.
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    return families.isEmpty() ? doc.defaultFont().family() : families.first();
}

qreal points(const QTextCharFormat& f, const QTextDocument& doc)
{
    // As with the family: an unset size reads as the default font's point size.
    return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                     : doc.defaultFont().pointSizeF();
}

// The character attributes a letter can carry, as they show.
QString describe(const QTextCharFormat& f, const QTextDocument& doc)
{
    // Produces, for example, "Arial 11pt bold underline1". Weights from DemiBold up count as bold,
    // and enums print as their numbers.
    QString out = family(f, doc) + u' ' + QString::number(points(f, doc)) + QStringLiteral("pt");
    if (f.fontWeight() >= QFont::DemiBold)
        out += QStringLiteral(" bold");
    if (f.fontItalic())
        out += QStringLiteral(" italic");
    if (f.underlineStyle() != QTextCharFormat::NoUnderline)
        out += QStringLiteral(" underline%1").arg(int(f.underlineStyle()));
    if (f.fontStrikeOut())
        out += QStringLiteral(" strike");
    if (f.verticalAlignment() != QTextCharFormat::AlignNormal)
        out += QStringLiteral(" valign%1").arg(int(f.verticalAlignment()));
    // Colours appear only when the property is set, so an explicit black and no colour at all
    // describe differently.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        out += QStringLiteral(" colour ") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        out += QStringLiteral(" background ") + f.background().color().name();
    return out;
}

// The document as text with its paragraph, list and character attributes: one line for each
// paragraph's format, one for its mark's character format, one for each run of equal format.
QStringList describe(const QTextDocument& doc)
{
    // Each block gives a paragraph line, then a mark line for the block's own character format,
    // then one line per run.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        QString tabs;
        for (const QTextOption::Tab& tab : f.tabPositions())
            tabs += QStringLiteral("%1/%2 ").arg(tw(tab.position)).arg(int(tab.type));
        // Only the horizontal alignment bits are compared. Line height is printed raw with its
        // type, because proportional heights are percentages and not lengths.
        QString line = QStringLiteral("paragraph align=%1 first=%2 left=%3 right=%4 above=%5 "
                                      "below=%6 line=%7/%8 tabs=%9 page=%10")
                           .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                           .arg(tw(f.textIndent()))
                           .arg(tw(f.leftMargin()))
                           .arg(tw(f.rightMargin()))
                           .arg(tw(f.topMargin()))
                           .arg(tw(f.bottomMargin()))
                           .arg(f.lineHeight())
                           .arg(f.lineHeightType())
                           .arg(tabs)
                           .arg(int(f.pageBreakPolicy()));
        // The list style and level are appended only to blocks that belong to a list.
        if (const QTextList* list = b.textList())
            line += QStringLiteral(" list=%1/%2")
                        .arg(list->format().style())
                        .arg(list->format().indent());
        // The mark line is what keeps an empty paragraph's size visible, since such a paragraph
        // has no runs.
        out << line << QStringLiteral("  mark ") + describe(b.charFormat(), doc);
        QString runText;
        QString runFormat;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString format = describe(it.fragment().charFormat(), doc);
            // Adjacent fragments whose descriptions match are merged, so fragments that differ
            // only in attributes not described here compare equal. For example, "red ", "marked ",
            // "red again " stay three runs because the middle one differs.
            if (format != runFormat && !runText.isEmpty()) {
                out << QStringLiteral("  [%1] %2").arg(runText, runFormat);
                runText.clear();
            }
            runFormat = format;
            runText += it.fragment().text();
        }
        // Flushes the last run. An empty block adds no run line.
        if (!runText.isEmpty())
            out << QStringLiteral("  [%1] %2").arg(runText, runFormat);
    }
    return out;
}

// Paragraph texts, with line breaks and no-break spaces kept.
QString text(const QTextDocument& doc)
{
    // An empty last block leaves a trailing "\n", which plainTextFile relies on.
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

// Leaving a property unset, rather than setting the default, makes family() and points() fall back
// to the document's default font.
QTextCharFormat chars(const QString& family = QString(), qreal size = 0)
{
    QTextCharFormat f;
    if (!family.isEmpty())
        f.setFontFamilies({family});
    if (size > 0)
        f.setFontPointSize(size);
    return f;
}

// Adds a paragraph (the first fills the document's empty first one); returns its cursor.
QTextCursor paragraph(QTextDocument& doc, const QString& text,
                      const QTextCharFormat& format = QTextCharFormat(),
                      const QTextBlockFormat& block = QTextBlockFormat())
{
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // A new document holds one empty block (characterCount 1). While it is still empty and
    // unformatted it is reused, so the document gains no leading empty paragraph.
    if (doc.characterCount() == 1 && doc.begin().blockFormat() == QTextBlockFormat())
        c.setBlockFormat(block);
    else
        c.insertBlock(block, format);
    c.insertText(text, format);
    return c;
}

QTextBlockFormat aligned(Qt::Alignment a)
{
    QTextBlockFormat f;
    f.setAlignment(a);
    return f;
}

QTextBlockFormat indented(qreal first, qreal left, qreal right)
{
    QTextBlockFormat f;
    f.setTextIndent(first);
    f.setLeftMargin(left);
    f.setRightMargin(right);
    return f;
}

// Points as the letter editor's ruler turns them into pixels.
qreal ruler(int points)
{
    // Converts points at 96 per inch, for example ruler(36) is 48 px, which tw() turns into 720
    // twips, 36 × 20.
    return points * 4.0 / 3.0;
}

QTextList* makeList(QTextDocument& doc, int from, int to, QTextListFormat::Style style,
                    int indent = 1)
{
    // The list is created on block from, and each later block up to to is added to it. For
    // example, makeList(d, 1, 2, ListDisc) bullets "your keys" and "<<Tenant ID>>" and leaves "in
    // between" outside the list.
    QTextCursor c(doc.findBlockByNumber(from));
    QTextListFormat f;
    f.setStyle(style);
    f.setIndent(indent);
    QTextList* list = c.createList(f);
    for (int i = from + 1; i <= to; ++i)
        list->add(doc.findBlockByNumber(i));
    return list;
}

QByteArray letterBody(Database& db, int lid)
{
    // Returns the stored body of letter lid as raw bytes, ready for Rtf::isRtf and Rtf::read.
    return db.scalar(QStringLiteral("select body from letters where lid=%1").arg(lid))
        .toByteArray();
}

QStringList mergeFields(const QString& text)
{
    QStringList fields;
    // Matches "<<...>>" with no angle bracket inside, in order. Comparing the fields of the read
    // text with those of the raw bytes holds only if each field is stored unbroken and the reader
    // keeps them all.
    static const QRegularExpression field(QStringLiteral("<<[^<>]*>>"));
    for (const auto& m : field.globalMatch(text))
        fields << m.captured();
    return fields;
}

} // namespace

// Registration lets a plain function pointer be a test column. The row lambdas therefore capture
// nothing, so they convert to Edit.
Q_DECLARE_METATYPE(Edit)

class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    // Each attribute the letter editor sets, written and read back.
    void roundTrip_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("plain text with merge fields") << Edit([](QTextDocument& d) {
            paragraph(d, QStringLiteral("Dear <<Tenant fullname>>, your rent is <<Rent>>."));
            paragraph(d, QStringLiteral("<<Tenant city>>, <<Tenant State>> <<Tenant "
                                        "zip/postal code>>"));
        });
        QTest::newRow("fonts") << Edit([](QTextDocument& d) {
            QTextCursor c = paragraph(d, QStringLiteral("Arial "), chars("Arial"));
            c.insertText(QStringLiteral("Times "), chars("Times New Roman"));
            // A family name with braces must be escaped in the font table to read back whole.
            c.insertText(QStringLiteral("odd name"), chars("Odd {Name}"));
        });
        QTest::newRow("sizes") << Edit([](QTextDocument& d) {
            QTextCursor c = paragraph(d, QStringLiteral("one "), chars("Arial", 1));
            c.insertText(QStringLiteral("eight "), chars("Arial", 8));
            c.insertText(QStringLiteral("half "), chars("Arial", 10.5));
            // \fs counts half points, so 10.5 pt is representable. 1638 is the same ceiling
            // limits() expects for an oversized \fs.
            c.insertText(QStringLiteral("largest"), chars("Arial", 1638));
        });
        QTest::newRow("bold, italic, underline") << Edit([](QTextDocument& d) {
            QTextCharFormat b = chars("Arial", 11);
            b.setFontWeight(QFont::Bold);
            QTextCharFormat i = chars("Arial", 11);
            i.setFontItalic(true);
            QTextCharFormat u = chars("Arial", 11);
            u.setFontUnderline(true);
            QTextCharFormat all = b;
            all.setFontItalic(true);
            all.setFontUnderline(true);
            QTextCursor c = paragraph(d, QStringLiteral("Dear "), chars("Arial", 11));
            c.insertText(QStringLiteral("<<Tenant fullname>>"), b);
            c.insertText(QStringLiteral(" in"), chars("Arial", 11));
            // The style changes inside a word, so runs must split mid-word.
            c.insertText(QStringLiteral("ter"), i);
            c.insertText(QStringLiteral("word "), u);
            c.insertText(QStringLiteral("all three"), all);
            c.insertText(QStringLiteral(" plain"), chars("Arial", 11));
        });
        QTest::newRow("colours and other character attributes") << Edit([](QTextDocument& d) {
            QTextCharFormat red = chars("Arial", 11);
            red.setForeground(QColor(200, 0, 0));
            QTextCharFormat marked = chars("Arial", 11);
            marked.setBackground(QColor(255, 255, 0));
            marked.setForeground(QColor(0, 0, 255));
            QTextCharFormat other = chars("Arial", 11);
            other.setFontStrikeOut(true);
            other.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            other.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            QTextCursor c = paragraph(d, QStringLiteral("red "), red);
            c.insertText(QStringLiteral("marked "), marked);
            c.insertText(QStringLiteral("red again "), red);
            c.insertText(QStringLiteral("struck"), other);
        });
        QTest::newRow("alignments") << Edit([](QTextDocument& d) {
            paragraph(d, QStringLiteral("left"), chars(), aligned(Qt::AlignLeft));
            paragraph(d, QStringLiteral("centre"), chars(), aligned(Qt::AlignHCenter));
            paragraph(d, QStringLiteral("right"), chars(), aligned(Qt::AlignRight));
            paragraph(d, QStringLiteral("justified"), chars(), aligned(Qt::AlignJustify));
        });
        QTest::newRow("indents from the ruler") << Edit([](QTextDocument& d) {
            paragraph(d, QStringLiteral("first line"), chars(), indented(ruler(36), 0, 0));
            paragraph(d, QStringLiteral("left"), chars(), indented(0, ruler(72), 0));
            paragraph(d, QStringLiteral("right"), chars(), indented(0, 0, ruler(50)));
            paragraph(d, QStringLiteral("hanging"), chars(),
                      indented(ruler(-18), ruler(54), ruler(7)));
        });
        QTest::newRow("bullets and numbers") << Edit([](QTextDocument& d) {
            paragraph(d, QStringLiteral("Please bring:"));
            paragraph(d, QStringLiteral("your keys"));
            // A negative first-line indent on an item inside a list.
            paragraph(d, QStringLiteral("<<Tenant ID>>"), chars(), indented(ruler(-9), 0, 0));
            paragraph(d, QStringLiteral("in between"));
            paragraph(d, QStringLiteral("first"));
            paragraph(d, QStringLiteral("second"));
            paragraph(d, QStringLiteral("deeper"));
            paragraph(d, QStringLiteral("circle"));
            paragraph(d, QStringLiteral("square"));
            paragraph(d, QStringLiteral("roman"));
            makeList(d, 1, 2, QTextListFormat::ListDisc);
            makeList(d, 4, 5, QTextListFormat::ListDecimal);
            // Indents 2 and 3 put these items on deeper list levels.
            makeList(d, 6, 6, QTextListFormat::ListLowerAlpha, 2);
            makeList(d, 7, 7, QTextListFormat::ListCircle);
            makeList(d, 8, 8, QTextListFormat::ListSquare, 3);
            makeList(d, 9, 9, QTextListFormat::ListUpperRoman);
        });
        QTest::newRow("tabs and tab stops") << Edit([](QTextDocument& d) {
            QTextBlockFormat f;
            // Left, right and centre stops at 1440, 6000 and 7000 twips.
            f.setTabPositions({QTextOption::Tab(ruler(72), QTextOption::LeftTab),
                               QTextOption::Tab(ruler(300), QTextOption::RightTab),
                               QTextOption::Tab(ruler(350), QTextOption::CenterTab)});
            paragraph(d, QStringLiteral("Name:\t<<Tenant fullname>>\tright\tcentre"), chars(), f);
            paragraph(d, QStringLiteral("\tdefault stops"));
        });
        QTest::newRow("escaped characters") << Edit([](QTextDocument& d) {
            // Text that looks like RTF control words must be escaped so it reads back as literal
            // text.
            paragraph(d, QStringLiteral("back\\slash {braces} \\par \\'e9 \\u65? <<Owner Tel>>"));
        });
        QTest::newRow("Windows-1252 characters") << Edit(
            [](QTextDocument& d) { paragraph(d, QStringLiteral("Müller – „Zitat“ 5 € ß Œ ‰ ÿ")); });
        // Includes a character outside the BMP, which needs a surrogate pair, and the control
        // character U+0081. Both must still come out as ASCII bytes.
        QTest::newRow("characters beyond Windows-1252") << Edit(
            [](QTextDocument& d) { paragraph(d, QStringLiteral("Łódź Ελλάδα 中文 😀 \u0081")); });
        QTest::newRow("special spaces, hyphens and line breaks") << Edit([](QTextDocument& d) {
            // No-break space, soft hyphen, non-breaking hyphen and line separator each need their
            // own encoding to survive.
            paragraph(d, QStringLiteral("no\u00A0break soft\u00ADhyphen non\u2011breaking"
                                        " line\u2028break"));
        });
        // Empty paragraphs carry their size only in the mark's format, which describe() prints.
        QTest::newRow("empty paragraphs keep their size") << Edit([](QTextDocument& d) {
            paragraph(d, QStringLiteral("big"), chars("Arial", 20));
            paragraph(d, QString(), chars("Arial", 20));
            paragraph(d, QString(), chars("Arial", 8));
            paragraph(d, QStringLiteral("small"), chars("Arial", 8));
            paragraph(d, QString(), chars("Arial", 14));
        });
        QTest::newRow("spacing and page breaks") << Edit([](QTextDocument& d) {
            QTextBlockFormat spaced;
            spaced.setTopMargin(ruler(12));
            spaced.setBottomMargin(ruler(6));
            // A proportional height is a percentage (150), while the other two heights are lengths
            // in pixels.
            spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            QTextBlockFormat exact;
            exact.setLineHeight(ruler(14), QTextBlockFormat::FixedHeight);
            QTextBlockFormat least;
            least.setLineHeight(ruler(20), QTextBlockFormat::MinimumHeight);
            QTextBlockFormat newPage;
            newPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            paragraph(d, QStringLiteral("spaced"), chars(), spaced);
            paragraph(d, QStringLiteral("exact"), chars(), exact);
            paragraph(d, QStringLiteral("at least"), chars(), least);
            paragraph(d, QStringLiteral("new page"), chars(), newPage);
        });
        QTest::newRow("empty document") << Edit([](QTextDocument&) {});
    }
    void roundTrip()
    {
        QFETCH(Edit, edit);
        QTextDocument original;
        // Set before editing, so unset properties fall back to Arial 11 in both documents.
        original.setDefaultFont(QFont(QStringLiteral("Arial"), 11));
        edit(original);
        const QByteArray rtf = Rtf::write(original);
        QVERIFY(Rtf::isRtf(rtf));
        // Every byte must be below 0x80, so all non-ASCII text has to be escaped.
        for (const char c : rtf)
            QVERIFY2(uchar(c) < 0x80, rtf.constData());

        QTextDocument back;
        back.setDefaultFont(original.defaultFont());
        QString problem;
        QVERIFY2(Rtf::read(rtf, &back, &problem), qPrintable(problem));
        // The description compares paragraph, list and character attributes, not only the text.
        QCOMPARE(describe(back), describe(original));
        // Writing the read document gives identical bytes, so the writer's output is a fixed point
        // of read and write.
        QCOMPARE(Rtf::write(back), rtf);
    }

    // RTF from other programs: what the reader understands and what it leaves out.
    void readText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs and line breaks")
            << QByteArray("{\\rtf1 a\\par b\\line c\\par\\par\r\nd\\\ne}")
            << QStringLiteral("a\nb\u2028c\n\nd\ne");
        // "\b1bold" ends the number at the letter. Of the two spaces after \b0, one is the
        // delimiter and the other is text. A negative parameter, an unknown word and its
        // delimiting space all leave no text, which gives "bold twoxyz".
        QTest::newRow("control word delimiters")
            << QByteArray("{\\rtf1\\b1bold\\b0  two\\fs-20x\\unknown y\\bar123 z}")
            << QStringLiteral("bold twoxyz");
        // The escapes give a backslash, braces, a no-break space, a soft hyphen and a non-breaking
        // hyphen. Both \tab and a literal tab give a tab.
        QTest::newRow("escaped characters") << QByteArray("{\\rtf1 \\\\\\{\\}\\~\\-\\_\\tab\tz}")
                                            << QStringLiteral("\\{}\u00A0\u00AD\u2011\t\tz");
        QTest::newRow("named characters")
            << QByteArray("{\\rtf1\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}")
            << QStringLiteral("—–•‘’“”");
        // Both \'hh escapes and raw high bytes decode as Windows-1252 unless a code page is given,
        // and 0x81 comes out as U+0081.
        QTest::newRow("Windows-1252 by default")
            << QByteArray("{\\rtf1 \\'80\\'e9\\'9f\\'81 \xe4}") << QStringLiteral("€éŸ\u0081 ä");
        QTest::newRow("Unicode with its fallback skipped")
            << QByteArray("{\\rtf1 a\\u321?b\\uc2\\u322\\'e9\\'e9c\\uc0\\u323 d\\uc1\\u8364\\'80 "
                          "x}")
            << QStringLiteral("aŁbłcŃd€ x");
        QTest::newRow("fallback stops at a group's end")
            << QByteArray("{\\rtf1\\uc3 x{\\u321?}y{\\uc1\\u322}z}") << QStringLiteral("xŁyłz");
        QTest::newRow("fallback skips a control word as one character")
            << QByteArray("{\\rtf1\\uc2\\u321\\par\\b xy}") << QStringLiteral("Łxy");
        // A negative N adds 65536: -10179 gives 0xD83D and -8704 gives 0xDE00, a surrogate pair.
        // 128512 is 0x1F600 given directly.
        QTest::newRow("surrogate pair and negative numbers")
            << QByteArray("{\\rtf1\\u-10179?\\u-8704?\\u128512?.}") << QStringLiteral("😀😀.");
        // Characters a document cannot hold become U+FFFD or are dropped, exactly as the expected
        // text shows.
        QTest::newRow("characters a document cannot hold")
            << QByteArray("{\\rtf1 a\\u7?\\u-560?\\u-10179?b\\u8233?\\u65532?\\'07}")
            << QStringLiteral("a\uFFFD\uFFFDb\uFFFD\uFFFD");
        // Metadata, style sheets, pictures, headers, footnotes, bookmarks and unknown \* groups
        // are skipped whole, nested groups included.
        QTest::newRow("destinations left out")
            << QByteArray("{\\rtf1{\\*\\generator x;}{\\info{\\title T}}{\\stylesheet{\\s0 "
                          "Normal;}}{\\*\\unknown{nested}text}{\\pict\\pngblip 89504e47}"
                          "{\\header H}A{\\*\\bkmkstart b}{\\footnote N}B}")
            << QStringLiteral("AB");
        // \bin5 takes the next five bytes, "}}{{}", as data. The following brace then closes the
        // picture group, leaving "ab".
        QTest::newRow("binary data with braces")
            << QByteArray("{\\rtf1 a{\\pict\\bin5 }}{{}}b}") << QStringLiteral("ab");
        // A field's instruction is dropped and its displayed result is kept.
        QTest::newRow("field result without its instruction")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}.}")
            << QStringLiteral("link.");
        QTest::newRow("Unicode alternative of upr")
            << QByteArray("{\\rtf1 {\\upr{ansi}{\\*\\ud{uni\\u322?}}}!}")
            << QStringLiteral("unił!");
        // Number and bullet text from \pntext and \listtext is not document text.
        QTest::newRow("list numbers are not text")
            << QByteArray("{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}One\\par"
                          "{\\listtext 2.\\tab}Two}")
            << QStringLiteral("One\nTwo");
        // Each \cell ends with a tab and each \row ends the line.
        QTest::newRow("tables as tabbed lines")
            << QByteArray("{\\rtf1\\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row c}")
            << QStringLiteral("a\tb\t\nc");
        QTest::newRow("missing closing braces")
            << QByteArray("{\\rtf1{\\b a") << QStringLiteral("a");
        QTest::newRow("text after the document")
            << QByteArray("{\\rtf1 a}b}}}") << QStringLiteral("a");
        QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
        // A hex escape with bad digits leaves its characters as text: "\'zb" gives "zb" and the
        // cut-off "\'4" gives "4".
        QTest::newRow("broken hex escape")
            << QByteArray("{\\rtf1 a\\'zb\\'4") << QStringLiteral("azb4");
        QTest::newRow("huge numbers")
            << QByteArray("{\\rtf1\\fs99999999999999999999\\li-9999999999999\\u99999999999999? "
                          "x\\bin99999999999 y}")
            << QStringLiteral("\uFFFD x");
        // A font's \fcharset chooses the code page for \'hh escapes while that font is current, so
        // \f0 switches back.
        QTest::newRow("font code page")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial "
                          "Cyr;}}\\f1\\'cf\\f0\\'e9}")
            << QStringLiteral("Пé");
        QTest::newRow("document code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'9f}") << QStringLiteral("Šź");
        // In a double-byte code page, two escapes make one character.
        QTest::newRow("double-byte code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}")
            << QStringLiteral("日本");
        // An unknown \ansicpg falls back to Windows-1252, as the expected é shows.
        QTest::newRow("unknown code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg77777 \\'e9}") << QStringLiteral("é");
    }
    void readText()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        // Code pages other than Windows-1252 come from Qt's ICU converters.
        for (const char* page : {"cp1251", "cp1250", "cp932"}) {
            if (QByteArray(QTest::currentDataTag()).contains("code page") &&
                !QStringDecoder(page).isValid())
                QSKIP("Qt has no ICU converters here");
        }
        QTextDocument doc;
        // The result is not checked, so rows with cut or broken input still compare the text that
        // was read.
        Rtf::read(rtf, &doc);
        QCOMPARE(::text(doc), text);
    }

    // Formats as other programs write them: WordPad's bullets, Word's list tables.
    void readFormats()
    {
        QTextDocument doc;
        QVERIFY(Rtf::read(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset2 "
            "Symbol;}{\\f2\\froman Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}"
            "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext "
            "\\'02\\'00.;}}\\listid7}{\\list{\\listlevel\\levelnfc23}{\\listlevel\\levelnfc4}"
            "\\listid8}}{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride"
            "\\listid8\\ls2}}\n"
            "\\pard\\fs22 a{\\b b}{\\i\\f2 c}\\ul d\\ulnone\\cf1 e\\plain f\\par\n"
            "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
            "\\fi-360\\li720 bullet\\par{\\pntext\\f1\\'B7\\tab}again\\par\n"
            "\\pard\\ls1{\\listtext 1.\\tab}numbered\\par\\ls2\\ilvl1 lettered\\par\\pard "
            "\\qc centred}",
            &doc));
        // The list-table groups produce no paragraphs. The six blocks are the formatted line, two
        // bullets, the numbered and lettered items, and the centred line.
        QCOMPARE(doc.blockCount(), 6);
        const QStringList expected = {
            QStringLiteral("paragraph align=1 first=0 left=0 right=0 above=0 below=0 line=0/0 "
                           "tabs= page=0"),
            QStringLiteral("  mark Arial 12pt"),
            QStringLiteral("  [a] Arial 11pt"),
            QStringLiteral("  [b] Arial 11pt bold"),
            QStringLiteral("  [c] Times New Roman 11pt italic"),
            QStringLiteral("  [d] Arial 11pt underline1"),
            QStringLiteral("  [e] Arial 11pt colour #ff0000"),
            QStringLiteral("  [f] Arial 12pt"),
        };
        // \plain resets the run to the 12 pt RTF default, and the paragraph mark follows it.
        QCOMPARE(describe(doc).mid(0, 8), expected);

        const QTextBlock bullet = doc.findBlockByNumber(1);
        QVERIFY(bullet.textList());
        QCOMPARE(bullet.textList()->format().style(), QTextListFormat::ListDisc);
        QCOMPARE(bullet.textList(), doc.findBlockByNumber(2).textList());
        // The item's text starts where WordPad puts it: the list's indent and the margin.
        QCOMPARE(tw(bullet.blockFormat().leftMargin() + doc.indentWidth()), 720);
        QCOMPARE(tw(bullet.blockFormat().textIndent()), -360);
        // \ls1 refers to list 7, whose level uses number format 0, giving decimal.
        QCOMPARE(doc.findBlockByNumber(3).textList()->format().style(),
                 QTextListFormat::ListDecimal);
        // \ls2 with \ilvl1 uses list 8's second level (format 4), giving lower-case letters at
        // indent 2.
        QCOMPARE(doc.findBlockByNumber(4).textList()->format().style(),
                 QTextListFormat::ListLowerAlpha);
        QCOMPARE(doc.findBlockByNumber(4).textList()->format().indent(), 2);
        // \pard ends the list for the centred line.
        QVERIFY(!doc.findBlockByNumber(5).textList());
        QCOMPARE(doc.findBlockByNumber(5).blockFormat().alignment(), Qt::AlignHCenter);
    }

    // The letters a new database holds read with their merge fields whole.
    void builtInLetters()
    {
        TestDb t;
        // A new database holds letters 1 to 4.
        for (int lid = 1; lid <= 4; ++lid) {
            const QByteArray body = letterBody(t.db(), lid);
            QVERIFY(Rtf::isRtf(body));
            QTextDocument doc;
            QString problem;
            QVERIFY2(Rtf::read(body, &doc, &problem), qPrintable(problem));
            const QStringList fields = mergeFields(text(doc));
            // Each letter must hold more than ten merge fields, so the comparison below means
            // something.
            QVERIFY(fields.size() > 10);
            // The raw bytes are read as Latin-1 only to find the fields. They must match those of
            // the read text one for one, in order.
            QCOMPARE(fields, mergeFields(QString::fromLatin1(body)));
            QVERIFY(!text(doc).contains(u'\\'));
            QVERIFY(!text(doc).contains(u'{'));

            // Written and read again, each letter is the same letter.
            QTextDocument again;
            QVERIFY(Rtf::read(Rtf::write(doc), &again));
            QCOMPARE(describe(again), describe(doc));

            const QTextCharFormat first = doc.begin().begin().fragment().charFormat();
            QCOMPARE(family(first, doc), QStringLiteral("Arial"));
            // Letter 2 opens with a centred, bold 14 pt title. The others start in plain 11 pt.
            if (lid == 2) {
                QCOMPARE(doc.begin().text(), QStringLiteral("RESIDENTIAL LEASE AGREEMENT"));
                QCOMPARE(doc.begin().blockFormat().alignment(), Qt::AlignHCenter);
                QCOMPARE(first.fontPointSize(), 14.0);
                QCOMPARE(first.fontWeight(), int(QFont::Bold));
                QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignLeft);
            } else {
                QCOMPARE(first.fontPointSize(), 11.0);
                QCOMPARE(first.fontWeight(), int(QFont::Normal));
            }
        }
    }

    void isRtf_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("rtf");
        QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi x}") << true;
        // A UTF-8 byte-order mark and leading blanks do not hide the RTF header.
        QTest::newRow("after blanks and a byte-order mark")
            << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1}") << true;
        QTest::newRow("plain text") << QByteArray("Dear <<Tenant fullname>>,") << false;
        // The header must come first: text before it makes the data not RTF, even when a header
        // follows.
        QTest::newRow("text about RTF") << QByteArray("rtf {\\rtf1}") << false;
        QTest::newRow("other braces") << QByteArray("{\\rtx1}") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void isRtf()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, rtf);
        QCOMPARE(Rtf::isRtf(data), rtf);
    }

    // A text file opened in the editor is unformatted text in the document's default font.
    void plainTextFile()
    {
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("Arial"), 11));
        // The document is filled with formatted content first, so the load must replace both the
        // text and every format.
        QVERIFY(Rtf::read("{\\rtf1{\\fonttbl{\\f0 Times;}}\\qc\\b\\fs40 formatted}", &doc));
        // A success must leave problem untouched, and this value shows whether it was written.
        QString problem = QStringLiteral("none");
        // RTF-like text stays literal, CRLF and LF both end a paragraph, and the lone 0xFC is
        // decoded as Windows-1252.
        QVERIFY(Rtf::load("Dear <<Tenant fullname>>,\r\n\tpay {\\b now}\r\n\r\nM\xFC"
                          "ller\n",
                          &doc, &problem));
        QCOMPARE(problem, QStringLiteral("none"));
        QCOMPARE(text(doc),
                 QStringLiteral("Dear <<Tenant fullname>>,\n\tpay {\\b now}\n\nMüller\n"));
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QCOMPARE(b.blockFormat().alignment(), Qt::AlignLeft);
            QVERIFY(!b.textList());
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QCOMPARE(describe(it.fragment().charFormat(), doc), QStringLiteral("Arial 11pt"));
        }
        // Loading is not an edit: the document stays unmodified and has no undo history.
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.isUndoAvailable());

        // Saved, it is RTF in the same font.
        QTextDocument saved;
        QVERIFY(Rtf::read(Rtf::write(doc), &saved));
        QCOMPARE(text(saved), text(doc));
        QCOMPARE(family(saved.begin().begin().fragment().charFormat(), saved),
                 QStringLiteral("Arial"));
    }

    void plainTextEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Valid UTF-8 is taken as UTF-8, and other bytes fall back to Windows-1252.
        QTest::newRow("UTF-8") << QByteArray("M\xC3\xBCller \xE2\x82\xAC")
                               << QStringLiteral("Müller €");
        QTest::newRow("Windows-1252") << QByteArray("M\xFCller \x80") << QStringLiteral("Müller €");
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBFM\xC3\xBCller") << QStringLiteral("Müller");
        // The explicit length keeps the embedded zero bytes, and the UTF-16 mark is removed.
        QTest::newRow("UTF-16 with byte-order mark")
            << QByteArray("\xFF\xFEM\0\xFC\0l\0", 8) << QStringLiteral("Mül");
    }
    void plainTextEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Rtf::plainText(bytes), text);
    }

    // Input that would nest, grow or count without end is cut at the limits.
    void limits()
    {
        QTextDocument doc;
        QString problem;

        // 100000 nested groups make the read fail with a "nested" problem. The text inside them is
        // dropped, leaving "ac".
        const QByteArray deep =
            "{\\rtf1 a" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c}";
        QVERIFY(!Rtf::read(deep, &doc, &problem));
        QCOMPARE(text(doc), QStringLiteral("ac"));
        QVERIFY(problem.contains(QStringLiteral("nested")));
        const QByteArray nested =
            "{\\rtf1 a" + QByteArray(150, '{') + "\\b b" + QByteArray(150, '}') + "c}";
        // 150 levels are within the limit and read normally. The same doc is reused, and each read
        // replaces its content.
        QVERIFY(Rtf::read(nested, &doc));
        QCOMPARE(text(doc), QStringLiteral("abc"));

        // With a 100-character limit, reading stops after 100 x's and reports "too long".
        Rtf::Limits small;
        small.maxCharacters = 100;
        QVERIFY(!Rtf::read("{\\rtf1 " + QByteArray(1000, 'x') + "}", &doc, &problem, small));
        QCOMPARE(text(doc), QString(100, u'x'));
        QVERIFY(problem.contains(QStringLiteral("too long")));
        // Paragraph breaks count toward the limit: 100 breaks give 101 blocks.
        QVERIFY(!Rtf::read("{\\rtf1 " + QByteArray(1000, 'x').replace("x", "\\par ") + "}", &doc,
                           &problem, small));
        QCOMPARE(doc.blockCount(), 101);
        QVERIFY(!Rtf::load(QByteArray(1000, 'x'), &doc, &problem, small));
        QCOMPARE(text(doc), QString(100, u'x'));

        // Numbers beyond any sensible value are clamped to what the editor can show.
        QVERIFY(Rtf::read("{\\rtf1\\fs99999999999999999999\\li-9999999999\\fi99999999999"
                          "\\sb-5\\tx99999999999 x}",
                          &doc));
        const QTextBlock b = doc.begin();
        // Oversized values are clamped: size to 1638 pt, indents and tab stops to ±31680 twips,
        // and a negative space before to 0.
        QCOMPARE(b.begin().fragment().charFormat().fontPointSize(), 1638.0);
        QCOMPARE(tw(b.blockFormat().leftMargin()), -31680);
        QCOMPARE(tw(b.blockFormat().textIndent()), 31680);
        QCOMPARE(tw(b.blockFormat().topMargin()), 0);
        QCOMPARE(tw(b.blockFormat().tabPositions().value(0).position), 31680);
        // More tab stops than a paragraph keeps.
        QVERIFY(Rtf::read("{\\rtf1" + QByteArray("\\tx100").repeated(1000) + " x}", &doc));
        // Of 1000 \tx stops, 32 are kept.
        QCOMPARE(doc.begin().blockFormat().tabPositions().size(), 32);
    }

    // Every input that once found a fault, and the fuzzer's seeds, read, write and read again.
    void regressionCorpus_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* folder : {"rtf-corpus", "rtf-seeds"}) {
            // The folder comes from the build-defined KEYSTEAD_RTF_TESTS path. An empty folder
            // fails.
            const QDir dir(QStringLiteral(KEYSTEAD_RTF_TESTS) + u'/' + QLatin1String(folder));
            // Files are sorted by name, so the row order is stable. Each row is named after its
            // file.
            const QStringList files = dir.entryList(QDir::Files, QDir::Name);
            QVERIFY(!files.isEmpty());
            for (const QString& name : files)
                QTest::newRow(qPrintable(name)) << dir.filePath(name);
        }
    }
    void regressionCorpus()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QTextDocument doc;
        // Load takes both RTF and plain text, and its result is ignored, because any input must at
        // least leave a document.
        Rtf::load(data, &doc);
        // The document never holds more characters than the input has bytes, plus the final block
        // separator. An empty file gives 1.
        QVERIFY(doc.characterCount() <= data.size() + 1);
        // The written form must read back to the same text.
        const QByteArray rtf = Rtf::write(doc);
        QTextDocument again;
        QVERIFY(Rtf::read(rtf, &again));
        QCOMPARE(text(again), text(doc));
        // Writing the re-read document gives identical bytes, so one read and write already
        // reaches a stable form.
        QCOMPARE(Rtf::write(again), rtf);
    }
};

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
