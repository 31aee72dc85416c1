#pragma once

#include "reports/ReportCanvas.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <vector>

class QIODevice;

// Writes the pages straight into a PDF file as they are laid out: each text one string of
// glyphs in the report font, embedded as a subset at the end. A general PDF painter writes
// every glyph with its own position, which makes a long report several times larger and
// slower to write. Memory does not grow with the pages: each page goes out when it ends.
class PdfCanvas : public ReportCanvas
{
public:
    PdfCanvas(QIODevice& out, const QString& title,
              const QSizeF& pageSize = CapturedPages::defaultPageSize());
    ~PdfCanvas() override;

    QSizeF pageSize() const override { return m_size; }
    void beginPage(int number) override;
    void text(const PlacedText& text) override;
    void line(const QLineF& line, double width) override;
    void endPage() override;

    // Writes the fonts, the page tree and the cross-reference table. False when the device
    // refused a write.
    bool finish();

private:
    struct Font
    {
        QRawFont raw; // at 1000 pixels: one unit per thousandth of an em
        QByteArray name;
        QByteArray baseName;
        int key = 0;
        int objectId = 0;
        std::vector<bool> used;
        QHash<quint32, int> widths;    // thousandths of an em
        QHash<quint32, uint> unicodes; // for text extraction
    };
    Font& fontFor(const ReportFont& font);
    int reserve() { return m_nextId++; }
    void beginObject(int id);
    void write(const QByteArray& bytes);
    void writeStream(int id, const QByteArray& dictionary, const QByteArray& data,
                     qsizetype rawLength = -1);
    void writeFont(const Font& font);
    void endText();

    QIODevice& m_out;
    QString m_title;
    QSizeF m_size;
    qint64 m_written = 0;
    bool m_failed = false;
    bool m_finished = false;
    int m_nextId = 1;
    int m_catalogId = 0;
    int m_pagesId = 0;
    int m_resourcesId = 0;
    QList<qint64> m_offsets; // by object id (index 0 unused)
    QList<int> m_pageIds;
    QHash<int, Font> m_fonts; // by style
    QByteArray m_page;
    bool m_inText = false;
    int m_currentFont = -1; // the style key of the font in force

    double m_currentSize = 0;
};
