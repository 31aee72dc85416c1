/*
 * Opens a row on a Dataset, lets the caller's dialog fill it, then writes it. A cancelled dialog
 * or a DbError cancels the row, so the table is not left in insert or edit. run opens the row;
 * finish does the filling and writing.
 */
#include "shell/RowEdit.h"

#include "data/Database.h"
#include "data/Dataset.h"
#include "shell/Messages.h"

namespace RowEdit {

bool finish(Dataset& t, const Fill& fill, const Store& store)
{
    try {
        if (!fill()) {
            t.cancel();
            return false;
        }
        if (store)
            store();
        else
            t.post();
        return true;
    } catch (const DbError& e) {
        // The error may come from fill, store or post, so cancel only while the table is still in
        // insert or edit.
        if (t.isEditing())
            t.cancel();
        Messages::error(e.message());
        return false;
    }
}

bool run(Dataset& t, bool inserting, const Fill& fill, const Store& store)
{
    if (!inserting && t.isEmpty())
        return false;
    try {
        if (inserting)
            t.append();
        else
            t.edit();
    } catch (const DbError& e) {
        if (t.isEditing())
            t.cancel();
        Messages::error(e.message());
        return false;
    }
    return finish(t, fill, store);
}

} // namespace RowEdit
