#pragma once

#include <QPoint>

class TMain;

namespace ReminderPopups {

// Shows the pop-up windows of the due reminders (modeless) over the main window, each offset
// by Step from the one before; the top one has the keyboard, Escape closes it.
void showDue(TMain& main);
inline constexpr QPoint Step{24, 24};

} // namespace ReminderPopups
