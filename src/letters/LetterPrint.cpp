#include "letters/LetterPrint.h"

#include "letters/LetterMerge.h"
#include "reports/ReportCanvas.h"
#include "reports/ReportLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextDocument>
#include <algorithm>

namespace {

// Letters are laid out at 96 units to the inch whatever the screen, so that indents and tab
// stops (kept in those units) and font sizes keep their proportions on paper.
constexpr double UnitsPerPoint = 96.0 / 72.0;

QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780); // 96 per inch
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

} // namespace

namespace LetterPrint {

int draw(QTextDocument& doc, ReportCanvas& canvas, int first)
{
    const QSizeF page = canvas.pageSize();
    const QMarginsF least = canvas.margins();
    const QMarginsF m(std::max(Margin, least.left()), std::max(Margin, least.top()),
                      std::max(Margin, least.right()), std::max(Margin, least.bottom()));
    doc.documentLayout()->setPaintDevice(layoutDevice());
    doc.setDocumentMargin(0);
    // Advances as the font designs them, not as hinted for a screen.
    doc.setUseDesignMetrics(true);
    const QSizeF body((page.width() - m.left() - m.right()) * UnitsPerPoint,
                      (page.height() - m.top() - m.bottom()) * UnitsPerPoint);
    doc.setPageSize(body);
    const int pages = std::max(1, doc.pageCount());
    for (int p = 0; p < pages; ++p) {
        canvas.beginPage(first + p);
        canvas.document(doc, QRectF(QPointF(0, p * body.height()), body),
                        QPointF(m.left(), m.top()), 1 / UnitsPerPoint);
        canvas.endPage();
    }
    return pages;
}

std::unique_ptr<Report> report(Database& db, const QTextDocument& letter, const QList<int>& tids,
                               const QLocale& locale)
{
    const std::shared_ptr<const QTextDocument> copy(letter.clone());
    const QList<int> used = MergeFields::usedIn(*copy);
    LetterMerge merge(db, locale);
    QList<QHash<int, QString>> values;
    for (int tid : tids)
        values << merge.values(tid, used);

    auto r = std::make_unique<Report>(JobTitle);
    r->db = &db;
    r->drawPages = [copy, values](ReportCanvas& canvas) {
        int drawn = 0;
        for (const QHash<int, QString>& v : values) {
            // Each tenant starts again from the letter as written.
            std::unique_ptr<QTextDocument> doc(copy->clone());
            MergeFields::apply(*doc, v);
            drawn += draw(*doc, canvas, drawn + 1);
        }
        return drawn;
    };
    return r;
}

std::unique_ptr<Report> asWritten(const QTextDocument& doc)
{
    const std::shared_ptr<const QTextDocument> copy(doc.clone());
    auto r = std::make_unique<Report>(JobTitle);
    r->drawPages = [copy](ReportCanvas& canvas) {
        std::unique_ptr<QTextDocument> page(copy->clone());
        return draw(*page, canvas, 1);
    };
    return r;
}

} // namespace LetterPrint
