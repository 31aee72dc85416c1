#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <memory>

class Database;
class QTextDocument;
class Report;
class ReportCanvas;

// Printing letters: one merged copy per tenant, through the report output (preview, printer
// or PDF).
namespace LetterPrint {

// The print job's title.
inline const QString JobTitle = QStringLiteral("Marbleway Keystead Letter");
// The margin of a printed letter on every side, in points (one inch), or the printer's
// least where it is wider.
constexpr double Margin = 72;

// LETTER merged for each tenant of TIDS in turn (a tenant twice gets two letters), as one
// report in which each letter starts on a new page. The tenants' values are read here
// (throws DbError, and nothing is shown); the pages are laid out whenever the report is
// drawn, one letter at a time.
std::unique_ptr<Report> report(Database& db, const QTextDocument& letter, const QList<int>& tids,
                               const QLocale& locale = QLocale());

// DOC printed as it is (a letter already merged), as one report.
std::unique_ptr<Report> asWritten(const QTextDocument& doc);

// Lays DOC out on pages of the canvas, numbered from FIRST on; returns how many it drew (at
// least one). DOC's page size and margins are set for it.
int draw(QTextDocument& doc, ReportCanvas& canvas, int first);

} // namespace LetterPrint
