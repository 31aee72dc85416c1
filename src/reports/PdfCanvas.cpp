/*
 * Writes a PDF 1.4 file straight to a QIODevice while the report is drawn. Each page's text and
 * line operators are gathered in m_page, then deflated and written as a content stream plus a page
 * object at endPage. Fonts are recorded per bold/italic style on first use, together with the
 * glyphs they draw, their widths and their characters. finish then writes each font as a Type0
 * font with a subset TrueType file and a ToUnicode map, followed by the resources, page tree,
 * catalog, info and cross-reference table. The catalog, pages and resources ids are reserved in
 * the constructor so that pages can refer to them before they are written. beginObject records
 * each object's byte offset for the cross-reference table.
 */
#include "reports/PdfCanvas.h"

#include "data/Clock.h"
#include "reports/ReportText.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

// A number as PDF writes it: at most three decimals, no trailing zeros. Appended in place:
// a long report writes millions of them.
void appendNum(QByteArray& out, double v)
{
    // Rounds to thousandths first, so the whole part and the fraction come from one integer. For
    // example, 2.5 gives 2500 and is written "2.5". A value of -0.0004 rounds to 0 and is written
    // "0" with no sign.
    qint64 thousandths = std::llround(v * 1000);
    if (thousandths < 0) {
        out += '-';
        thousandths = -thousandths;
    }
    char digits[24];
    int n = 0;
    qint64 whole = thousandths / 1000;
    // The do-while writes "0" for a zero whole part; the digits come out lowest first and are
    // appended in reverse below.
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (n > 0)
        out += digits[--n];
    int fraction = int(thousandths % 1000);
    if (fraction == 0)
        return;
    out += '.';
    // Leading zeros of the fraction are kept and trailing ones dropped: 1.05 gives fraction 50,
    // which is written "05" and then stops once the remainder is zero.
    for (int div = 100; fraction > 0; div /= 10) {
        out += char('0' + fraction / div);
        fraction %= div;
    }
}

QByteArray num(double v)
{
    QByteArray text;
    appendNum(text, v);
    return text;
}

void appendHex4(QByteArray& out, quint32 v)
{
    // Writes four uppercase hex digits from the low 16 bits only; any higher bits are dropped.
    static const char digits[] = "0123456789ABCDEF";
    const char text[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15],
                          digits[v & 15]};
    out.append(text, 4);
}

QByteArray hex4(quint32 v)
{
    QByteArray text;
    appendHex4(text, v);
    return text;
}

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray textString(const QString& text)
{
    QByteArray bytes("<FEFF");
    // Each UTF-16 unit becomes four hex digits, so a surrogate pair becomes two units, as UTF-16BE
    // requires.
    for (QChar c : text)
        bytes += hex4(c.unicode());
    return bytes + '>';
}

// zlib data without Qt's length prefix: a FlateDecode stream.
QByteArray deflate(const QByteArray& data, int level)
{
    // qCompress puts a 4-byte big-endian uncompressed length before the zlib stream; dropping it
    // leaves the zlib header and data that FlateDecode reads.
    return qCompress(data, level).mid(4);
}

quint16 u16(const QByteArray& table, int at)
{
    // Reads big-endian at a byte offset with no bounds check; callers check the table sizes first.
    return qFromBigEndian<quint16>(table.constData() + at);
}

qint16 s16(const QByteArray& table, int at)
{
    return qFromBigEndian<qint16>(table.constData() + at);
}

// The font as a TrueType file holding only the outlines of the used glyphs (and the parts
// of composite glyphs). Glyph numbers stay as they are, so the pages' glyph strings hold.
QByteArray subsetFont(const QRawFont& raw, std::vector<bool> used)
{
    QByteArray head = raw.fontTable("head");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    // head must reach indexToLocFormat at byte 50 and maxp its glyph count at byte 4; otherwise
    // the empty result is what gets embedded.
    if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty())
        return {};
    const int glyphs = u16(maxp, 4);
    // A format of 1 means 32-bit loca entries; 16-bit entries store half the offset, hence the
    // doubling below.
    const bool longOffsets = s16(head, 50) == 1;
    // Entries past the end of loca give glyf's size, so a short loca ends those glyphs at the
    // table's end.
    const auto offset = [&](int g) -> quint32 {
        if (longOffsets)
            return (g + 1) * 4 <= loca.size() ? qFromBigEndian<quint32>(loca.constData() + g * 4)
                                              : quint32(glyf.size());
        return (g + 1) * 2 <= loca.size() ? quint32(u16(loca, g * 2)) * 2 : quint32(glyf.size());
    };
    // used is a copy: marking components here leaves the Font's own list unchanged. Resizing to
    // the glyph count also drops any number the font does not have.
    used.resize(glyphs, false);
    if (glyphs > 0)
        used[0] = true; // the missing-glyph box
    // Composite glyphs draw other glyphs: keep those too (they may be composite in turn).
    for (bool grew = true; grew;) {
        grew = false;
        for (int g = 0; g < glyphs; ++g) {
            if (!used[g])
                continue;
            const quint32 from = offset(g), to = std::min<quint32>(offset(g + 1), glyf.size());
            // A negative contour count in the 10-byte glyph header marks a composite glyph; empty
            // or shorter glyphs are skipped.
            if (to < from + 10 || s16(glyf, int(from)) >= 0)
                continue;
            quint32 at = from + 10;
            // flags starts with 0x20 (more components) so the loop is entered. Each record is
            // flags, a glyph number, and arguments of 4 bytes with 0x0001 or 2 without. A scale
            // follows: 2 bytes (0x0008), 4 (0x0040) or 8 (0x0080). For example, flags 0x0021
            // advance by 8.
            for (quint16 flags = 0x20; (flags & 0x20) && at + 4 <= to;) {
                flags = u16(glyf, int(at));
                const quint16 part = u16(glyf, int(at) + 2);
                if (part < glyphs && !used[part]) {
                    used[part] = true;
                    grew = true;
                }
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                at += (flags & 0x0008) ? 2 : (flags & 0x0040) ? 4 : (flags & 0x0080) ? 8 : 0;
            }
        }
    }
    QByteArray newGlyf;
    QByteArray newLoca;
    // Runs one past the last glyph to write the final loca entry. An unused glyph gets the same
    // offset as the next one, so it is empty but keeps its number. Each kept glyph is padded to 4
    // bytes.
    for (int g = 0; g <= glyphs; ++g) {
        char b[4];
        qToBigEndian<quint32>(quint32(newGlyf.size()), b);
        newLoca.append(b, 4);
        if (g < glyphs && used[g]) {
            const quint32 from = offset(g), to = std::min<quint32>(offset(g + 1), glyf.size());
            if (to > from)
                newGlyf += glyf.mid(from, to - from);
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    // The rebuilt loca always uses 32-bit entries, so head must say so.
    qToBigEndian<qint16>(1, head.data() + 50); // long offsets
    qToBigEndian<quint32>(0, head.data() + 8); // the checksum adjustment is not kept up

    struct Table
    {
        const char* tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    // The tags are in ascending order, as the table directory needs. Tables the font lacks come
    // back empty and are left out.
    for (const char* tag :
         {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}) {
        QByteArray data = tag == QByteArray("glyf")   ? newGlyf
                          : tag == QByteArray("loca") ? newLoca
                          : tag == QByteArray("head") ? head
                                                      : raw.fontTable(tag);
        if (!data.isEmpty())
            tables.push_back({tag, data});
    }
    const auto n = quint16(tables.size());
    // For the directory header, the search range is the largest power of two not above the table
    // count, times 16. For 9 tables: power 8, log 3, search range 128, range shift 16.
    quint16 power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    QByteArray file;
    const auto put16 = [&file](quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        file.append(b, 2);
    };
    const auto put32 = [&file](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        file.append(b, 4);
    };
    // 0x00010000 is the sfnt version for TrueType outlines.
    put32(0x00010000);
    put16(n);
    put16(power * 16);
    put16(log);
    put16(n * 16 - power * 16);
    // Data starts after the 12-byte header and 16 bytes per entry. Offsets advance by padded
    // sizes, matching the padding in the writing loop, while the recorded length stays unpadded
    // and the checksum covers the padded bytes.
    quint32 at = 12 + 16 * n;
    for (const Table& t : tables) {
        QByteArray padded = t.data;
        while (padded.size() % 4)
            padded += '\0';
        quint32 sum = 0;
        for (int i = 0; i < padded.size(); i += 4)
            sum += qFromBigEndian<quint32>(padded.constData() + i);
        file.append(t.tag, 4);
        put32(sum);
        put32(at);
        put32(quint32(t.data.size()));
        at += quint32(padded.size());
    }
    for (const Table& t : tables) {
        file += t.data;
        while (file.size() % 4)
            file += '\0';
    }
    return file;
}

} // namespace

PdfCanvas::PdfCanvas(QIODevice& out, const QString& title, const QSizeF& pageSize)
    : m_out(out), m_title(title), m_size(pageSize)
{
    // Entry 0 stands for the free object 0 of the cross-reference table. The binary comment after
    // the header marks the file as holding binary data.
    m_offsets << 0;
    m_catalogId = reserve();
    m_pagesId = reserve();
    m_resourcesId = reserve();
    m_page.reserve(64 * 1024);
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfCanvas::~PdfCanvas()
{
    // Finishing here closes a canvas that was dropped without finish; the success result is lost
    // in that case.
    finish();
}

void PdfCanvas::write(const QByteArray& bytes)
{
    // After a short write nothing more reaches the device, and finish reports the failure.
    if (m_failed)
        return;
    if (m_out.write(bytes) != bytes.size())
        m_failed = true;
    m_written += bytes.size();
}

void PdfCanvas::beginObject(int id)
{
    // Ids never begun keep offset 0 and are listed as free in the cross-reference table.
    while (m_offsets.size() <= id)
        m_offsets << 0;
    m_offsets[id] = m_written;
    write(QByteArray::number(id) + " 0 obj\n");
}

void PdfCanvas::writeStream(int id, const QByteArray& dictionary, const QByteArray& data,
                            qsizetype rawLength)
{
    beginObject(id);
    // /Length is the compressed size. A non-negative rawLength adds /Length1, the uncompressed
    // size that a FontFile2 stream carries.
    QByteArray head = "<< /Length " + QByteArray::number(data.size()) + " /Filter /FlateDecode";
    if (rawLength >= 0)
        head += " /Length1 " + QByteArray::number(rawLength);
    write(head + dictionary + " >>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
}

PdfCanvas::Font& PdfCanvas::fontFor(const ReportFont& font)
{
    // One font per bold/italic combination (keys 0 to 3). The size is not part of the key: the
    // font is loaded at 1000 units and scaled by Tf.
    const int key = (font.bold ? 1 : 0) | (font.italic ? 2 : 0);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        Font f;
        f.key = key;
        f.raw = ReportText::rawFont(font, 1000);
        f.name = "F" + QByteArray::number(m_fonts.size() + 1);
        // Six capitals and "+": the name of a subset.
        f.baseName = QByteArray("KSTDA") + char('A' + m_fonts.size()) + '+' +
                     f.raw.familyName().remove(QLatin1Char(' ')).toLatin1() +
                     (font.bold ? "-Bold" : "");
        f.objectId = reserve();
        it = m_fonts.insert(key, f);
    }
    return *it;
}

void PdfCanvas::beginPage(int)
{
    // The page number is not used. A new content stream starts with no text block and no font
    // selected.
    m_page.truncate(0);
    m_inText = false;
    m_currentFont = -1;
}

void PdfCanvas::endText()
{
    if (m_inText)
        m_page += "ET\n";
    m_inText = false;
}

void PdfCanvas::text(const PlacedText& t)
{
    if (t.text.isEmpty())
        return;
    const ReportText::Glyphs g =
        t.glyphs.indexes.isEmpty() ? ReportText::shape(t.text, t.font) : t.glyphs;
    Font& font = fontFor(t.font);
    if (!m_inText) {
        m_page += "BT\n";
        m_inText = true;
        m_currentFont = -1;
    }
    // Tf is written only when the style or size changes; opening a text block clears
    // m_currentFont, so the first text in each block selects its font.
    if (m_currentFont != font.key || m_currentSize != t.font.size) {
        m_page += '/' + font.name + ' ' + num(t.font.size) + " Tf\n";
        m_currentFont = font.key;
        m_currentSize = t.font.size;
    }
    // Report coordinates grow down from the top of the page, and origin is the text's top. PDF's y
    // grows up from the bottom, so the baseline is flipped by the page height: height 792, top 100
    // and ascent 9 give 683.
    const double baseline = t.origin.y() + ReportText::ascent(t.font);
    m_page += "1 0 0 1 ";
    appendNum(m_page, t.origin.x());
    m_page += ' ';
    appendNum(m_page, m_size.height() - baseline);
    // Tm sets an absolute position, so each text item stands apart from the ones before it.
    m_page += " Tm <";
    // One glyph per UTF-16 unit unless the text has surrogate pairs; only then is the
    // character of each glyph known for text extraction.
    const bool oneToOne = t.text.size() == g.indexes.size();
    for (int i = 0; i < g.indexes.size(); ++i) {
        const quint32 glyph = g.indexes.at(i);
        if (glyph >= font.used.size())
            font.used.resize(glyph + 1, false);
        // Width and character are recorded on a glyph's first use, in 1000-unit space: an advance
        // of 6 at size 12 gives 500.
        if (!font.used[glyph]) {
            font.used[glyph] = true;
            font.widths.insert(glyph, int(std::lround(g.advances.at(i) * 1000 / t.font.size)));
            if (oneToOne)
                font.unicodes.insert(glyph, t.text.at(i).unicode());
        }
        // With Identity-H, this 2-byte code is both the CID and the glyph number.
        appendHex4(m_page, glyph);
    }
    m_page += "> Tj\n";
    if (t.font.underline) {
        const double y = baseline + t.font.size * 0.12;
        line(QLineF(t.origin.x(), y, t.origin.x() + t.width, y), t.font.size / 15);
    }
}

void PdfCanvas::line(const QLineF& l, double width)
{
    // Path operators cannot appear inside a text block, so the block is closed first.
    endText();
    const double h = m_size.height();
    m_page += num(width) + " w " + num(l.x1()) + ' ' + num(h - l.y1()) + " m " + num(l.x2()) + ' ' +
              num(h - l.y2()) + " l S\n";
}

void PdfCanvas::endPage()
{
    endText();
    const int content = reserve();
    // Pages use deflate level 3 and fonts level 6; the content id is taken before the page id.
    writeStream(content, QByteArray(), deflate(m_page, 3));
    const int page = reserve();
    beginObject(page);
    write("<< /Type /Page /Parent " + QByteArray::number(m_pagesId) + " 0 R /MediaBox [0 0 " +
          num(m_size.width()) + ' ' + num(m_size.height()) + "] /Resources " +
          QByteArray::number(m_resourcesId) + " 0 R /Contents " + QByteArray::number(content) +
          " 0 R >>\nendobj\n");
    m_pageIds << page;
    m_page.truncate(0);
}

void PdfCanvas::writeFont(const Font& f)
{
    // The Type0 font refers to a descendant font, a descriptor, the font file and a ToUnicode map,
    // so their four ids are reserved up front.
    const int descendant = reserve();
    const int descriptor = reserve();
    const int file = reserve();
    const int toUnicode = reserve();

    beginObject(f.objectId);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + f.baseName +
          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendant) +
          " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");

    QList<quint32> glyphs = f.widths.keys();
    std::sort(glyphs.begin(), glyphs.end());
    QByteArray widths;
    // Each used glyph gets its own width entry, such as "3 [500] "; glyphs without one fall back
    // to /DW 1000.
    for (quint32 g : glyphs)
        widths += QByteArray::number(g) + " [" + QByteArray::number(f.widths.value(g)) + "] ";
    beginObject(descendant);
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + f.baseName +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
          " /FontDescriptor " +
          QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /DW 1000 /W [" + widths +
          "] >>\nendobj\n");

    const QByteArray head = f.raw.fontTable("head");
    QByteArray box = "0 0 1000 1000";
    if (head.size() >= 54) {
        // The FontBBox comes from head's xMin, yMin, xMax and yMax, scaled from units per em (byte
        // 18) to 1000: with 2048 units, an xMax of 2048 becomes 1000.
        const double scale = 1000.0 / std::max<int>(1, u16(head, 18));
        box = num(s16(head, 36) * scale) + ' ' + num(s16(head, 38) * scale) + ' ' +
              num(s16(head, 40) * scale) + ' ' + num(s16(head, 42) * scale);
    }
    beginObject(descriptor);
    write("<< /Type /FontDescriptor /FontName /" + f.baseName + " /Flags 32 /FontBBox [" + box +
          "] /ItalicAngle 0 /Ascent " + num(f.raw.ascent()) + " /Descent " + num(-f.raw.descent()) +
          " /CapHeight " + num(f.raw.capHeight()) + " /StemV 80 /FontFile2 " +
          QByteArray::number(file) + " 0 R >>\nendobj\n");

    // The subset keeps every glyph drawn on any page, and /Length1 gets its size before deflating.
    const QByteArray font = subsetFont(f.raw, f.used);
    writeStream(file, QByteArray(), deflate(font, 6), font.size());

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<quint32> mapped = f.unicodes.keys();
    std::sort(mapped.begin(), mapped.end());
    // Mappings are written in groups of at most 100 per bfchar block. Each stored value is one
    // UTF-16 unit, so each destination is four hex digits.
    for (qsizetype i = 0; i < mapped.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, mapped.size() - i);
        cmap += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype j = i; j < i + n; ++j) {
            const uint u = f.unicodes.value(mapped.at(j));
            QByteArray code;
            for (QChar c : QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1))
                code += hex4(c.unicode());
            cmap += '<' + hex4(mapped.at(j)) + "> <" + code + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(toUnicode, QByteArray(), deflate(cmap, 6));
}

bool PdfCanvas::finish()
{
    // A second call writes nothing and returns the first result. Fonts come last because the used
    // glyphs are known only after every page.
    if (m_finished)
        return !m_failed;
    m_finished = true;
    // In the order of their styles: the same report gives the same file.
    QList<int> styles = m_fonts.keys();
    std::sort(styles.begin(), styles.end());
    QByteArray fonts;
    for (int style : styles) {
        const Font& f = m_fonts[style];
        writeFont(f);
        fonts += '/' + f.name + ' ' + QByteArray::number(f.objectId) + " 0 R ";
    }
    beginObject(m_resourcesId);
    write("<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>\nendobj\n");

    QByteArray kids;
    for (int id : m_pageIds)
        kids += QByteArray::number(id) + " 0 R ";
    beginObject(m_pagesId);
    write("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pageIds.size()) +
          " >>\nendobj\n");
    beginObject(m_catalogId);
    write("<< /Type /Catalog /Pages " + QByteArray::number(m_pagesId) + " 0 R >>\nendobj\n");
    const int info = reserve();
    beginObject(info);
    write("<< /Title " + textString(m_title) + " /Creator " +
          textString(QStringLiteral("Keystead")) + " /CreationDate (D:" +
          Clock::now().toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
          "Z) >>\nendobj\n");

    // The table starts at the bytes counted so far. Each entry is a 10-digit offset, generation
    // 00000, and "n", or "f" for an id that was never begun.
    const qint64 xref = m_written;
    QByteArray table = "xref\n0 " + QByteArray::number(m_nextId) + "\n0000000000 65535 f \n";
    for (int id = 1; id < m_nextId; ++id) {
        const qint64 at = id < m_offsets.size() ? m_offsets.at(id) : 0;
        table += QByteArray::number(at).rightJustified(10, '0') +
                 (at > 0 ? " 00000 n \n" : " 00000 f \n");
    }
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(m_nextId) + " /Root " +
          QByteArray::number(m_catalogId) + " 0 R /Info " + QByteArray::number(info) +
          " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return !m_failed;
}
