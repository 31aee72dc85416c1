/*
 * Converts a QTextDocument into an RTF byte string made of 7-bit characters. Writer::run walks the
 * blocks in order, and paragraph writes each block's paragraph controls and its list marker
 * through list. It then writes each fragment's character properties through change and its
 * characters through text. change compares against m_cur, the properties last written, so only
 * differences reach the output, and that state carries across paragraphs. Fonts and colours are
 * numbered as propsOf and list first meet them, so the body is built first and the header holding
 * those tables is put in front of it.
 */
#include "letters/Rtf.h"
#include "letters/RtfLimits.h"

#include "data/Windows1252.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cmath>

namespace {

using namespace RtfLimits;

// The character properties RTF keeps, as font and colour table indexes.
struct Props
{
    // Index into the font table; 0 is the document's default family, which the Writer constructor
    // registers first, matching \deff0.
    int font = 0;
    // Size in half points as \fs takes it, so 24 is 12 points; a reader also assumes this before
    // any \fs, so the initial m_cur needs no size word.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    // Holds a QTextCharFormat::UnderlineStyle value, which change maps to an RTF underline word.
    int underline = QTextCharFormat::NoUnderline;
    // Only AlignNormal, AlignSuperScript or AlignSubScript, because propsOf folds every other
    // alignment into normal.
    int valign = QTextCharFormat::AlignNormal;
    // fg and bg are colour table indexes where 0 is the automatic colour, meaning no colour set.
    int fg = 0;
    int bg = 0;
};

// Rounds pixels times TwipsPerPixel and clamps the result to [low, MaxTwips]; a NaN product gives
// 0. Spacing callers pass low 0, so a negative value becomes 0 and its control word is skipped.
int twips(qreal pixels, int low = -MaxTwips)
{
    const qreal t = std::round(pixels * TwipsPerPixel);
    if (!(t == t)) // NaN
        return 0;
    return int(std::clamp<qreal>(t, low, MaxTwips));
}

// Disc, circle and square get a bullet symbol; list treats every other style as numbered.
bool isBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// Greedy roman numeral, largest part first, e.g. 14 takes x then iv to give "xiv". Zero or
// negative n gives an empty string, and nothing more is appended once the output reaches 32
// characters.
QString romanNumber(int n)
{
    static const std::pair<int, const char*> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    for (const auto& [value, text] : parts) {
        for (; n >= value && out.size() < 32; n -= value)
            out += QLatin1String(text);
    }
    return out;
}

// Bijective base-26 letters prepended as n shrinks: 1 is "a", 26 is "z", and for 27, (27-1)%26
// gives 'a', n becomes 1 and gives another 'a', so "aa". n of 0 or less gives an empty string, and
// at most 8 letters are kept.
QString alphaNumber(int n)
{
    QString out;
    for (; n > 0 && out.size() < 8; n = (n - 1) / 26)
        out.prepend(QChar('a' + (n - 1) % 26));
    return out;
}

// The number of list item N as a reader that knows no \pn shows it.
QString itemLabel(QTextListFormat::Style style, int n)
{
    // Every label ends in a period, e.g. ListUpperRoman with n 4 gives "IV."; unlisted styles use
    // decimal digits.
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
        return alphaNumber(n) + u'.';
    case QTextListFormat::ListUpperAlpha:
        return alphaNumber(n).toUpper() + u'.';
    case QTextListFormat::ListLowerRoman:
        return romanNumber(n) + u'.';
    case QTextListFormat::ListUpperRoman:
        return romanNumber(n).toUpper() + u'.';
    default:
        return QString::number(n) + u'.';
    }
}

// Holds the state of one conversion: the body, the font and colour tables filled while it is
// written, per-list item counters and the last written character properties.
class Writer
{
public:
    // Size comes from the point size, else from the pixel size at 0.75 points per pixel (16 px
    // gives 12 pt, 24 half points), else stays 24. The default family is registered first, so it
    // becomes font 0.
    explicit Writer(const QTextDocument& doc) : m_doc(doc)
    {
        const QFont font = doc.defaultFont();
        m_defaultFamily = font.family();
        if (font.pointSizeF() > 0)
            m_defaultHalfPoints = halfPoints(font.pointSizeF());
        else if (font.pixelSize() > 0)
            m_defaultHalfPoints = halfPoints(font.pixelSize() * 0.75);
        fontIndex(m_defaultFamily);
        m_cur.font = 0;
    }

    QByteArray run();

private:
    // Doubles and rounds, e.g. 10.3 pt gives 21, then clamps to the MinHalfPoints..MaxHalfPoints
    // range.
    static int halfPoints(qreal points)
    {
        return std::clamp(int(std::lround(points * 2)), MinHalfPoints, MaxHalfPoints);
    }
    int fontIndex(const QString& family, int charset = 0);
    int colourIndex(const QBrush& brush);
    Props propsOf(const QTextCharFormat& format);
    void paragraph(const QTextBlock& block);
    void list(QTextList* list);
    void change(const Props& to);
    void word(const char* name);
    void word(const char* name, int value);
    static void text(QStringView text, QByteArray& out, bool& delimit, bool name = false);
    // Writes to the body and shares m_delimit, so text right after a control word gets its
    // delimiting space.
    void text(QStringView s) { text(s, m_body, m_delimit); }

    const QTextDocument& m_doc;
    QString m_defaultFamily;
    int m_defaultHalfPoints = 24;
    // m_fonts and m_charsets are parallel: entry i is written as \fi with that family and
    // \fcharset.
    QStringList m_fonts;
    QList<int> m_charsets;
    QHash<QString, int> m_fontIndex;
    // Colour i here has table index i+1, since index 0 is the automatic colour.
    QList<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndex;
    // Items seen so far in each numbered list; this gives the number in each item's fallback
    // label.
    QHash<const QTextList*, int> m_itemCounts;
    QByteArray m_body;
    // True after a control word: the next plain character must be preceded by a space so the
    // reader does not take it as part of the word.
    bool m_delimit = false;
    // \pard does not reset character properties, so this state carries from one paragraph into the
    // next.
    Props m_cur;
};

// Returns the index of a family and charset pair, adding it on first use, so one family with two
// charsets gets two entries. The NUL separator keeps "A1" with charset 0 apart from "A" with
// charset 10.
int Writer::fontIndex(const QString& family, int charset)
{
    const QString key = family + QChar(0) + QString::number(charset);
    const auto found = m_fontIndex.constFind(key);
    if (found != m_fontIndex.constEnd())
        return *found;
    m_fonts.append(family);
    m_charsets.append(charset);
    m_fontIndex.insert(key, int(m_fonts.size()) - 1);
    return int(m_fonts.size()) - 1;
}

// No brush maps to 0, the automatic colour. Alpha is forced opaque, so colours that differ only in
// transparency share one entry. New colours get 1-based indexes in first-use order.
int Writer::colourIndex(const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush)
        return 0;
    const QRgb rgb = brush.color().rgb() | 0xFF000000u;
    const auto found = m_colourIndex.constFind(rgb);
    if (found != m_colourIndex.constEnd())
        return *found;
    m_colours.append(rgb);
    m_colourIndex.insert(rgb, int(m_colours.size())); // 0 is the automatic colour
    return int(m_colours.size());
}

Props Writer::propsOf(const QTextCharFormat& format)
{
    Props p;
    // Family comes from the first of FontFamilies, else FontFamily, else the document default.
    // Size uses point size, then pixel size times 0.75, then the default, each only when it is
    // positive.
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        families.append(format.property(QTextFormat::FontFamily).toString());
    p.font = fontIndex(families.isEmpty() ? m_defaultFamily : families.first());
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        p.halfPoints = halfPoints(format.fontPointSize());
    else if (format.hasProperty(QTextFormat::FontPixelSize) &&
             format.intProperty(QTextFormat::FontPixelSize) > 0)
        p.halfPoints = halfPoints(format.intProperty(QTextFormat::FontPixelSize) * 0.75);
    else
        p.halfPoints = m_defaultHalfPoints;
    p.bold = format.fontWeight() >= QFont::DemiBold;
    p.italic = format.fontItalic();
    p.strike = format.fontStrikeOut();
    // With no underline style, or a spell-check one, the plain FontUnderline flag alone gives a
    // single underline; other styles are kept as they are.
    switch (format.underlineStyle()) {
    case QTextCharFormat::NoUnderline:
    case QTextCharFormat::SpellCheckUnderline:
        p.underline = format.boolProperty(QTextFormat::FontUnderline)
                          ? QTextCharFormat::SingleUnderline
                          : QTextCharFormat::NoUnderline;
        break;
    default:
        p.underline = format.underlineStyle();
        break;
    }
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
    case QTextCharFormat::AlignSubScript:
        p.valign = format.verticalAlignment();
        break;
    default:
        p.valign = QTextCharFormat::AlignNormal;
        break;
    }
    // Colours are read only when set, so an unset colour stays 0 and writes no \cf or \highlight.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        p.fg = colourIndex(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        p.bg = colourIndex(format.background());
    return p;
}

// Setting m_delimit makes the next plain character get a space first, which the reader takes as
// the end of this word.
void Writer::word(const char* name)
{
    m_body += '\\';
    m_body += name;
    m_delimit = true;
}

// The number follows the name directly, e.g. word("fs", 28) writes \fs28.
void Writer::word(const char* name, int value)
{
    word(name);
    m_body += QByteArray::number(value);
}

// Writes control words only for properties that differ from m_cur, then records to as current, so
// runs with equal formatting add nothing. Switching a property off uses the 0 parameter, e.g. \b0.
void Writer::change(const Props& to)
{
    if (to.font != m_cur.font)
        word("f", to.font);
    if (to.halfPoints != m_cur.halfPoints)
        word("fs", to.halfPoints);
    if (to.bold != m_cur.bold)
        to.bold ? word("b") : word("b", 0);
    if (to.italic != m_cur.italic)
        to.italic ? word("i") : word("i", 0);
    if (to.strike != m_cur.strike)
        to.strike ? word("strike") : word("strike", 0);
    if (to.underline != m_cur.underline) {
        switch (to.underline) {
        case QTextCharFormat::NoUnderline:
            word("ulnone");
            break;
        case QTextCharFormat::DotLine:
            word("uld");
            break;
        case QTextCharFormat::DashUnderline:
            word("uldash");
            break;
        case QTextCharFormat::DashDotLine:
            word("uldashd");
            break;
        case QTextCharFormat::DashDotDotLine:
            word("uldashdd");
            break;
        case QTextCharFormat::WaveUnderline:
            word("ulwave");
            break;
        default:
            word("ul");
            break;
        }
    }
    if (to.valign != m_cur.valign) {
        if (to.valign == QTextCharFormat::AlignSuperScript)
            word("super");
        else if (to.valign == QTextCharFormat::AlignSubScript)
            word("sub");
        else
            word("nosupersub");
    }
    if (to.fg != m_cur.fg)
        word("cf", to.fg);
    if (to.bg != m_cur.bg)
        word("highlight", to.bg);
    m_cur = to;
}

// Text as 7-bit RTF: Windows-1252 characters as \'hh, the rest as \uN with '?' for readers
// that know no Unicode. A font NAME has no tabs, breaks or other special characters.
void Writer::text(QStringView s, QByteArray& out, bool& delimit, bool name)
{
    const auto controlWord = [&](const char* name) {
        out += '\\';
        out += name;
        delimit = true;
    };
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Braces and backslash become control symbols, which need no delimiter.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
            delimit = false;
        } else if (name && (u < 0x20 || u == QChar::LineSeparator)) {
        } else if (u == '\t') {
            // In names, tabs and line separators were already dropped above, so these words appear
            // only in body text.
            controlWord("tab");
        } else if (u == QChar::LineSeparator) {
            controlWord("line");
        } else if (u == 0xA0 && !name) {
            // These three characters have RTF control symbols in body text; in names they fall
            // through to the encoded forms below.
            out += "\\~";
            delimit = false;
        } else if (u == 0xAD && !name) {
            out += "\\-";
            delimit = false;
        } else if (u == 0x2011 && !name) {
            out += "\\_";
            delimit = false;
        } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
            // Control characters and stand-ins for objects (pictures) have no text.
        } else if (u < 0x80) {
            if (delimit)
                out += ' ';
            out += char(u);
            delimit = false;
        } else {
            const QByteArray b =
                c.isSurrogate() ? QByteArray("?") : Windows1252::encode(QStringView(&c, 1));
            if (b != "?") {
                out += "\\'";
                out += b.toHex();
            } else {
                out += "\\u";
                out += QByteArray::number(int(qint16(u)));
                out += '?';
            }
            delimit = false;
        }
    }
}

// Writes a \pntext group with the visible marker and a tab, then a \*\pn group that readers
// without \pn skip. The level is clamped to 1..MaxLevels and written 0-based as \ilvl only above
// the first level.
void Writer::list(QTextList* list)
{
    const QTextListFormat::Style style = list->format().style();
    const int level = std::clamp(list->format().indent(), 1, MaxLevels) - 1;
    if (level > 0)
        word("ilvl", level);
    QByteArray fallback;
    QByteArray pn;
    if (isBullet(style)) {
        int font = 0;
        QByteArray symbol;
        // Each bullet style pairs a font with a symbol byte, adding that font to the font table;
        // Wingdings and Symbol get charset 2.
        if (style == QTextListFormat::ListCircle) {
            font = fontIndex(QStringLiteral("Courier New"));
            symbol = "o";
        } else if (style == QTextListFormat::ListSquare) {
            font = fontIndex(QStringLiteral("Wingdings"), 2);
            symbol = "\\'a7";
        } else {
            font = fontIndex(QStringLiteral("Symbol"), 2);
            symbol = "\\'b7";
        }
        const QByteArray f = QByteArray::number(font);
        fallback = "{\\pntext\\f" + f + ' ' + symbol + "\\tab}";
        pn = "{\\*\\pn\\pnlvlblt\\pnf" + f + "\\pnindent0{\\pntxtb " + symbol + "}}";
    } else {
        // Counts this item in its list, so the third item of a ListUpperRoman list gets "III.",
        // written as {\pntext\f0 III.\tab}. The label is escaped into its own buffer with its own
        // delimit flag.
        const int n = ++m_itemCounts[list];
        QByteArray label;
        bool delimit = false;
        text(itemLabel(style, n), label, delimit);
        const char* kind = "\\pndec";
        switch (style) {
        case QTextListFormat::ListLowerAlpha:
            kind = "\\pnlcltr";
            break;
        case QTextListFormat::ListUpperAlpha:
            kind = "\\pnucltr";
            break;
        case QTextListFormat::ListLowerRoman:
            kind = "\\pnlcrm";
            break;
        case QTextListFormat::ListUpperRoman:
            kind = "\\pnucrm";
            break;
        default:
            break;
        }
        fallback = "{\\pntext\\f0 " + label + "\\tab}";
        // Describes numbering that starts at 1 with a period after the number, for readers that
        // build their own numbers.
        pn = "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1" + QByteArray(kind) + "{\\pntxta .}}";
    }
    m_body += fallback;
    m_body += pn;
    // Both groups end in a closing brace, so no delimiting space is needed.
    m_delimit = false;
}

void Writer::paragraph(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    QTextList* const textList = block.textList();
    // A list item's level adds that many indent widths to the left indent, e.g. level 2 with
    // indentWidth 40 adds 80 pixels before conversion.
    const int listIndent = textList ? std::clamp(textList->format().indent(), 1, MaxLevels) : 0;

    word("pard");
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    // Justify is tested first, then centre, then right or trailing; left alignment writes nothing,
    // since it is the default after \pard.
    if (align & Qt::AlignJustify)
        word("qj");
    else if (align & Qt::AlignHCenter)
        word("qc");
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        word("qr");
    const int fi = twips(format.textIndent());
    const int li = twips(format.leftMargin() + listIndent * m_doc.indentWidth());
    const int ri = twips(format.rightMargin());
    if (fi != 0)
        word("fi", fi);
    if (li != 0)
        word("li", li);
    if (ri != 0)
        word("ri", ri);
    // low 0 keeps space before and after from going negative, and a 0 result writes no word.
    if (const int sb = twips(format.topMargin(), 0))
        word("sb", sb);
    if (const int sa = twips(format.bottomMargin(), 0))
        word("sa", sa);
    if (format.hasProperty(QTextFormat::LineHeight)) {
        const qreal height = format.lineHeight();
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // Proportional heights are percentages, and \sl with \slmult1 counts 240ths of a line,
            // so 150 percent gives 360.
            if (const int sl = int(std::clamp<qreal>(std::round(height * 2.4), 0, MaxTwips))) {
                word("sl", sl);
                word("slmult", 1);
            }
            break;
        case QTextBlockFormat::MinimumHeight:
            // Minimum heights write a positive \sl in twips; fixed heights negate it, which RTF
            // reads as an exact height.
            if (const int sl = twips(height, 0)) {
                word("sl", sl);
                word("slmult", 0);
            }
            break;
        case QTextBlockFormat::FixedHeight:
            if (const int sl = twips(height, 0)) {
                word("sl", -sl);
                word("slmult", 0);
            }
            break;
        default:
            break;
        }
    }
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    // At most MaxTabs stops are written; each gets its alignment word before its \tx position, and
    // left tabs need none.
    for (qsizetype i = 0; i < tabs.size() && i < MaxTabs; ++i) {
        switch (tabs[i].type) {
        case QTextOption::RightTab:
            word("tqr");
            break;
        case QTextOption::CenterTab:
            word("tqc");
            break;
        case QTextOption::DelimiterTab:
            word("tqdec");
            break;
        default:
            break;
        }
        word("tx", twips(tabs[i].position, 0));
    }
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        word("page");
    // The marker comes after all paragraph properties and before the first character.
    if (textList)
        list(textList);

    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Image fragments are skipped, so pictures write nothing.
        if (!fragment.isValid() || fragment.charFormat().isImageFormat())
            continue;
        change(propsOf(fragment.charFormat()));
        text(fragment.text());
    }
    // Also the format of an empty paragraph and of its mark (lists draw their bullets in it).
    change(propsOf(block.charFormat()));
}

// Paragraphs are written first, so the font and colour tables are complete when the header is
// built. \par goes only between blocks.
QByteArray Writer::run()
{
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        paragraph(block);
        if (block.next().isValid()) {
            word("par");
            // delimit is cleared because the newline already ends \par.
            m_body += '\n';
            m_delimit = false;
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" +
               QByteArray::number(m_charsets[i]) + ' ';
        bool delimit = false;
        QString name = m_fonts[i];
        // A semicolon ends a name in the font table, so any semicolon in the family becomes a
        // space.
        name.replace(u';', u' ');
        text(name, out, delimit, true);
        out += ";}";
    }
    out += "}\n";
    if (!m_colours.isEmpty()) {
        // The leading semicolon is entry 0, the automatic colour. The table is left out when no
        // colour was used, because then no \cf or \highlight was written.
        out += "{\\colortbl ;";
        for (const QRgb rgb : std::as_const(m_colours)) {
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                   QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                   ';';
        }
        out += "}\n";
    }
    out += m_body;
    out += "}\n";
    return out;
}

} // namespace

namespace Rtf {

// Each call gets a fresh Writer, since run appends to that Writer's own body and tables.
QByteArray write(const QTextDocument& doc)
{
    return Writer(doc).run();
}

} // namespace Rtf
