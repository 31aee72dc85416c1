#pragma once

#include <QString>

class TMain;
struct BackupInfo;

// The shell's own commands of the File and Help menus: options, backup, restore, help and
// about.
void connectShellCommands(TMain& main);

namespace ShellCommands {

// "&Options...", for users with the program-options right (or with user control off).
void options(TMain& main);
// "&Backup...": a file chosen, the open database and its folder packed into it.
void backup(TMain& main);
// "&Restore...": a backup chosen and checked, the user asked, the child windows closed, the
// data replaced and the program's tables read again; on failure the old data stays.
void restore(TMain& main);

// The question before a restore, naming when the backup was taken.
QString restoreQuestion(const BackupInfo& info);

inline const QString NoOptionsRight = QStringLiteral("You do not have rights to access options!");
inline const QString NoRestoreRight = QStringLiteral("You do not have rights to restore a backup!");

} // namespace ShellCommands
