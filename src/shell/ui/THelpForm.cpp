/*
 * Shows the user guide built into the program in a top-level window, with a text browser under a
 * row of navigation buttons. showContents reuses the help form already owned by the anchor's
 * outermost window, or makes one, then loads the contents page and brings the window forward. The
 * browser shrinks images wider than PictureWidth down to that width.
 */
#include "shell/ui/THelpForm.h"

#include "shell/ui/Icons.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Screenshots are taken at the full screen's size; in the help window they are scaled
// down to fit beside the text.
class GuideBrowser : public QTextBrowser
{
public:
    // The document calls this for each resource a page refers to. Only valid image resources are
    // examined; everything else is returned as the base class loaded it.
    QVariant loadResource(int type, const QUrl& name) override
    {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource || !resource.isValid())
            return resource;
        QImage image;
        // A resource that converts to bytes is decoded from them; anything else is read as a ready
        // QImage.
        if (resource.canConvert<QByteArray>())
            image.loadFromData(resource.toByteArray());
        else
            image = resource.value<QImage>();
        // An image that failed to decode, or already fits, is returned untouched. Example: a
        // 1440-pixel-wide screenshot comes back 720 wide with its height halved.
        if (image.isNull() || image.width() <= THelpForm::PictureWidth)
            return resource;
        return image.scaledToWidth(THelpForm::PictureWidth, Qt::SmoothTransformation);
    }
};

QPushButton* button(const QString& text, const char* name, const char* icon)
{
    auto* b = new QPushButton(Icons::get(QLatin1String(icon)), text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QUrl THelpForm::contents()
{
    // The guide is built into the UI library; a static library's resources are registered
    // by hand.
    Q_INIT_RESOURCE(guide);
    return QUrl(QStringLiteral("qrc:/docs/guide/index.md"));
}

THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("THelpForm"));
    setWindowTitle(QStringLiteral("Keystead Help"));
    m_browser = new GuideBrowser;
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);

    QPushButton* home = button(QStringLiteral("&Contents"), "contentsButton", "go-home");
    QPushButton* back = button(QStringLiteral("&Back"), "backButton", "go-previous");
    QPushButton* forward = button(QStringLiteral("&Forward"), "forwardButton", "go-next");
    QPushButton* close = button(QStringLiteral("Close"), "closeButton", "window-close");
    back->setEnabled(false);
    forward->setEnabled(false);
    // setSource adds the contents page to the history, so Back returns to the page the user left.
    connect(home, &QPushButton::clicked, this, [this] { m_browser->setSource(contents()); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Back and Forward start disabled and then follow the browser's history.
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(home);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    resize(PictureWidth + 120, 640);
}

THelpForm* THelpForm::showContents(QWidget* anchor)
{
    QWidget* root = anchor ? anchor->window() : nullptr;
    // Only a help form that is a direct child of the outermost window is reused, so each main
    // window has one. With no anchor, every call makes a new parentless form.
    THelpForm* help =
        root ? root->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!help)
        help = new THelpForm(root);
    // The page is reloaded even in a reused window, so help always reopens at the contents page.
    help->m_browser->setSource(contents(), QTextDocument::MarkdownResource);
    help->show();
    // show() alone does not restore a minimized window.
    if (help->isMinimized())
        help->showNormal();
    help->raise();
    help->activateWindow();
    help->m_browser->setFocus();
    return help;
}
