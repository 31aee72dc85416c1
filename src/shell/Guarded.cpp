/*
 * Runs a piece of work and turns a thrown DbError into a message and false.
 */
#include "shell/Guarded.h"

#include "data/Database.h"
#include "shell/Messages.h"

bool guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}
