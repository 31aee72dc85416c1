/*
 * Turns laid-out report pages into output in two ways. PaintCanvas draws onto a paged device in
 * device pixels. Point coordinates pass through toDevice. Plain texts are gathered into per-font
 * glyph batches, and flush() draws them as one glyph run at each band end, page end, formatted
 * document or fallback text. CapturedPages records each page's texts, rules and document parts so
 * tests can query them by text and position, and paint() replays them onto any canvas, which
 * writePdf does through a PaintCanvas over a PDF writer. On either canvas, beginPage must come
 * before any text, line or document call.
 */
#include "reports/ReportCanvas.h"

#include "reports/ReportText.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

ReportCanvas::~ReportCanvas() = default;

// ---- PaintCanvas ---------------------------------------------------------------------------

PaintCanvas::PaintCanvas(QPagedPaintDevice& device) : m_device(device)
{
    // Points are 1/72 inch, so a 600 dpi device gives a scale of 8.33 device pixels per point.
    m_scale = device.logicalDpiY() / 72.0;
    const QPageLayout layout = device.pageLayout();
    // The painter's origin is the corner of the printable rect, not of the paper; toDevice
    // subtracts this so coordinates measured from the page corner land in place.
    m_offset = layout.paintRectPoints().topLeft();
}

PaintCanvas::~PaintCanvas()
{
    // Ends painting if the caller did not, so the device still writes its last page.
    finish();
}

QSizeF PaintCanvas::pageSize() const
{
    // The full paper, margins included, in points; margins() gives what the layout keeps clear.
    return m_device.pageLayout().fullRectPoints().size();
}

QMarginsF PaintCanvas::margins() const
{
    // Half an inch, or more where the printer cannot print.
    QPageLayout layout = m_device.pageLayout();
    // minimumMargins is in the layout's own units, so it is switched to points before comparing
    // with 36: a printer minimum of 20 points gives 36, one of 50 gives 50.
    layout.setUnits(QPageLayout::Point);
    const QMarginsF least = layout.minimumMargins();
    return {std::max(36.0, least.left()), std::max(36.0, least.top()),
            std::max(36.0, least.right()), std::max(36.0, least.bottom())};
}

bool PaintCanvas::isActive() const
{
    // Only a failed QPainter::begin makes this false; a canvas that never began a page still
    // reports active.
    return !m_failed;
}

QPointF PaintCanvas::toDevice(const QPointF& p) const
{
    // Example: with an offset of (18, 18) and a scale of 8.33, the point (90, 90) maps to (600,
    // 600).
    return (p - m_offset) * m_scale;
}

void PaintCanvas::beginPage(int number)
{
    if (m_failed)
        return;
    // The painter begins lazily on the first page, so constructing the canvas alone opens nothing
    // on the device.
    if (!m_started) {
        m_started = true;
        if (!m_painter.begin(&m_device)) {
            // Once set, every later call returns at once, so a device that cannot be opened gets
            // no output and isActive reports it.
            m_failed = true;
            return;
        }
        // A picture (the print preview records one per page) keeps glyph runs only as
        // outlines, many times larger and slower than the texts themselves.
        m_textsAsText = m_painter.paintEngine()->type() == QPaintEngine::Picture;
    } else if (number > 1) {
        // The first page needs no newPage since the device starts on one; a later call numbered 1
        // or less adds no page.
        m_device.newPage();
    }
}

void PaintCanvas::text(const PlacedText& t)
{
    if (m_failed || t.text.isEmpty())
        return;
    const ReportText::Glyphs g =
        t.glyphs.indexes.isEmpty() ? ReportText::shape(t.text, t.font) : t.glyphs;
    // The caller's origin is the text's top-left, while glyph runs and drawText place text on the
    // baseline.
    const double baseline = t.origin.y() + ReportText::ascent(t.font);
    if (g.missing || m_textsAsText) {
        // Characters the report font lacks: let the painter find a fallback font.
        flush();
        QFont f(ReportText::Family);
        f.setPointSizeF(t.font.size);
        f.setBold(t.font.bold);
        f.setItalic(t.font.italic);
        f.setKerning(false);
        m_painter.setFont(f);
        m_painter.setPen(Qt::black);
        m_painter.drawText(toDevice(QPointF(t.origin.x(), baseline)), t.text);
    } else {
        // Batches are keyed by style and size in hundredths of a point: a bold italic 10.5-point
        // font gives 1 | 2 | (1050 << 2) = 4203, so sizes closer than 0.005 point share one raw
        // font.
        const int key = (t.font.bold ? 1 : 0) | (t.font.italic ? 2 : 0) |
                        (int(std::lround(t.font.size * 100)) << 2);
        auto it = m_batches.find(key);
        if (it == m_batches.end()) {
            Batch b;
            // The raw font is sized in device pixels, matching the glyph positions, which are
            // stored in device pixels too.
            b.font = ReportText::rawFont(t.font, t.font.size * m_scale);
            it = m_batches.insert(key, b);
        }
        double x = t.origin.x();
        // Each glyph gets its own position from the sum of earlier advances, so one run can hold
        // every text of the band wherever it lies.
        for (int i = 0; i < g.indexes.size(); ++i) {
            it->glyphs.append(g.indexes.at(i));
            it->positions.append(toDevice(QPointF(x, baseline)));
            x += g.advances.at(i);
        }
    }
    if (t.font.underline) {
        // For a 10-point font the underline lies 1.2 points below the baseline and is about 0.67
        // point thick, spanning the text's measured width.
        const double y = baseline + t.font.size * 0.12;
        line(QLineF(t.origin.x(), y, t.origin.x() + t.width, y), t.font.size / 15);
    }
}

void PaintCanvas::line(const QLineF& l, double width)
{
    if (m_failed)
        return;
    QPen pen(Qt::black);
    // Widths come in points and are scaled like coordinates, so a 0.75-point rule is 6.25 pixels
    // at 600 dpi.
    pen.setWidthF(width * m_scale);
    m_painter.setPen(pen);
    m_painter.drawLine(QLineF(toDevice(l.p1()), toDevice(l.p2())));
}

void PaintCanvas::document(const QTextDocument& doc, const QRectF& source, const QPointF& at,
                           double scale)
{
    if (m_failed)
        return;
    // Pending glyph batches are drawn first so they keep their place before the document in
    // painting order.
    flush();
    m_painter.save();
    // Translate to AT, scale units to device pixels, then shift so SOURCE's top-left corner is the
    // point that lands at AT.
    m_painter.translate(toDevice(at));
    m_painter.scale(scale * m_scale, scale * m_scale);
    m_painter.translate(-source.topLeft());
    // Clipping to SOURCE in document units keeps the document's lines outside this part off the
    // page.
    m_painter.setClipRect(source);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = source;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&m_painter, context);
    m_painter.restore();
}

void PaintCanvas::flush()
{
    // Batches stay in the hash after flushing with their raw fonts, so each font is built once per
    // canvas; only glyphs and positions are emptied.
    for (Batch& b : m_batches) {
        if (b.glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(b.font);
        run.setGlyphIndexes(b.glyphs);
        run.setPositions(b.positions);
        m_painter.setPen(Qt::black);
        // Positions are absolute device coordinates, so the run is drawn at the origin.
        m_painter.drawGlyphRun(QPointF(0, 0), run);
        b.glyphs.clear();
        b.positions.clear();
    }
}

void PaintCanvas::endBand()
{
    if (!m_failed)
        flush();
}

void PaintCanvas::endPage()
{
    if (!m_failed)
        flush();
}

void PaintCanvas::finish()
{
    // Guarded so a second call, or one after a failed begin, does nothing.
    if (m_painter.isActive()) {
        flush();
        m_painter.end();
    }
}

// ---- CapturedPages -------------------------------------------------------------------------

CapturedPages::CapturedPages(const QSizeF& pageSize) : m_size(pageSize) {}

void CapturedPages::beginPage(int)
{
    // The number is ignored; each call appends a page, and later texts, lines and documents go to
    // the last one, so this must come first.
    m_pages.append(Page());
}

void CapturedPages::text(const PlacedText& text)
{
    // Empty texts are skipped, as PaintCanvas does.
    if (text.text.isEmpty())
        return;
    m_pages.last().texts.append(text);
    m_pages.last().texts.last().glyphs = {}; // shaped again when painted
}

void CapturedPages::line(const QLineF& line, double width)
{
    m_pages.last().lines.append({line, width});
}

void CapturedPages::document(const QTextDocument& doc, const QRectF& source, const QPointF& at,
                             double scale)
{
    Page& page = m_pages.last();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // Each block is walked line by line so the document's text becomes placed texts that lines(),
    // find() and rightOf() read like ordinary report texts.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0)
            continue;
        // Where the block's lines are measured from, in the document.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const QPointF top = origin + line.position();
            // A line belongs to this part when its top lies within SOURCE with half a point of
            // slack: for SOURCE from 100 to 700, a line at 99.6 is kept and one at 699.6 is not.
            if (top.y() < source.top() - 0.5 || top.y() >= source.bottom() - 0.5)
                continue;
            QString text = block.text().mid(line.textStart(), line.textLength());
            // Line separators and no-break spaces become plain spaces and trailing spaces are
            // dropped, so tests can compare with ordinary strings.
            text.replace(QChar::LineSeparator, QLatin1Char(' '))
                .replace(QChar::Nbsp, QLatin1Char(' '));
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            if (text.isEmpty())
                continue;
            QTextCursor first(block);
            // A cursor's char format is that of the character before it, so one past the line's
            // start gives the format of the line's first character.
            first.setPosition(block.position() + line.textStart() + 1);
            const QTextCharFormat format = first.charFormat();
            PlacedText t;
            // Mapped as PaintCanvas::document maps it: the offset from SOURCE's corner, scaled
            // into points, then moved to AT.
            t.origin = at + (top - source.topLeft()) * scale;
            t.width = line.naturalTextWidth() * scale;
            t.box = QRectF(t.origin, QSizeF(t.width, line.height() * scale));
            t.text = text;
            // Without its own point size a character takes the document's default font size.
            t.font.size = format.hasProperty(QTextFormat::FontPointSize)
                              ? format.fontPointSize()
                              : doc.defaultFont().pointSizeF();
            t.font.bold = format.fontWeight() >= QFont::DemiBold;
            t.font.italic = format.fontItalic();
            t.font.underline = format.fontUnderline();
            // Marked so paint() skips it: the cloned document paints these lines itself.
            t.inDocument = true;
            page.texts.append(t);
        }
    }
    // A clone keeps the part repaintable after the caller's document is gone; its layout gets the
    // original's paint device so it is laid out for the same device.
    std::shared_ptr<QTextDocument> copy(doc.clone());
    copy->documentLayout()->setPaintDevice(layout->paintDevice());
    page.documents.append({copy, source, at, scale});
}

QStringList CapturedPages::lines(int page) const
{
    QStringList out;
    for (int p = 0; p < m_pages.size(); ++p) {
        // -1 takes every page, any other number only that page.
        if (page >= 0 && p != page)
            continue;
        QList<PlacedText> texts = m_pages.at(p).texts;
        // Texts within half a point vertically count as one line, ordered left to right; the
        // stable sort keeps recording order for equal positions.
        std::stable_sort(texts.begin(), texts.end(), [](const PlacedText& a, const PlacedText& b) {
            if (std::abs(a.origin.y() - b.origin.y()) > 0.5)
                return a.origin.y() < b.origin.y();
            return a.origin.x() < b.origin.x();
        });
        QStringList line;
        double y = -1;
        for (const PlacedText& t : texts) {
            // A new output line starts when a text's top is more than half a point from the
            // previous one: "Name" at (40, 100) and "Total" at (200, 100.3) give "Name | Total".
            if (!line.isEmpty() && std::abs(t.origin.y() - y) > 0.5) {
                out << line.join(QStringLiteral(" | "));
                line.clear();
            }
            y = t.origin.y();
            line << t.text;
        }
        if (!line.isEmpty())
            out << line.join(QStringLiteral(" | "));
    }
    return out;
}

const PlacedText* CapturedPages::find(const QString& text, int page) const
{
    // Searches from the given page to the end, -1 meaning from the first; the pointer points into
    // m_pages and may not stay valid once pages change.
    for (int p = std::max(0, page); p < m_pages.size(); ++p)
        for (const PlacedText& t : m_pages.at(p).texts)
            if (t.text == text)
                return &t;
    return nullptr;
}

QList<PlacedText> CapturedPages::findAll(const QString& text) const
{
    QList<PlacedText> found;
    for (const Page& p : m_pages)
        for (const PlacedText& t : p.texts)
            if (t.text == text)
                found << t;
    return found;
}

int CapturedPages::pageOf(const PlacedText* text) const
{
    // Compares addresses, so it finds only a pointer taken from this object's own pages.
    for (int p = 0; p < m_pages.size(); ++p)
        for (const PlacedText& t : m_pages.at(p).texts)
            if (&t == text)
                return p;
    return -1;
}

QString CapturedPages::rightOf(const QString& label, int page) const
{
    const PlacedText* l = find(label, page);
    if (!l)
        return QString();
    const int p = pageOf(l);
    const PlacedText* best = nullptr;
    // Candidates lie on the label's line within half a point and start no more than half a point
    // left of the label's right end; the leftmost wins.
    for (const PlacedText& t : m_pages.at(p).texts) {
        if (&t == l || std::abs(t.origin.y() - l->origin.y()) > 0.5 ||
            t.origin.x() < l->origin.x() + l->width - 0.5)
            continue;
        if (!best || t.origin.x() < best->origin.x())
            best = &t;
    }
    return best ? best->text : QString();
}

void CapturedPages::paint(ReportCanvas& canvas) const
{
    for (int p = 0; p < m_pages.size(); ++p) {
        // Each page replays rules, then documents, then texts, and endBand comes before endPage so
        // batched glyphs are drawn first.
        canvas.beginPage(p + 1);
        for (const Rule& l : m_pages.at(p).lines)
            canvas.line(l.line, l.width);
        for (const DocumentPart& d : m_pages.at(p).documents)
            canvas.document(*d.doc, d.source, d.at, d.scale);
        for (const PlacedText& t : m_pages.at(p).texts)
            if (!t.inDocument)
                canvas.text(t);
        canvas.endBand();
        canvas.endPage();
    }
}

bool CapturedPages::writePdf(const QString& path, QString* error) const
{
    QPdfWriter writer(path);
    // The PDF page takes the recorded size in points with no margins, so PaintCanvas's offset is
    // zero and recorded coordinates map straight onto the paper.
    writer.setPageSize(QPageSize(m_size, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    PaintCanvas canvas(writer);
    paint(canvas);
    canvas.finish();
    // Failure shows only once painting was attempted; with no recorded pages begin is never called
    // and the write counts as successful.
    if (!canvas.isActive()) {
        if (error)
            *error = QStringLiteral("%1 cannot be written.").arg(path);
        return false;
    }
    return true;
}
