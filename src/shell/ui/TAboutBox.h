#pragma once

#include <QDialog>

// "About Marbleway Keystead": the program's picture, its name, the maker and the version.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent);
};
