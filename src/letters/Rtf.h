#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QTextDocument;

// Letters are kept as RTF (the format of the earlier release's editor); the program edits and
// prints them as QTextDocument. Lengths in the document (indents, spacing, tab stops) are
// pixels at 96 per inch, the letter editor's ruler scale (4/3 pixels per point); RTF keeps
// twips (20 per point). A list item's RTF left indent includes its list's indent.
namespace Rtf {

// What one reading may take, whatever the input.
struct Limits
{
    // Groups nested deeper are left out.
    int maxDepth = 200;
    // Characters and paragraphs of the document; the text is cut short there.
    qsizetype maxCharacters = 8 * 1024 * 1024;
};

// True when DATA is an RTF document ("{\rtf" after blanks and a UTF-8 byte-order mark).
bool isRtf(QByteArrayView data);

// Replaces DOC's content with the RTF in DATA, formatted; DOC's undo history is cleared and it
// counts as unmodified. Any input is safe: what is not understood is left out, and time and
// size grow linearly with the input. Returns false with a reason in PROBLEM when DATA is not
// RTF (DOC is then unchanged) or when a limit cut something out (DOC holds the rest).
bool read(QByteArrayView data, QTextDocument* doc, QString* problem = nullptr,
          const Limits& limits = {});

// DOC as RTF: 7-bit text in the Windows-1252 code page, other characters as \uN, bullets and
// numbering in the form every RTF reader knows ({\pntext} with {\*\pn}).
QByteArray write(const QTextDocument& doc);

// A file's bytes as the letter editor opens them: RTF as formatted text (read), anything else
// as plain text in DOC's default font. Returns false with PROBLEM as read does.
bool load(QByteArrayView data, QTextDocument* doc, QString* problem = nullptr,
          const Limits& limits = {});

// Plain-text bytes as text: by their byte-order mark, else UTF-8 when they are valid UTF-8,
// else Windows-1252 (the earlier release's files).
QString plainText(QByteArrayView data);

} // namespace Rtf
