#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class AppState;
class Database;

// What the options dialog edits itself: the owner information, the days to charge ahead and
// three of the program settings. Pages that other parts of the program add keep their own.
struct OptionValues
{
    QStringList ownerInfo = QStringList(11, QString());
    int chargeAheadDays = 0;
    bool userControl = true;
    bool printReceipts = true;
    bool previewReceipts = true;
    bool overviewAtStart = false;

    // The values the program works with now.
    static OptionValues of(const AppState& state);
};

namespace Options {

inline constexpr int OwnerInfoCount = 11;
// What each SETUP text holds.
inline constexpr int TextWidth = 255;

// The field labels of the owner information, in the order of the SETUP rows.
const QStringList& ownerInfoLabels();

// Why VALUES cannot be stored (a text too long, a character the database cannot hold), or
// an empty text. Checked before anything is taken over.
QString check(const OptionValues& values);

// The OK of the options dialog. The values are taken over at once (a cleared user control
// stops every rights check from here on). Then, in one transaction, PAGES writes what the
// other pages hold and the SETUP rows get the days and the owner information, and the
// shared Setup table is read again. Last the settings are written to the program's store.
// Throws DbError with nothing of the transaction stored; the values taken over stay in
// effect and are written at exit.
void accept(AppState& state, const OptionValues& values,
            const std::function<void(Database&)>& pages = {});

// The days and the eleven texts into the SETUP rows in their order; rows that are missing
// are added, so no text is lost on a file with fewer. Throws DbError.
void writeSetup(Database& db, int chargeAheadDays, const QStringList& ownerInfo);

} // namespace Options
