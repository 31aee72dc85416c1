/*
 * Parses RTF bytes in a single forward pass into a QTextDocument. It keeps character formats,
 * paragraph layout, tab stops and both list forms, and drops destinations it does not render. run
 * walks braces, control words and text; control reads each word with its clamped parameter, and
 * word routes it by the current group's destination to the text, font-table, colour-table, list or
 * numbering handlers. Each group pushes a copy of the enclosing State and closing pops it, so
 * formats revert. Text bytes gather into a run decoded in its font's code page, which is inserted
 * when the format changes or a paragraph ends; finishBlock then applies the layout and list.
 */
#include "letters/Rtf.h"
#include "letters/RtfLimits.h"

#include "data/Windows1252.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

// One pass over the bytes, each step consuming at least one byte; every table the input fills
// has a cap, and every number it gives is clamped, so no input costs more than linear time
// and memory.

namespace {

using namespace RtfLimits;

// A run of letters longer than this is treated as an unknown word without searching the table.
constexpr int MaxWordLength = 32;
// The parameter stops growing here as digits are read, so a long digit string cannot overflow, and
// the result still fits int after the cast, negated or not.
constexpr qint64 ParamCap = 1'000'000'000;
// Caps on what the input can add to the font, colour and list tables and to a font name's length;
// entries beyond them are dropped.
constexpr int MaxFonts = 1024;
constexpr int MaxColours = 1024;
constexpr int MaxLists = 256;
constexpr int MaxNameLength = 255;

enum class Kw : quint8
{
    Unknown,
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Uc,
    U,
    Upr,
    Ud,
    Bin,
    // destinations read
    Fonttbl,
    Colortbl,
    Listtable,
    Listoverridetable,
    Pn,
    Pntxtb,
    Field,
    Fldrslt,
    // destinations left out
    SkipDest,
    // font and colour tables
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    // list tables
    List,
    Listlevel,
    Levelnfc,
    Listid,
    Listoverride,
    Ls,
    Ilvl,
    // paragraph numbering of the older form
    Pnlvlblt,
    Pnlvlbody,
    Pnlvl,
    Pnlvlcont,
    Pndec,
    Pnucltr,
    Pnlcltr,
    Pnucrm,
    Pnlcrm,
    // characters
    Plain,
    Fs,
    B,
    I,
    Ul,
    Uld,
    Uldash,
    Uldashd,
    Uldashdd,
    Ulwave,
    Ulnone,
    Strike,
    Super,
    Sub,
    Nosupersub,
    Cf,
    Cb,
    // paragraphs
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Fi,
    Li,
    Ri,
    Sb,
    Sa,
    Sl,
    Slmult,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    Tb,
    // special characters
    Par,
    Line,
    Tab,
    Page,
    Cell,
    Emdash,
    Endash,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Emspace,
    Enspace,
    Qmspace,
    Zwj,
    Zwnj,
    Ltrmark,
    Rtlmark,
};

// Matches the whole word, case-sensitively; a word not in the table gives Kw::Unknown, which every
// handler ignores unless a \* before it makes the group skipped.
Kw lookup(std::string_view word)
{
    // Built once on first use; the string_view keys point at literals, so they stay valid.
    static const std::unordered_map<std::string_view, Kw> words = {
        {"rtf", Kw::Rtf},
        {"ansi", Kw::Ansi},
        {"mac", Kw::Mac},
        {"pc", Kw::Pc},
        {"pca", Kw::Pca},
        {"ansicpg", Kw::Ansicpg},
        {"deff", Kw::Deff},
        {"uc", Kw::Uc},
        {"u", Kw::U},
        {"upr", Kw::Upr},
        {"ud", Kw::Ud},
        {"bin", Kw::Bin},
        {"fonttbl", Kw::Fonttbl},
        {"colortbl", Kw::Colortbl},
        {"listtable", Kw::Listtable},
        {"listoverridetable", Kw::Listoverridetable},
        {"pn", Kw::Pn},
        {"pntxtb", Kw::Pntxtb},
        {"field", Kw::Field},
        {"fldrslt", Kw::Fldrslt},
        // Text that is not part of the letter's body, or that repeats what is read elsewhere
        // (the numbers of list items, a picture's stand-in).
        {"stylesheet", Kw::SkipDest},
        {"info", Kw::SkipDest},
        {"pict", Kw::SkipDest},
        {"object", Kw::SkipDest},
        {"shp", Kw::SkipDest},
        {"shprslt", Kw::SkipDest},
        {"nonshppict", Kw::SkipDest},
        {"header", Kw::SkipDest},
        {"headerl", Kw::SkipDest},
        {"headerr", Kw::SkipDest},
        {"headerf", Kw::SkipDest},
        {"footer", Kw::SkipDest},
        {"footerl", Kw::SkipDest},
        {"footerr", Kw::SkipDest},
        {"footerf", Kw::SkipDest},
        {"footnote", Kw::SkipDest},
        {"ftnsep", Kw::SkipDest},
        {"ftnsepc", Kw::SkipDest},
        {"ftncn", Kw::SkipDest},
        {"aftnsep", Kw::SkipDest},
        {"aftnsepc", Kw::SkipDest},
        {"aftncn", Kw::SkipDest},
        {"annotation", Kw::SkipDest},
        {"atnid", Kw::SkipDest},
        {"atnauthor", Kw::SkipDest},
        {"fldinst", Kw::SkipDest},
        {"pntext", Kw::SkipDest},
        {"listtext", Kw::SkipDest},
        {"pntxta", Kw::SkipDest},
        {"xe", Kw::SkipDest},
        {"tc", Kw::SkipDest},
        {"txe", Kw::SkipDest},
        {"rxe", Kw::SkipDest},
        {"comment", Kw::SkipDest},
        {"doccomm", Kw::SkipDest},
        {"author", Kw::SkipDest},
        {"operator", Kw::SkipDest},
        {"title", Kw::SkipDest},
        {"subject", Kw::SkipDest},
        {"keywords", Kw::SkipDest},
        {"creatim", Kw::SkipDest},
        {"revtim", Kw::SkipDest},
        {"printim", Kw::SkipDest},
        {"buptim", Kw::SkipDest},
        {"private", Kw::SkipDest},
        {"template", Kw::SkipDest},
        {"do", Kw::SkipDest},
        {"f", Kw::F},
        {"fcharset", Kw::Fcharset},
        {"cpg", Kw::Cpg},
        {"red", Kw::Red},
        {"green", Kw::Green},
        {"blue", Kw::Blue},
        {"list", Kw::List},
        {"listlevel", Kw::Listlevel},
        {"levelnfc", Kw::Levelnfc},
        {"levelnfcn", Kw::Levelnfc},
        {"listid", Kw::Listid},
        {"listoverride", Kw::Listoverride},
        {"ls", Kw::Ls},
        {"ilvl", Kw::Ilvl},
        {"pnlvlblt", Kw::Pnlvlblt},
        {"pnlvlbody", Kw::Pnlvlbody},
        {"pnlvl", Kw::Pnlvl},
        {"pnlvlcont", Kw::Pnlvlcont},
        {"pndec", Kw::Pndec},
        {"pnucltr", Kw::Pnucltr},
        {"pnlcltr", Kw::Pnlcltr},
        {"pnucrm", Kw::Pnucrm},
        {"pnlcrm", Kw::Pnlcrm},
        {"plain", Kw::Plain},
        {"fs", Kw::Fs},
        {"b", Kw::B},
        {"i", Kw::I},
        {"ul", Kw::Ul},
        {"uld", Kw::Uld},
        {"uldash", Kw::Uldash},
        {"uldashd", Kw::Uldashd},
        {"uldashdd", Kw::Uldashdd},
        {"ulwave", Kw::Ulwave},
        {"uldb", Kw::Ul},
        {"ulth", Kw::Ul},
        {"ulw", Kw::Ul},
        {"ulnone", Kw::Ulnone},
        {"strike", Kw::Strike},
        {"striked", Kw::Strike},
        {"super", Kw::Super},
        {"sub", Kw::Sub},
        {"nosupersub", Kw::Nosupersub},
        {"cf", Kw::Cf},
        {"cb", Kw::Cb},
        {"highlight", Kw::Cb},
        {"chcbpat", Kw::Cb},
        {"pard", Kw::Pard},
        {"ql", Kw::Ql},
        {"qc", Kw::Qc},
        {"qr", Kw::Qr},
        {"qj", Kw::Qj},
        {"qd", Kw::Qj},
        {"fi", Kw::Fi},
        {"li", Kw::Li},
        {"lin", Kw::Li},
        {"ri", Kw::Ri},
        {"rin", Kw::Ri},
        {"sb", Kw::Sb},
        {"sa", Kw::Sa},
        {"sl", Kw::Sl},
        {"slmult", Kw::Slmult},
        {"tx", Kw::Tx},
        {"tqr", Kw::Tqr},
        {"tqc", Kw::Tqc},
        {"tqdec", Kw::Tqdec},
        {"tb", Kw::Tb},
        {"par", Kw::Par},
        {"sect", Kw::Par},
        {"row", Kw::Par},
        {"nestrow", Kw::Par},
        {"line", Kw::Line},
        {"tab", Kw::Tab},
        {"page", Kw::Page},
        {"cell", Kw::Cell},
        {"nestcell", Kw::Cell},
        {"emdash", Kw::Emdash},
        {"endash", Kw::Endash},
        {"bullet", Kw::Bullet},
        {"lquote", Kw::Lquote},
        {"rquote", Kw::Rquote},
        {"ldblquote", Kw::Ldblquote},
        {"rdblquote", Kw::Rdblquote},
        {"emspace", Kw::Emspace},
        {"enspace", Kw::Enspace},
        {"qmspace", Kw::Qmspace},
        {"zwj", Kw::Zwj},
        {"zwnj", Kw::Zwnj},
        {"ltrmark", Kw::Ltrmark},
        {"rtlmark", Kw::Rtlmark},
    };
    const auto found = words.find(word);
    return found == words.end() ? Kw::Unknown : found->second;
}

// What the current group's bytes and words feed: Text goes into the document, the table kinds fill
// the reader's tables, Pn and PnText describe the older numbering form, and Skip drops everything.
enum class Dest : quint8
{
    Text,
    Skip,
    FontTable,
    ColourTable,
    ListTable,
    ListOverrides,
    Pn,
    PnText,
};

// Character format as the reader tracks it; followProps compares it whole to decide when a new
// text run starts.
struct CharProps
{
    int font = -1; // -1: the document's default font
    // 24 half points, that is 12 points: the size in force before any \fs and after \plain.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    // Qt enum values stored as small integers and cast back in charFormat.
    quint8 underline = QTextCharFormat::NoUnderline;
    quint8 valign = QTextCharFormat::AlignNormal;
    // Colour-table indexes; charFormat applies only index 1 and above, so 0 leaves the default
    // colour.
    int fg = 0;
    int bg = 0;
    bool operator==(const CharProps&) const = default;
};

struct TabStop
{
    int twips = 0;
    quint8 type = QTextOption::LeftTab;
};

enum class ListKind : quint8
{
    None,
    Pn, // {\*\pn ...} in the paragraph
    Ls, // \lsN with the list tables
};

// Paragraph layout as read, in twips; finishBlock converts it to pixels. The fixed tab array keeps
// the whole struct a plain value that each group copies.
struct ParaProps
{
    quint8 align = 0; // left, centre, right, justify
    int fi = 0;
    int li = 0;
    int ri = 0;
    int sb = 0;
    int sa = 0;
    int sl = 0;
    bool slMult = false;
    quint8 tabCount = 0;
    // Set by \tqr, \tqc, \tqdec or \tb and used by the next \tx, which then resets it to a left
    // tab.
    quint8 nextTabType = QTextOption::LeftTab;
    std::array<TabStop, MaxTabs> tabs{};
    ListKind list = ListKind::None;
    // For ListKind::Pn, the list style taken from the closing \pn group.
    qint8 pnStyle = 0;
    quint8 level = 0;
    // For ListKind::Ls, the \ls number; it is resolved through the override and list tables only
    // when the paragraph ends.
    int ls = 0;
};

// One group's inherited state; openGroup copies the top entry, so a closing brace restores the
// outer formats and destination.
struct State
{
    CharProps chr;
    ParaProps para;
    Dest dest = Dest::Text;
    Dest uprDest = Dest::Text;
    bool upr = false;
    // True only on the group that held \pn, so that only its closing brace applies the collected
    // numbering to the enclosing paragraph.
    bool pnOwner = false;
    quint8 uc = 1;
};

struct Font
{
    QString name;
    int codePage = 0; // 0: the document's
};

// One \list of the list table: its \listid and the styles of up to MaxLevels levels, in the order
// of their \listlevel words.
struct ListDef
{
    int id = 0;
    int levels = 0;
    std::array<qint8, MaxLevels> styles{};
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The Windows code page of an RTF character set; 0 for the document's own.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    // Any other character set is read in the document's code page.
    default:
        return 0;
    }
}

// Bytes in a Windows code page as text. Code pages other than Windows-1252 go through the
// platform's converters; one that is missing reads as Windows-1252.
QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    // UTF-8 and macintosh have names of their own; the other listed pages are named "cp" plus the
    // number, so 1251 becomes cp1251.
    const char* name = nullptr;
    switch (codePage) {
    case 65001:
        name = "UTF-8";
        break;
    case 10000:
        name = "macintosh";
        break;
    case 437:
    case 850:
    case 852:
    case 866:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        break;
    // Pages not listed, 1252 among them, go straight to the built-in decoder.
    default:
        return Windows1252::decode(bytes);
    }
    const QByteArray cpName = name ? QByteArray(name) : "cp" + QByteArray::number(codePage);
    QStringDecoder decoder(cpName.constData(), QStringConverter::Flag::Stateless);
    // The platform may have no converter for the name; the text is then read as Windows-1252
    // rather than dropped.
    if (!decoder.isValid())
        return Windows1252::decode(bytes);
    return decoder.decode(bytes);
}

// Characters a document may hold: no control characters but the tab, no lone surrogates, and
// none of the code points QTextDocument gives a meaning of its own (block and frame marks,
// object stand-ins). Plain text keeps its line ends.
void sanitize(QString& text, bool plain = false)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // In plain mode a CR stays CR, and LF or the paragraph separator become LF, so
        // setPlainText still splits the lines.
        if (plain && (u == '\n' || u == '\r' || u == QChar::ParagraphSeparator)) {
            out.append(u == '\r' ? u'\r' : u'\n');
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
        } else if (c.isSurrogate() || (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFC || u == 0xFFFE ||
                   u == 0xFFFF || u == QChar::ParagraphSeparator) {
            out.append(QChar::ReplacementCharacter);
        } else if (u >= 0x20 || u == '\t') {
            out.append(c);
        }
    }
    text = out;
}

class Reader
{
public:
    // The stack starts with the root state, which the document's own '{' then copies. The
    // reservation is capped at 1024 so a huge maxDepth does not allocate up front.
    Reader(QTextDocument* doc, const Rtf::Limits& limits)
        : m_doc(doc), m_cursor(doc), m_limits(limits)
    {
        m_stack.reserve(std::min(limits.maxDepth, 1024) + 1);
        m_stack.emplace_back();
    }

    // Reads from the '{' at START.
    void run(QByteArrayView in, qsizetype start);

    bool tooDeep() const { return m_tooDeep; }
    bool cutShort() const { return m_cutShort; }

private:
    State& state() { return m_stack.back(); }

    qsizetype control(QByteArrayView in, qsizetype pos);
    void openGroup();
    void closeGroup();
    void word(Kw kw, bool hasParam, int param);
    void symbol(char c);
    void textWord(Kw kw, bool hasParam, int param);
    void documentWord(Kw kw, bool hasParam, int param);
    void fontTableWord(Kw kw, int param);
    void listWord(Kw kw, int param);
    void pnWord(Kw kw, bool hasParam, int param);
    void byte(uchar b);
    void unicode(int param);
    void character(char32_t c);

    // The running text and its bytes still to decode.
    bool countOut(qsizetype n);
    void followProps();
    void decodeBytes();
    void flushRun();
    void endParagraph();
    void finishBlock();
    void finishDocument();

    void commitFont();
    void commitColour();
    int codePageOf(int font);
    int codePageLookup(int font) const;
    QTextCharFormat charFormat(const CharProps& p) const;
    QTextListFormat::Style listStyle(const ParaProps& p) const;

    QTextDocument* m_doc;
    QTextCursor m_cursor;
    Rtf::Limits m_limits;
    std::vector<State> m_stack;
    // Number of groups opened beyond maxDepth. While it is positive, everything but braces and
    // \bin is ignored, and closing braces count it down before any real group is popped.
    int m_overflow = 0;
    bool m_tooDeep = false;
    bool m_cutShort = false;
    // Set once finishDocument has run; later bytes, words and characters are ignored.
    bool m_done = false;
    // Set by \* and cleared by the next token, so only the word right after it can mark an unknown
    // destination.
    bool m_star = false;
    int m_skipChars = 0;

    // Set by \ansi, \mac, \pc, \pca or \ansicpg; once \ansicpg has been seen, the others no longer
    // change it, whatever their order.
    int m_docCodePage = 1252;
    bool m_codePageGiven = false;
    // Bumped by each document word and each stored font, so codePageOf knows when its cached
    // answer may be stale.
    int m_version = 0; // of the font table, default font and code page
    // -2 matches no font, so the first lookup always misses the cache.
    int m_codePageFont = -2;
    int m_codePageVersion = -1;
    int m_codePage = 1252;
    // The font used for text with no \f, which CharProps records as -1.
    int m_deff = 0;
    QHash<int, Font> m_fonts;
    std::vector<QColor> m_colours;

    // The font-table entry being read, -1 between entries; its name gathers first as bytes, then
    // as decoded text.
    int m_fontEntry = -1;
    int m_fontCodePage = 0;
    QByteArray m_fontBytes;
    QString m_fontName;
    // -1 means the component was not given; an entry with none of the three becomes the automatic
    // colour.
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    std::vector<ListDef> m_lists;
    QHash<int, int> m_listById;   // \listid: index in m_lists
    QHash<int, int> m_listIdByLs; // \ls: \listid
    // The \listid of the \listoverride being read, paired with each \ls that follows it.
    int m_overrideListId = 0;
    bool m_inOverride = false;
    // Index of the \listlevel being read in the last list; -1 outside a level or once MaxLevels is
    // reached.
    int m_currentLevel = -1;

    // Collected from the latest {\*\pn} group and turned into the paragraph's list settings when
    // that group closes.
    struct Pn
    {
        bool bullet = false;
        bool hasLevel = false;
        quint8 level = 0;
        qint8 numbering = QTextListFormat::ListDecimal;
        bool none = false;
        // Up to 8 bytes of \pntxtb text, searched for the bullet character when the group closes.
        QByteArray text;
    } m_pn;

    // The format of m_text and m_bytes; text in any other format flushes them first.
    CharProps m_runProps;
    QString m_text;
    // Bytes not yet decoded, all in m_bytesCodePage.
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    // Characters and paragraph ends so far, counted against maxCharacters.
    qsizetype m_out = 0;
    bool m_blockHasText = false;
    // Set by \page and consumed by the next block that is finished.
    bool m_pageBreakNext = false;

    QTextList* m_list = nullptr;
    // Indent and style of m_list, packed as in finishBlock; the next item joins that list only
    // when its key is equal.
    int m_listKey = 0;
};

void Reader::run(QByteArrayView in, qsizetype pos)
{
    const qsizetype n = in.size();
    while (pos < n && !m_done) {
        const char c = in[pos];
        switch (c) {
        case '{':
            ++pos;
            openGroup();
            break;
        case '}':
            ++pos;
            closeGroup();
            break;
        case '\\':
            pos = control(in, pos + 1);
            break;
        // Raw line ends in RTF are not text and are skipped; an escaped one goes through symbol
        // and ends a paragraph.
        case '\r':
        case '\n':
            ++pos;
            break;
        default:
            ++pos;
            // Text inside groups beyond the depth limit is dropped.
            if (m_overflow > 0)
                break;
            m_star = false;
            if (m_skipChars > 0)
                --m_skipChars;
            else
                byte(uchar(c));
            break;
        }
    }
    // Input that ends before the document's closing brace still has its last run and paragraph
    // written.
    if (!m_done)
        finishDocument();
}

// Reads the token after a backslash and returns the position just past it; even a trailing
// backslash moves the caller forward.
qsizetype Reader::control(QByteArrayView in, qsizetype pos)
{
    const qsizetype n = in.size();
    if (pos >= n)
        return pos;
    const char c = in[pos];
    if (isLetter(c)) {
        const qsizetype start = pos;
        while (pos < n && isLetter(in[pos]))
            ++pos;
        const qsizetype length = pos - start;
        bool negative = false;
        bool hasParam = false;
        qint64 value = 0;
        // A minus counts only when a digit follows, so in "\li-x" the word has no parameter and
        // the minus is read as text.
        if (pos + 1 < n && in[pos] == '-' && isDigit(in[pos + 1])) {
            negative = true;
            ++pos;
        }
        while (pos < n && isDigit(in[pos])) {
            hasParam = true;
            // Digits beyond the cap keep the value there: \fs99999999999 gives 1000000000, which
            // the handlers then clamp.
            value = std::min(value * 10 + (in[pos] - '0'), ParamCap);
            ++pos;
        }
        // One space after a word is its delimiter, not text.
        if (pos < n && in[pos] == ' ')
            ++pos;
        const int param = int(negative ? -value : value);
        const Kw kw = length <= MaxWordLength
                          ? lookup(std::string_view(in.data() + start, size_t(length)))
                          : Kw::Unknown;
        // Checked before the overflow and fallback tests, so the binary bytes are jumped over even
        // when the word itself is ignored and braces inside them never change the depth.
        if (kw == Kw::Bin) {
            // Binary data may hold any byte, braces too.
            if (hasParam && param > 0)
                pos += std::min<qsizetype>(param, n - pos);
            if (m_skipChars > 0)
                --m_skipChars;
            m_star = false;
            return pos;
        }
        if (m_overflow > 0)
            return pos;
        if (m_skipChars > 0) {
            --m_skipChars;
            m_star = false;
            return pos;
        }
        word(kw, hasParam, param);
        return pos;
    }
    ++pos;
    // \'hh gives one byte in the current code page; a malformed escape consumes only the backslash
    // and quote, and what follows reads as ordinary input.
    if (c == '\'') {
        const int high = pos < n ? hexValue(in[pos]) : -1;
        const int low = pos + 1 < n ? hexValue(in[pos + 1]) : -1;
        if (high < 0 || low < 0)
            return pos;
        pos += 2;
        if (m_overflow > 0)
            return pos;
        m_star = false;
        if (m_skipChars > 0)
            --m_skipChars;
        else
            byte(uchar(high * 16 + low));
        return pos;
    }
    // Any other character after a backslash is a control symbol, and it too counts as one fallback
    // character.
    if (m_overflow > 0)
        return pos;
    if (m_skipChars > 0) {
        --m_skipChars;
        m_star = false;
        return pos;
    }
    symbol(c);
    return pos;
}

void Reader::openGroup()
{
    m_skipChars = 0;
    m_star = false;
    // The size includes the root state, so maxDepth 200 allows 200 open groups, the document's own
    // included.
    if (m_overflow > 0 || int(m_stack.size()) > m_limits.maxDepth) {
        ++m_overflow;
        m_tooDeep = true;
        return;
    }
    State child = m_stack.back();
    // pnOwner belongs to one group only: a child of the \pn group must not apply the numbering
    // again when it closes.
    child.pnOwner = false;
    m_stack.push_back(child);
}

void Reader::closeGroup()
{
    m_skipChars = 0;
    m_star = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    // Size 2 means root plus the document's group, so this brace ends the document; the root state
    // is never popped.
    if (m_stack.size() <= 2) {
        // The document's own group ends the document; what follows it is not read.
        finishDocument();
        return;
    }
    const State closing = m_stack.back();
    // A last font entry with no closing ';' is still stored.
    if (closing.dest == Dest::FontTable && m_fontEntry >= 0)
        commitFont();
    m_stack.pop_back();
    // The numbering applies to the enclosing group's paragraph, the state just popped back to.
    if (closing.pnOwner) {
        ParaProps& para = state().para;
        // m_pn.none, set by \pnlvlcont, takes the paragraph out of any list.
        if (m_pn.none) {
            para.list = ListKind::None;
        } else {
            para.list = ListKind::Pn;
            // Numbered levels keep their numbering style; for a bullet the \pntxtb text picks
            // circle or square, and a disc otherwise.
            if (!m_pn.bullet)
                para.pnStyle = m_pn.numbering;
            else if (m_pn.text.contains('o'))
                para.pnStyle = QTextListFormat::ListCircle;
            else if (m_pn.text.contains('\xA7'))
                para.pnStyle = QTextListFormat::ListSquare;
            else
                para.pnStyle = QTextListFormat::ListDisc;
            if (m_pn.hasLevel)
                para.level = m_pn.level;
        }
    }
}

void Reader::word(Kw kw, bool hasParam, int param)
{
    State& s = state();
    const bool star = std::exchange(m_star, false);
    if (s.dest == Dest::Skip) {
        if (kw == Kw::Ud && s.upr)
            s.dest = s.uprDest;
        return;
    }
    switch (kw) {
    case Kw::Fonttbl:
        s.dest = Dest::FontTable;
        m_fontEntry = -1;
        return;
    case Kw::Colortbl:
        s.dest = Dest::ColourTable;
        m_red = m_green = m_blue = -1;
        return;
    case Kw::Listtable:
        s.dest = Dest::ListTable;
        return;
    case Kw::Listoverridetable:
        s.dest = Dest::ListOverrides;
        return;
    case Kw::Pn:
        s.dest = Dest::Pn;
        s.pnOwner = true;
        // Each \pn group starts from defaults: decimal numbering unless a style word follows.
        m_pn = Pn();
        return;
    case Kw::Pntxtb:
        // A \pntxtb outside a \pn group is skipped.
        s.dest = s.dest == Dest::Pn ? Dest::PnText : Dest::Skip;
        return;
    case Kw::Upr:
        s.uprDest = s.dest;
        s.upr = true;
        s.dest = Dest::Skip;
        return;
    case Kw::Ud:
    // Field groups are read through: \fldinst is a skipped destination, while the result text in
    // \fldrslt reads as ordinary text.
    case Kw::Field:
    case Kw::Fldrslt:
        return;
    case Kw::SkipDest:
        s.dest = Dest::Skip;
        return;
    default:
        break;
    }
    // A star before a known destination makes no difference, since those returned above; before
    // any other word it skips the whole group.
    if (star) {
        // A destination this reader does not know.
        s.dest = Dest::Skip;
        return;
    }
    switch (kw) {
    case Kw::Uc:
        if (hasParam)
            s.uc = quint8(std::clamp(param, 0, 255));
        return;
    case Kw::U:
        if (hasParam)
            unicode(param);
        return;
    default:
        break;
    }
    switch (s.dest) {
    case Dest::Text:
        textWord(kw, hasParam, param);
        break;
    case Dest::FontTable:
        fontTableWord(kw, param);
        break;
    case Dest::ColourTable:
        if (kw == Kw::Red)
            m_red = std::clamp(param, 0, 255);
        else if (kw == Kw::Green)
            m_green = std::clamp(param, 0, 255);
        else if (kw == Kw::Blue)
            m_blue = std::clamp(param, 0, 255);
        break;
    case Dest::ListTable:
    case Dest::ListOverrides:
        listWord(kw, param);
        break;
    case Dest::Pn:
        pnWord(kw, hasParam, param);
        break;
    case Dest::PnText:
    case Dest::Skip:
        break;
    }
}

// Each \fN starts an entry, storing the previous one if its ';' never came; \fcharset and \cpg
// both set the entry's code page, and whichever comes last wins.
void Reader::fontTableWord(Kw kw, int param)
{
    switch (kw) {
    case Kw::F:
        if (m_fontEntry >= 0)
            commitFont();
        m_fontEntry = std::max(param, 0);
        m_fontCodePage = 0;
        break;
    case Kw::Fcharset:
        m_fontCodePage = codePageOfCharset(param);
        break;
    case Kw::Cpg:
        m_fontCodePage = param;
        break;
    default:
        break;
    }
}

// List-table words describe the last \list begun; override-table words only link each \ls to a
// \listid.
void Reader::listWord(Kw kw, int param)
{
    if (state().dest == Dest::ListTable) {
        switch (kw) {
        case Kw::List:
            if (int(m_lists.size()) < MaxLists)
                m_lists.emplace_back();
            m_currentLevel = -1;
            break;
        case Kw::Listlevel:
            if (!m_lists.empty() && m_lists.back().levels < MaxLevels) {
                ListDef& list = m_lists.back();
                // A level's index follows its order of appearance, so the third \listlevel is
                // level 2, decimal until \levelnfc says otherwise.
                m_currentLevel = list.levels++;
                list.styles[m_currentLevel] = QTextListFormat::ListDecimal;
            } else {
                m_currentLevel = -1;
            }
            break;
        case Kw::Levelnfc:
            if (!m_lists.empty() && m_currentLevel >= 0) {
                qint8 style = QTextListFormat::ListDecimal;
                // Formats not listed read as decimal; 255 gives no list style, so finishBlock
                // treats the paragraph as no list item.
                switch (param) {
                case 1:
                    style = QTextListFormat::ListUpperRoman;
                    break;
                case 2:
                    style = QTextListFormat::ListLowerRoman;
                    break;
                case 3:
                    style = QTextListFormat::ListUpperAlpha;
                    break;
                case 4:
                    style = QTextListFormat::ListLowerAlpha;
                    break;
                case 23:
                    style = QTextListFormat::ListDisc;
                    break;
                case 255:
                    style = QTextListFormat::ListStyleUndefined;
                    break;
                default:
                    break;
                }
                m_lists.back().styles[m_currentLevel] = style;
            }
            break;
        case Kw::Listid:
            if (!m_lists.empty()) {
                m_lists.back().id = param;
                // A repeated \listid points to the later list.
                m_listById.insert(param, int(m_lists.size()) - 1);
            }
            break;
        default:
            break;
        }
        return;
    }
    switch (kw) {
    case Kw::Listoverride:
        m_inOverride = true;
        m_overrideListId = 0;
        break;
    case Kw::Listid:
        m_overrideListId = param;
        break;
    case Kw::Ls:
        // A known \ls may be redefined even when the table is full; new ones beyond MaxLists are
        // dropped.
        if (m_inOverride && (m_listIdByLs.contains(param) || m_listIdByLs.size() < MaxLists))
            m_listIdByLs.insert(param, m_overrideListId);
        break;
    default:
        break;
    }
}

void Reader::pnWord(Kw kw, bool hasParam, int param)
{
    switch (kw) {
    case Kw::Pnlvlblt:
        m_pn.bullet = true;
        break;
    case Kw::Pnlvlbody:
        m_pn.bullet = false;
        break;
    case Kw::Pnlvl:
        if (hasParam) {
            m_pn.hasLevel = true;
            // \pnlvl counts from 1, while levels are stored from 0 and clamped, so \pnlvl12
            // becomes level 8.
            m_pn.level = quint8(std::clamp(param, 1, MaxLevels) - 1);
        }
        break;
    case Kw::Pnlvlcont:
        m_pn.none = true;
        break;
    case Kw::Pndec:
        m_pn.numbering = QTextListFormat::ListDecimal;
        break;
    case Kw::Pnucltr:
        m_pn.numbering = QTextListFormat::ListUpperAlpha;
        break;
    case Kw::Pnlcltr:
        m_pn.numbering = QTextListFormat::ListLowerAlpha;
        break;
    case Kw::Pnucrm:
        m_pn.numbering = QTextListFormat::ListUpperRoman;
        break;
    case Kw::Pnlcrm:
        m_pn.numbering = QTextListFormat::ListLowerRoman;
        break;
    default:
        break;
    }
}

void Reader::documentWord(Kw kw, bool hasParam, int param)
{
    // Every document word bumps the version, so cached code pages are looked up again.
    ++m_version;
    switch (kw) {
    case Kw::Ansi:
        // \ansi, \mac, \pc and \pca apply only while no \ansicpg has been seen.
        if (!m_codePageGiven)
            m_docCodePage = 1252;
        break;
    case Kw::Mac:
        if (!m_codePageGiven)
            m_docCodePage = 10000;
        break;
    case Kw::Pc:
        if (!m_codePageGiven)
            m_docCodePage = 437;
        break;
    case Kw::Pca:
        if (!m_codePageGiven)
            m_docCodePage = 850;
        break;
    case Kw::Ansicpg:
        if (hasParam) {
            m_docCodePage = param;
            m_codePageGiven = true;
        }
        break;
    case Kw::Deff:
        m_deff = param;
        break;
    default:
        break;
    }
}

void Reader::textWord(Kw kw, bool hasParam, int param)
{
    State& s = state();
    CharProps& chr = s.chr;
    ParaProps& para = s.para;
    // A toggle with no parameter or a nonzero one switches on; \b0 switches off.
    const bool on = !hasParam || param != 0;
    // Clamps a twips parameter to [low, MaxTwips]; spacing uses 0 as its low bound, while indents
    // and line spacing allow negatives.
    const auto twips = [param](int low) { return std::clamp(param, low, MaxTwips); };
    switch (kw) {
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
    case Kw::Ansicpg:
    case Kw::Deff:
        documentWord(kw, hasParam, param);
        break;
    case Kw::Plain:
        chr = CharProps();
        break;
    case Kw::F:
        chr.font = std::max(param, 0);
        break;
    case Kw::Fs:
        // \fs with no value or a value of zero or below returns to 12 points; \fs1 becomes 2 half
        // points, that is 1 point.
        chr.halfPoints =
            hasParam && param > 0 ? std::clamp(param, MinHalfPoints, MaxHalfPoints) : 24;
        break;
    case Kw::B:
        chr.bold = on;
        break;
    case Kw::I:
        chr.italic = on;
        break;
    case Kw::Strike:
        chr.strike = on;
        break;
    case Kw::Ul:
        chr.underline = on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline;
        break;
    case Kw::Uld:
        chr.underline = on ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline;
        break;
    case Kw::Uldash:
        chr.underline = on ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline;
        break;
    case Kw::Uldashd:
        chr.underline = on ? QTextCharFormat::DashDotLine : QTextCharFormat::NoUnderline;
        break;
    case Kw::Uldashdd:
        chr.underline = on ? QTextCharFormat::DashDotDotLine : QTextCharFormat::NoUnderline;
        break;
    case Kw::Ulwave:
        chr.underline = on ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline;
        break;
    case Kw::Ulnone:
        chr.underline = QTextCharFormat::NoUnderline;
        break;
    case Kw::Super:
        chr.valign = on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal;
        break;
    case Kw::Sub:
        chr.valign = on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
        break;
    case Kw::Nosupersub:
        chr.valign = QTextCharFormat::AlignNormal;
        break;
    case Kw::Cf:
        chr.fg = std::max(param, 0);
        break;
    case Kw::Cb:
        chr.bg = std::max(param, 0);
        break;

    case Kw::Pard:
        // \pard resets layout and list membership but keeps character formatting.
        para = ParaProps();
        break;
    case Kw::Ql:
        para.align = 0;
        break;
    case Kw::Qc:
        para.align = 1;
        break;
    case Kw::Qr:
        para.align = 2;
        break;
    case Kw::Qj:
        para.align = 3;
        break;
    case Kw::Fi:
        para.fi = twips(-MaxTwips);
        break;
    case Kw::Li:
        para.li = twips(-MaxTwips);
        break;
    case Kw::Ri:
        para.ri = twips(-MaxTwips);
        break;
    case Kw::Sb:
        para.sb = twips(0);
        break;
    case Kw::Sa:
        para.sa = twips(0);
        break;
    case Kw::Sl:
        para.sl = twips(-MaxTwips);
        break;
    case Kw::Slmult:
        para.slMult = on;
        break;
    case Kw::Tqr:
        para.nextTabType = QTextOption::RightTab;
        break;
    case Kw::Tqc:
        para.nextTabType = QTextOption::CenterTab;
        break;
    case Kw::Tqdec:
        para.nextTabType = QTextOption::DelimiterTab;
        break;
    case Kw::Tb:
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::Tx:
        if (para.tabCount < MaxTabs)
            para.tabs[para.tabCount++] = TabStop{twips(0), para.nextTabType};
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Kw::Ls:
        // \ls leaves the level as it was; both are resolved only when the paragraph ends.
        para.list = ListKind::Ls;
        para.ls = param;
        break;
    case Kw::Ilvl:
        para.level = quint8(std::clamp(param, 0, MaxLevels - 1));
        break;

    case Kw::Par:
        endParagraph();
        break;
    case Kw::Page:
        // A page break ends a paragraph that has content and then marks the next block; in an
        // empty paragraph it marks the current one, which is the next to be finished.
        if (m_blockHasText || !m_text.isEmpty() || !m_bytes.isEmpty())
            endParagraph();
        m_pageBreakNext = true;
        break;
    case Kw::Line:
        character(QChar::LineSeparator);
        break;
    case Kw::Tab:
    // Table cells become tabs and rows become paragraphs, so a table reads as tabbed lines.
    case Kw::Cell:
        character('\t');
        break;
    case Kw::Emdash:
        character(0x2014);
        break;
    case Kw::Endash:
        character(0x2013);
        break;
    case Kw::Bullet:
        character(0x2022);
        break;
    case Kw::Lquote:
        character(0x2018);
        break;
    case Kw::Rquote:
        character(0x2019);
        break;
    case Kw::Ldblquote:
        character(0x201C);
        break;
    case Kw::Rdblquote:
        character(0x201D);
        break;
    case Kw::Emspace:
        character(0x2003);
        break;
    case Kw::Enspace:
        character(0x2002);
        break;
    case Kw::Qmspace:
        character(0x2005);
        break;
    case Kw::Zwj:
        character(0x200D);
        break;
    case Kw::Zwnj:
        character(0x200C);
        break;
    case Kw::Ltrmark:
        character(0x200E);
        break;
    case Kw::Rtlmark:
        character(0x200F);
        break;
    default:
        break;
    }
}

void Reader::symbol(char c)
{
    // Escaped braces and backslash are literal bytes in any destination; other symbols act only in
    // text.
    switch (c) {
    case '*':
        m_star = true;
        return;
    case '\\':
    case '{':
    case '}':
        m_star = false;
        byte(uchar(c));
        return;
    default:
        break;
    }
    m_star = false;
    if (state().dest != Dest::Text)
        return;
    switch (c) {
    case '~':
        character(0xA0);
        break;
    case '-':
        character(0xAD);
        break;
    case '_':
        character(0x2011);
        break;
    case '\t':
        character('\t');
        break;
    case '\r':
    case '\n':
        endParagraph();
        break;
    default:
        break;
    }
}

// Text bytes gather in m_bytes for decoding, font-table bytes form the name until ';', a ';' in
// the colour table closes an entry, and \pntxtb bytes are kept for bullet detection.
void Reader::byte(uchar b)
{
    if (m_done)
        return;
    State& s = state();
    switch (s.dest) {
    case Dest::Text:
        if (b == '\t') {
            character('\t');
            return;
        }
        // Other control bytes are dropped before they are counted.
        if (b < 0x20)
            return;
        followProps();
        // Each byte counts as one character, even where several bytes decode to one, so the count
        // never falls below the characters produced.
        if (!countOut(1))
            return;
        {
            const int codePage = codePageOf(s.chr.font);
            // A code-page change mid-run decodes the earlier bytes first, so each batch is decoded
            // in its own code page.
            if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
                decodeBytes();
            m_bytesCodePage = codePage;
        }
        m_bytes.append(char(b));
        return;
    case Dest::FontTable:
        if (m_fontEntry < 0)
            return;
        if (b == ';')
            commitFont();
        else if (b >= 0x20 && m_fontBytes.size() + m_fontName.size() < MaxNameLength)
            m_fontBytes.append(char(b));
        return;
    case Dest::ColourTable:
        if (b == ';')
            commitColour();
        return;
    case Dest::PnText:
        if (m_pn.text.size() < 8)
            m_pn.text.append(char(b));
        return;
    default:
        return;
    }
}

void Reader::unicode(int param)
{
    State& s = state();
    // The next uc characters are the fallback for readers without Unicode support and are skipped.
    m_skipChars = s.uc;
    qint64 code = param;
    if (code < 0)
        code += 0x10000;
    const char32_t c = code >= 0 && code <= 0x10FFFF ? char32_t(code) : char32_t(0xFFFD);
    if (s.dest == Dest::Text) {
        character(c);
    } else if (s.dest == Dest::FontTable && m_fontEntry >= 0 &&
               m_fontBytes.size() + m_fontName.size() < MaxNameLength) {
        // In the font table, the bytes gathered so far are decoded first so the name keeps its
        // order.
        m_fontName += decodeCodePage(m_fontBytes, m_fontCodePage ? m_fontCodePage : m_docCodePage);
        m_fontBytes.clear();
        m_fontName += QString::fromUcs4(&c, 1);
    }
}

void Reader::character(char32_t c)
{
    if (m_done || state().dest != Dest::Text)
        return;
    followProps();
    const int units = c > 0xFFFF ? 2 : 1;
    if (!countOut(units))
        return;
    // Pending bytes are decoded first so they stay before this character.
    decodeBytes();
    if (units == 2) {
        m_text.append(QChar::highSurrogate(c));
        m_text.append(QChar::lowSurrogate(c));
    } else {
        m_text.append(QChar(char16_t(c)));
    }
}

// When N more would pass maxCharacters, the document is finished with what it has and reading
// stops; the caller then drops its character.
bool Reader::countOut(qsizetype n)
{
    if (m_out + n > m_limits.maxCharacters) {
        m_cutShort = true;
        finishDocument();
        return false;
    }
    m_out += n;
    return true;
}

// The running text takes the format in force when it was given.
void Reader::followProps()
{
    const CharProps& chr = state().chr;
    if (chr == m_runProps)
        return;
    flushRun();
    m_runProps = chr;
}

void Reader::decodeBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_text += decodeCodePage(m_bytes, m_bytesCodePage);
    m_bytes.clear();
}

// Inserts the run in its format; a run that sanitizes to nothing does not mark the block as having
// text.
void Reader::flushRun()
{
    decodeBytes();
    if (m_text.isEmpty())
        return;
    sanitize(m_text);
    if (!m_text.isEmpty()) {
        m_cursor.insertText(m_text, charFormat(m_runProps));
        m_blockHasText = true;
    }
    m_text.clear();
}

void Reader::endParagraph()
{
    // A paragraph end counts as one character toward the limit.
    if (m_done || !countOut(1))
        return;
    flushRun();
    // The block is formatted before the next is inserted, so it takes the paragraph properties in
    // force at \par; the new block starts plain and is formatted at its own end.
    finishBlock();
    m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_blockHasText = false;
}

void Reader::finishBlock()
{
    const State& s = state();
    const ParaProps& para = s.para;
    const QTextListFormat::Style style = listStyle(para);
    // List items sit one indent step per level: level 0 has indent 1.
    const int listIndent = style != QTextListFormat::ListStyleUndefined ? para.level + 1 : 0;

    QTextBlockFormat block;
    switch (para.align) {
    case 1:
        block.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        block.setAlignment(Qt::AlignRight);
        break;
    case 3:
        block.setAlignment(Qt::AlignJustify);
        break;
    default:
        break;
    }
    // RTF's left indent includes the list's indent, so the list's share is taken off: \li720 at
    // level 0 with an indentWidth of 40 gives 720/15 - 40 = 8 pixels.
    const qreal left = para.li / TwipsPerPixel - listIndent * m_doc->indentWidth();
    if (left != 0)
        block.setLeftMargin(left);
    if (para.fi != 0)
        block.setTextIndent(para.fi / TwipsPerPixel);
    if (para.ri != 0)
        block.setRightMargin(para.ri / TwipsPerPixel);
    if (para.sb != 0)
        block.setTopMargin(para.sb / TwipsPerPixel);
    if (para.sa != 0)
        block.setBottomMargin(para.sa / TwipsPerPixel);
    if (para.sl != 0) {
        // With \slmult1, \slN is a multiple of 240 twips, so \sl360 gives 150% proportional
        // height; without it, a positive N is a minimum and a negative N an exact height of -N. A
        // negative multiple is ignored.
        if (para.slMult && para.sl > 0)
            block.setLineHeight(para.sl * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        else if (!para.slMult && para.sl > 0)
            block.setLineHeight(para.sl / TwipsPerPixel, QTextBlockFormat::MinimumHeight);
        else if (!para.slMult)
            block.setLineHeight(-para.sl / TwipsPerPixel, QTextBlockFormat::FixedHeight);
    }
    if (para.tabCount > 0) {
        QList<QTextOption::Tab> tabs;
        for (int i = 0; i < para.tabCount; ++i) {
            // Tab positions go from twips to pixels: \tx1440 is 96 pixels.
            tabs.append(QTextOption::Tab(para.tabs[i].twips / TwipsPerPixel,
                                         QTextOption::TabType(para.tabs[i].type)));
        }
        block.setTabPositions(tabs);
    }
    if (m_pageBreakNext) {
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreakNext = false;
    }
    m_cursor.setBlockFormat(block);
    // The block's own character format is the character state in force at its end.
    m_cursor.setBlockCharFormat(charFormat(s.chr));

    if (style == QTextListFormat::ListStyleUndefined) {
        m_list = nullptr;
        return;
    }
    // Neighbouring items of the same kind make one list.
    const int key = listIndent << 8 | quint8(style);
    if (m_list && key == m_listKey) {
        m_list->add(m_cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    format.setIndent(listIndent);
    m_list = m_cursor.createList(format);
    m_listKey = key;
}

void Reader::finishDocument()
{
    // Runs once: the last run is inserted and the last block formatted, with no new block after
    // it.
    if (m_done)
        return;
    m_done = true;
    flushRun();
    finishBlock();
}

void Reader::commitFont()
{
    // Tabs are removed and the name trimmed and capped. A repeated \fN replaces the earlier entry,
    // a new one beyond MaxFonts is dropped, and the version bump makes cached code pages stale.
    m_fontName += decodeCodePage(m_fontBytes, m_fontCodePage ? m_fontCodePage : m_docCodePage);
    m_fontBytes.clear();
    sanitize(m_fontName);
    m_fontName.remove(u'\t');
    m_fontName = m_fontName.trimmed().left(MaxNameLength);
    if (m_fonts.contains(m_fontEntry) || m_fonts.size() < MaxFonts)
        m_fonts.insert(m_fontEntry, Font{m_fontName, m_fontCodePage});
    ++m_version;
    m_fontName.clear();
    m_fontEntry = -1;
}

void Reader::commitColour()
{
    // Each ';' adds the next index, the first entry being index 0, which charFormat never applies;
    // entries beyond MaxColours are dropped.
    if (int(m_colours.size()) < MaxColours) {
        // An entry with no component is an invalid QColor, which charFormat skips.
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colours.emplace_back(); // the automatic colour
        else
            m_colours.emplace_back(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0));
    }
    m_red = m_green = m_blue = -1;
}

int Reader::codePageOf(int font)
{
    // Asked for each byte of text: the last answer is kept until the font, the font table or
    // the document's code page changes.
    if (font == m_codePageFont && m_version == m_codePageVersion)
        return m_codePage;
    m_codePageFont = font;
    m_codePageVersion = m_version;
    m_codePage = codePageLookup(font);
    return m_codePage;
}

int Reader::codePageLookup(int font) const
{
    // Font -1 means the \deff font; a missing entry, or one without its own code page, gives the
    // document's code page.
    const auto found = m_fonts.constFind(font < 0 ? m_deff : font);
    if (found != m_fonts.constEnd() && found->codePage != 0)
        return found->codePage;
    return m_docCodePage;
}

QTextCharFormat Reader::charFormat(const CharProps& p) const
{
    QTextCharFormat format;
    // The font size is always set; the other properties only when they differ from the default,
    // and colours only when their index names a valid table entry.
    const auto font = m_fonts.constFind(p.font < 0 ? m_deff : p.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        format.setFontFamilies({font->name});
    format.setFontPointSize(p.halfPoints / 2.0);
    if (p.bold)
        format.setFontWeight(QFont::Bold);
    if (p.italic)
        format.setFontItalic(true);
    if (p.strike)
        format.setFontStrikeOut(true);
    if (p.underline != QTextCharFormat::NoUnderline)
        format.setUnderlineStyle(QTextCharFormat::UnderlineStyle(p.underline));
    if (p.valign != QTextCharFormat::AlignNormal)
        format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(p.valign));
    if (p.fg > 0 && p.fg < int(m_colours.size()) && m_colours[p.fg].isValid())
        format.setForeground(m_colours[p.fg]);
    if (p.bg > 0 && p.bg < int(m_colours.size()) && m_colours[p.bg].isValid())
        format.setBackground(m_colours[p.bg]);
    return format;
}

QTextListFormat::Style Reader::listStyle(const ParaProps& p) const
{
    switch (p.list) {
    case ListKind::Pn:
        return QTextListFormat::Style(p.pnStyle);
    // An \ls with no override or no list definition still makes a disc-bulleted item, and so does
    // a defined list with no levels; a level beyond those defined takes the last level's style.
    case ListKind::Ls: {
        const auto id = m_listIdByLs.constFind(p.ls);
        const auto index =
            id == m_listIdByLs.constEnd() ? m_listById.constEnd() : m_listById.constFind(*id);
        if (index == m_listById.constEnd())
            return QTextListFormat::ListDisc;
        const ListDef& list = m_lists[*index];
        if (list.levels == 0)
            return QTextListFormat::ListDisc;
        return QTextListFormat::Style(list.styles[std::min<int>(p.level, list.levels - 1)]);
    }
    case ListKind::None:
        break;
    }
    return QTextListFormat::ListStyleUndefined;
}

// Where the document's group starts, or -1.
qsizetype rtfStart(QByteArrayView data)
{
    qsizetype i = 0;
    // A UTF-8 byte-order mark is skipped first.
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' ||
                               data[i] == '\n' || data[i] == '\f'))
        ++i;
    // The check is case-sensitive and needs no digits after \rtf.
    return data.sliced(i).startsWith("{\\rtf") ? i : -1;
}

// Loading replaces the content in one step that cannot be undone.
class Replacing
{
public:
    // Turns undo off for the replacement; the destructor restores the earlier setting and marks
    // the document unmodified on every return path.
    explicit Replacing(QTextDocument* doc) : m_doc(doc), m_undo(doc->isUndoRedoEnabled())
    {
        m_doc->setUndoRedoEnabled(false);
    }
    ~Replacing()
    {
        m_doc->setUndoRedoEnabled(m_undo);
        m_doc->setModified(false);
    }
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;

private:
    QTextDocument* m_doc;
    bool m_undo;
};

} // namespace

namespace Rtf {

bool isRtf(QByteArrayView data)
{
    return rtfStart(data) >= 0;
}

bool read(QByteArrayView data, QTextDocument* doc, QString* problem, const Limits& limits)
{
    const qsizetype start = rtfStart(data);
    if (start < 0) {
        if (problem)
            *problem = QStringLiteral("The text is not in RTF format.");
        return false;
    }
    // Clearing starts only after the data is known to be RTF, so a refusal leaves DOC untouched.
    Replacing replacing(doc);
    doc->clear();
    Reader reader(doc, limits);
    {
        QTextCursor batch(doc);
        // All inserts of one reading form a single edit block.
        batch.beginEditBlock();
        reader.run(data, start);
        batch.endEditBlock();
    }
    // When both limits were hit, being cut short is the reason reported.
    if (reader.cutShort()) {
        if (problem)
            *problem = QStringLiteral("The text is too long; it was cut short.");
        return false;
    }
    if (reader.tooDeep()) {
        if (problem)
            *problem = QStringLiteral("The text is nested too deeply; the deepest parts were "
                                      "left out.");
        return false;
    }
    return true;
}

bool load(QByteArrayView data, QTextDocument* doc, QString* problem, const Limits& limits)
{
    if (isRtf(data))
        return read(data, doc, problem, limits);
    // No character takes more than four bytes: what lies beyond is cut anyway.
    QString text = plainText(data.first(std::min(data.size(), limits.maxCharacters * 4 + 4)));
    sanitize(text, true);
    // The cut comes after sanitizing, so dropped control characters do not count against the
    // limit.
    const bool cut = text.size() > limits.maxCharacters;
    if (cut)
        text.truncate(limits.maxCharacters);
    Replacing replacing(doc);
    doc->setPlainText(text);
    if (cut && problem)
        *problem = QStringLiteral("The text is too long; it was cut short.");
    return !cut;
}

QString plainText(QByteArrayView data)
{
    if (const auto encoding = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(data);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(data);
    // A decoding error anywhere sends the whole text to Windows-1252, not just the bad bytes.
    if (!utf8.hasError())
        return text;
    return Windows1252::decode(data);
}

} // namespace Rtf
