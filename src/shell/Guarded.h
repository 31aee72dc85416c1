#pragma once

#include <functional>

// Runs WORK, the body of a command or a slot. A database error it throws is shown with its
// own text and the rest of WORK is left undone; the program goes on. True when WORK ran to
// its end. A local catch is for an error that needs more than its message shown.
bool guarded(const std::function<void()>& work);
