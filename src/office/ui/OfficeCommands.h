#pragma once

class TMain;

// Reminders and the to-do list: their main-window commands, open to every user, and the
// pop-ups of the due reminders at start-up.
void connectOfficeCommands(TMain& main);
