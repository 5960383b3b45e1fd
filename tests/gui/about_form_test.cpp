/*
 * Checks that the about text is read from the given HTML file, that a missing file falls back to
 * text naming GridScope, and that the form opens titled About with non-empty text.
 */
#include "app/about_form.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

TEST(AboutBox, ReadsTheDataFileAndFallsBackWhenItIsMissing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("about.html"));
    EXPECT_TRUE(TAboutForm::AboutTextFrom(path).contains(QStringLiteral("GridScope"))) << "missing file";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>Our own words</p>");
    file.close();
    EXPECT_EQ(TAboutForm::AboutTextFrom(path), QStringLiteral("<p>Our own words</p>"));

    TAboutForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("About"));
    EXPECT_FALSE(form.findChild<QTextBrowser*>(QStringLiteral("richEditAbout"))->toPlainText().isEmpty());
}
