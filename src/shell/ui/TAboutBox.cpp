/*
 * Builds the fixed-size about dialog: the splash picture scaled down, the product name in large
 * bold, the version from programVersion(), the maker, and one default OK button that accepts the
 * dialog.
 */
#include "shell/ui/TAboutBox.h"

#include "shell/Version.h"
#include "shell/ui/Splash.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About Marbleway Keystead"));

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("pictureLabel"));
    // Scaled to 300 pixels wide with smooth filtering, keeping the picture's proportions.
    picture->setPixmap(Splash::picture().scaledToWidth(300, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("Keystead 2008"));
    name->setObjectName(QStringLiteral("productLabel"));
    QFont big = name->font();
    big.setBold(true);
    // Bold and one and a half times the dialog font's point size, so the name stands above the
    // other lines.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    name->setFont(big);
    auto* version = new QLabel(QStringLiteral("Version ") + programVersion());
    version->setObjectName(QStringLiteral("versionLabel"));
    auto* maker = new QLabel(QStringLiteral("Marbleway "));
    maker->setObjectName(QStringLiteral("makerLabel"));
    for (QLabel* l : {name, version, maker})
        l->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->setCenterButtons(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(maker);
    layout->addWidget(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
