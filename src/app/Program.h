#pragma once

class TMain;

// The composition root: every subsystem's commands, start-up steps and hooks on the main
// window. The program and the tests' main-window fixture compose it here alike, so a new
// subsystem is added in this one place and the shell knows none of them.
void composeProgram(TMain& main);
