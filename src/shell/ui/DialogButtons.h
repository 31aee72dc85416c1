#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;

// The OK and Cancel buttons every dialog ends with: "okButton" (the default, pressed by Enter
// wherever the focus is but on another button) runs the dialog's own accept(), so its checks
// apply; "cancelButton" rejects, as Escape does.
QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okText = QStringLiteral("&OK"),
                                  const QString& cancelText = QStringLiteral("&Cancel"));

// A button named NAME (its objectName) that Enter never presses for being focused: the
// dialog's own default button keeps Enter.
QPushButton* namedButton(const QString& text, const char* name);
