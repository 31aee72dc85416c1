/*
 * Sends every modal dialog and file dialog through one place. There a test handler or a queue of
 * file names can answer it, and a stop request cancels it before it shows. g_openModals counts the
 * running real modal loops through ModalScope objects, which exec and the file dialog functions
 * make only when they show a real dialog.
 */
#include "shell/ui/Dialogs.h"

#include "shell/StopSignals.h"
#include "shell/ui/Splash.h"

#include <QFileDialog>
#include <QQueue>

namespace {
Dialogs::Handler g_handler;
QQueue<QString> g_fileNames;
bool g_scripted = false;
// Changed only by ModalScope's constructor and destructor.
int g_openModals = 0;
} // namespace

namespace Dialogs {

ModalScope::ModalScope()
{
    ++g_openModals;
}

ModalScope::~ModalScope()
{
    --g_openModals;
}

int openModals()
{
    return g_openModals;
}

int exec(QDialog* dialog)
{
    // A dialog must never open hidden under the splash window.
    Splash::dismiss();
    if (!g_handler) {
        // Once a stop is requested the dialog is not shown and reads as Rejected.
        if (StopSignals::requested())
            return QDialog::Rejected;
        ModalScope modal;
        return dialog->exec();
    }
    // The handler presses a button; a dialog it leaves open counts as cancelled. Shown modal,
    // as exec() shows it.
    dialog->setResult(QDialog::Rejected);
    const bool wasModal = dialog->testAttribute(Qt::WA_ShowModal);
    // The earlier WA_ShowModal is put back afterwards, so the dialog's own setting survives.
    dialog->setAttribute(Qt::WA_ShowModal, true);
    dialog->show();
    // No ModalScope on this path, so a handled dialog is not counted by openModals.
    g_handler(dialog);
    if (dialog->isVisible())
        dialog->hide();
    dialog->setAttribute(Qt::WA_ShowModal, wasModal);
    return dialog->result();
}

void setHandler(Handler handler)
{
    g_handler = std::move(handler);
}

void queueFileName(const QString& path)
{
    // g_scripted is not reset in this file, so from now on every file dialog takes from the queue,
    // and an empty queue answers as cancelled.
    g_scripted = true;
    g_fileNames.enqueue(path);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& defaultSuffix)
{
    if (g_scripted)
        return g_fileNames.isEmpty() ? QString() : g_fileNames.dequeue();
    if (StopSignals::requested())
        return QString();
    ModalScope modal;
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    // An accepted dialog with no selected file also gives empty text.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& directory)
{
    if (g_scripted)
        return g_fileNames.isEmpty() ? QString() : g_fileNames.dequeue();
    if (StopSignals::requested())
        return QString();
    ModalScope modal;
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

} // namespace Dialogs
