#pragma once

#include <functional>

class Dataset;

// The one way a list window stores a row through its dialog: the row is opened, the dialog
// fills it, and it is written; Cancel gives the row up, and a database error on the way is
// shown with the database's text and gives the row up too, so the table is never left half
// in an edit.
namespace RowEdit {

// FILL shows the dialog and copies it into the row; it returns false when the user cancelled.
using Fill = std::function<bool()>;
// Writes the row; Dataset::post() unless a caller writes it another way.
using Store = std::function<void()>;

// Finishes the row that T holds in insert or edit. True when the row was written.
bool finish(Dataset& t, const Fill& fill, const Store& store = {});

// Opens a new row (INSERTING) or the current one for editing, then finishes it as above.
// Editing an empty table does nothing.
bool run(Dataset& t, bool inserting, const Fill& fill, const Store& store = {});

} // namespace RowEdit
