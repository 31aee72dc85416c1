#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

// The help window: the user guide (docs/guide, built into the program), with its contents
// page, links between pages, Back and Forward. One per main window, kept once opened.
class THelpForm : public QWidget
{
    Q_OBJECT
public:
    // The guide's contents page.
    static QUrl contents();
    // The widest a picture of the guide is shown; wider ones are scaled down to it.
    static constexpr int PictureWidth = 720;

    // Opens the help window of ANCHOR's outermost window (made the first time) at the
    // contents page and brings it to the front.
    static THelpForm* showContents(QWidget* anchor);

    QTextBrowser* browser() const { return m_browser; }

private:
    explicit THelpForm(QWidget* parent);

    QTextBrowser* m_browser;
};
