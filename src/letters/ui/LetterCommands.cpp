/*
 * Opens the letter editor from the main window's letter actions and from the units window. Each
 * command loads its letter inside guarded, which returns false when loading fails. It then shows a
 * Tletters dialog modally through Dialogs::exec. connectLetterCommands binds three actions to
 * these functions and gives printAgreement to TFApart as its agreement printer.
 */
#include "letters/ui/LetterCommands.h"

#include "data/Database.h"
#include "letters/Letters.h"
#include "letters/ui/TFLetterSelect.h"
#include "letters/ui/Tletters.h"
#include "records/ui/TFApart.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TMain.h"

namespace LetterCommands {

namespace {

void edit(AppState& state, QWidget* parent, const Letters::Letter& letter)
{
    Tletters editor(state, letter, parent);
    Dialogs::exec(&editor);
}

} // namespace

void editLetter(AppState& state, QWidget* parent, int lid)
{
    std::optional<Letters::Letter> letter;
    if (!guarded([&] { letter = Letters::load(state.db, lid); }))
        return;
    // Loading can succeed without finding a letter, and then nothing opens.
    if (letter)
        edit(state, parent, *letter);
}

void customLetters(AppState& state, QWidget* parent)
{
    TFLetterSelect* chooser = TFLetterSelect::instance(state, parent);
    if (Dialogs::exec(chooser) != QDialog::Accepted)
        return;
    // A negative chosen id stands for a new letter, which opens the editor on an empty one.
    if (chooser->chosenId() < 0) {
        edit(state, parent, Letters::Letter());
        return;
    }
    editLetter(state, parent, chooser->chosenId());
}

void printAgreement(AppState& state, QWidget* parent, int apid, int tid)
{
    // Kept on the heap so that a failed or empty load leaves it null and no dialog opens.
    std::unique_ptr<Tletters> editor;
    guarded([&] {
        if (const auto letter = Letters::load(state.db, Letters::LeaseAgreement))
            editor = std::make_unique<Tletters>(state, *letter, tid, apid, parent);
    });
    if (editor)
        Dialogs::exec(editor.get());
}

} // namespace LetterCommands

void connectLetterCommands(TMain& main)
{
    // The lambdas capture main by reference, so the main window must outlive its actions.
    main.enable(QStringLiteral("lateRentLetter"),
                [&main] { LetterCommands::editLetter(main.state(), &main, Letters::LateRent); });
    main.enable(QStringLiteral("leaseAgreementLetter"), [&main] {
        LetterCommands::editLetter(main.state(), &main, Letters::LeaseAgreement);
    });
    main.enable(QStringLiteral("customLetters"),
                [&main] { LetterCommands::customLetters(main.state(), &main); });
    TFApart::setAgreementPrinter(&LetterCommands::printAgreement);
}
