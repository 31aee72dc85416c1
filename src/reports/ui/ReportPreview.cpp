/*
 * Shows a report in a print preview or sends it straight to the printer. ReportPreviewSink::show
 * sets up a Letter portrait printer, then either paints the report onto it or opens
 * TReportPreview. TReportPreview is a QPrintPreviewDialog that repaints the report through
 * paintOnto whenever the dialog asks for pages, and it adds PDF and CSV export actions. paintOnto
 * runs the layout engine on a canvas over the printer and reports database and printer failures as
 * messages.
 */
#include "reports/ui/ReportPreview.h"

#include "data/Database.h"
#include "reports/ReportCanvas.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Report pages: US Letter, portrait, laid out from the paper's corner (the layout keeps its
// own margins, wider where the printer needs it).
void setUp(QPrinter& printer, const Report& report)
{
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode puts the origin at the paper's corner rather than at the printable area, so
    // report coordinates are page coordinates.
    printer.setFullPage(true);
    printer.setDocName(report.caption);
}

// Lays the report out onto the printer; false after a reported failure.
bool paintOnto(Report& report, QPrinter& printer)
{
    PaintCanvas canvas(printer);
    try {
        ReportEngine::render(report, canvas);
    } catch (const DbError& e) {
        // The canvas is finished on both paths before any message, so painting ends even when
        // layout stops midway.
        canvas.finish();
        Messages::error(e.message());
        return false;
    }
    canvas.finish();
    // A canvas that is not active after finishing counts as the printer failing.
    if (!canvas.isActive()) {
        Messages::warning(QStringLiteral("The report could not be sent to the printer."));
        return false;
    }
    return true;
}

} // namespace

TReportPreview::TReportPreview(Report& report, QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), m_report(report)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(report.caption);
    // The dialog emits paintRequested each time it needs pages, so the report is laid out again on
    // every refresh, for example after a page setup change.
    connect(this, &QPrintPreviewDialog::paintRequested, this, &TReportPreview::paint);

    QStyle* s = style();
    m_savePdf = new QAction(s->standardIcon(QStyle::SP_DialogSaveButton),
                            QStringLiteral("Save as PDF..."), this);
    m_savePdf->setObjectName(QStringLiteral("savePdfAction"));
    m_savePdf->setIconText(m_savePdf->text());
    m_savePdf->setToolTip(QStringLiteral("Save as PDF..."));
    connect(m_savePdf, &QAction::triggered, this, &TReportPreview::savePdf);
    m_saveCsv = new QAction(s->standardIcon(QStyle::SP_FileDialogDetailedView),
                            QStringLiteral("Save as CSV..."), this);
    m_saveCsv->setObjectName(QStringLiteral("saveCsvAction"));
    m_saveCsv->setIconText(m_saveCsv->text());
    m_saveCsv->setToolTip(QStringLiteral("Save as CSV..."));
    connect(m_saveCsv, &QAction::triggered, this, &TReportPreview::saveCsv);
    // The dialog's built-in toolbar is found by type. Without one, the actions are added to the
    // dialog itself.
    if (QToolBar* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(m_savePdf);
        bar->addAction(m_saveCsv);
        // New to the preview: shown with their names, not as bare icons.
        for (QAction* a : {m_savePdf, m_saveCsv})
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        addAction(m_savePdf);
        addAction(m_saveCsv);
    }
    // Formatted pages (letters) have no lines to list.
    m_saveCsv->setVisible(!report.drawPages);
}

void TReportPreview::paint(QPrinter* printer)
{
    // The result is not used because paintOnto has already shown any failure.
    paintOnto(m_report, *printer);
}

void TReportPreview::savePdf()
{
    const QString path =
        Dialogs::getSaveFileName(this, QStringLiteral("Save as PDF"),
                                 QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    guarded([&] {
        if (!ReportOutput::writePdf(m_report, path, &error))
            Messages::error(error);
    });
}

void TReportPreview::saveCsv()
{
    const QString path =
        Dialogs::getSaveFileName(this, QStringLiteral("Save as CSV"),
                                 QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    QString error;
    guarded([&] {
        if (!ReportOutput::writeCsv(m_report, path, &error))
            Messages::error(error);
    });
}

void ReportPreviewSink::show(Report& report, Mode mode)
{
    // The printer lives on this stack frame and outlives the modal preview that paints on it.
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, report);
    if (mode == Mode::Print) {
        // Only printing needs a configured printer; the preview opens either way.
        if (!printer.isValid()) {
            Messages::warning(QStringLiteral("No printer is set up; the report was not printed."));
            return;
        }
        paintOnto(report, printer);
        return;
    }
    TReportPreview preview(report, &printer, QApplication::activeWindow());
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    Dialogs::exec(&preview);
}
