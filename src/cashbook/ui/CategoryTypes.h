#pragma once

#include <QString>

class AppState;
class Database;
class QComboBox;
class QPushButton;
class QWidget;

// The type boxes of the charge dialogs list the category names (cashbook/CategoryTypes.h), and
// their "&New..." opens the categories window to make one.
namespace CategoryTypes {

// Fills BOX with the category names, each once, in order. SELECT is chosen; a type that is no
// longer a category's name (renamed or removed since) is kept as it is, so a charge never
// changes its type unasked.
void fill(Database& db, QComboBox* box, const QString& select);

// "&New..." for BOX: opens the categories window; a category made there becomes the type,
// otherwise the choice stays. The list is read again either way.
QPushButton* newButton(AppState& state, QComboBox* box, QWidget* dialog);

} // namespace CategoryTypes
