#pragma once

class TMain;

// Makes the Reports menu live, each report behind the reports right with its questions (the
// late payment list also under Rentals, Ctrl+L, and the expired leases Ctrl+E, wherever the
// keyboard is in the main window), and the "&Print" of the list windows.
void connectReportCommands(TMain& main);
