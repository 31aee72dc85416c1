#pragma once

class AppState;
class QWidget;
class TMain;

// The Letters group of the main window ("Late Rent/Charges Letter", "Lease Agreement",
// "Custom Letters", open to every user) and the units window's "Print Rental Agreement".
void connectLetterCommands(TMain& main);

namespace LetterCommands {

// Opens the letter editor on the stored letter LID (a built-in one missing is created empty).
void editLetter(AppState& state, QWidget* parent, int lid);
// "Custom Letters": the chooser, then the editor on the letter chosen or a new one.
void customLetters(AppState& state, QWidget* parent);
// The lease agreement merged for the unit APID and its tenant TID (-1 for none), in the
// editor's agreement mode.
void printAgreement(AppState& state, QWidget* parent, int apid, int tid);

} // namespace LetterCommands
