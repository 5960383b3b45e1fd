#pragma once

#include <QDialog>

class QTextBrowser;

// The about box: the text from about.html in the data folder, the logo and the maker's link.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* parent = nullptr);

    // The about text of the data folder, or a short built-in one when the file is missing.
    static QString AboutText();
    static QString AboutTextFrom(const QString& path);

private:
    QTextBrowser* richEditAbout_ = nullptr;
};
