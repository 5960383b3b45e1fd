/*
 * Builds the fixed-size About dialog: a rich-text browser with HTML from a data file, a logo, the
 * version, a clickable web link and a Close button, laid out on a grid. The HTML is loaded once in
 * the constructor through AboutText, which falls back to built-in text when the file cannot be
 * read.
 */
#include "about_form.h"

#include "config/folders.h"
#include "model/version.h"

#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QTextBrowser>
#include <QUrl>

namespace {
const QString kWebAddress = QStringLiteral("https://www.voltara.example/gridscope");
}

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // With the size fixed, the grid layout arranges its widgets inside 621 by 323 pixels and the
    // user cannot resize the dialog.
    setFixedSize(621, 323);
    setAutoFillBackground(true);
    // Auto-fill together with a white Window colour paints the dialog background white instead of
    // the style's default.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    richEditAbout_ = new QTextBrowser(this);
    richEditAbout_->setObjectName(QStringLiteral("richEditAbout"));
    richEditAbout_->setFrameShape(QFrame::NoFrame);
    // Links in the about HTML open in the system browser rather than navigating inside the browser
    // widget.
    richEditAbout_->setOpenExternalLinks(true);
    richEditAbout_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    richEditAbout_->setHtml(AboutText());

    auto* imageLogo = new QSvgWidget(QStringLiteral(":/art/about_logo.svg"), this);
    imageLogo->setObjectName(QStringLiteral("imageLogo"));
    imageLogo->setFixedSize(200, 80);

    auto* version = new QLabel(QStringLiteral("Version %1").arg(GridScopeVersion()), this);
    version->setAlignment(Qt::AlignRight);

    auto* linkLabel = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kWebAddress), this);
    linkLabel->setObjectName(QStringLiteral("LinkLabel1"));
    linkLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label hands each activated link to the desktop services, which open it in the user's
    // default browser.
    connect(linkLabel, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });

    auto* buttonClose = new QPushButton(QStringLiteral("&Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    connect(buttonClose, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QGridLayout(this);
    // The about text spans rows 0 to 3 of column 0; the logo, version and Close button sit on the
    // right in rows 0, 1 and 3, with the stretching row 2 pushing the button down, and the link
    // runs across both columns in row 4.
    layout->addWidget(richEditAbout_, 0, 0, 4, 1);
    layout->addWidget(imageLogo, 0, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(version, 1, 1, Qt::AlignRight | Qt::AlignTop);
    layout->setRowStretch(2, 1);
    layout->addWidget(buttonClose, 3, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->addWidget(linkLabel, 4, 0, 1, 2);
    // Column 0 takes all extra width, leaving the right column only as wide as its widgets need.
    layout->setColumnStretch(0, 1);
}

QString TAboutForm::AboutTextFrom(const QString& path)
{
    QFile file(path);
    // The file is decoded as UTF-8 whatever the user's locale.
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    // A missing about file must not keep the program from starting.
    return QStringLiteral("<h2>GridScope</h2><p>Power quality analysis for the RT4410 and KLS8000 analyzers.</p>"
                          "<p>Version %1</p>")
        .arg(GridScopeVersion());
}

QString TAboutForm::AboutText()
{
    // The folder service resolves which copy of about.html is read.
    return AboutTextFrom(VSystemFolders::Instance().GetDataFile(QStringLiteral("about.html")));
}
