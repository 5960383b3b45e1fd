#include "app/main_window.h"
#include "app/power_quality_form.h"
#include "support/samples.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir();
        samples_ = new QStringList(WriteKls8000Samples(folder_->path()));
        *samples_ << WriteRt4410Samples(folder_->path());
    }
    static void TearDownTestSuite()
    {
        delete samples_;
        delete folder_;
    }
    void SetUp() override
    {
        window_ = std::make_unique<TMainWindow>();
        window_->SetErrorReporter([this](const QString& message) { errors_ << message; });
        window_->show();
    }
    QString Sample(const QString& name) const
    {
        for (const QString& path : *samples_)
            if (QFileInfo(path).fileName() == name)
                return path;
        ADD_FAILURE() << "no sample " << name.toStdString();
        return {};
    }
    bool Enabled(const char* button) const { return window_->ToolButton(QString::fromLatin1(button))->isEnabled(); }

    static QTemporaryDir* folder_;
    static QStringList* samples_;
    std::unique_ptr<TMainWindow> window_;
    QStringList errors_;
};
QTemporaryDir* MainWindow::folder_ = nullptr;
QStringList* MainWindow::samples_ = nullptr;

TEST_F(MainWindow, EachSampleOpensInOneTabNamedAfterTheFile)
{
    ASSERT_FALSE(samples_->isEmpty());
    int tabs = 0;
    for (const QString& path : *samples_) {
        TPowerQualityForm* view = window_->OpenRecordingFile(path);
        ASSERT_NE(view, nullptr) << path.toStdString();
        ++tabs;
        EXPECT_EQ(window_->TabBar()->count(), tabs);
        EXPECT_EQ(window_->TabBar()->tabText(tabs - 1), QFileInfo(path).fileName());
        EXPECT_EQ(window_->TabBar()->currentIndex(), tabs - 1);
        EXPECT_EQ(window_->ActiveRecordingView(), view);
        const bool monitor = path.contains(QLatin1String("monitor"));
        EXPECT_EQ(Enabled("toolButtonCreateReport"), monitor) << path.toStdString();
        EXPECT_TRUE(Enabled("toolButtonExport"));
    }
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(MainWindow, SameFileTwiceGivesTwoTabsAndClosingTheLastHidesTheTabs)
{
    const QString path = Sample(QStringLiteral("kls8000_monitor.pqa"));
    window_->OpenRecordingFile(path);
    window_->OpenRecordingFile(path);
    ASSERT_EQ(window_->TabBar()->count(), 2);
    EXPECT_EQ(window_->TabBar()->tabText(0), window_->TabBar()->tabText(1));
    EXPECT_TRUE(window_->TabBar()->isVisible());

    window_->MdiArea()->closeActiveSubWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->TabBar()->count(), 1);
    window_->MdiArea()->closeActiveSubWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->TabBar()->count(), 0);
    EXPECT_FALSE(window_->TabBar()->isVisible());
    EXPECT_FALSE(Enabled("toolButtonCreateReport"));
    EXPECT_FALSE(Enabled("toolButtonExport"));
    EXPECT_TRUE(Enabled("toolButtonOpenFile"));
}

TEST_F(MainWindow, MalformedFileShowsTheErrorAndLeavesNoTab)
{
    QFile source(Sample(QStringLiteral("kls8000_harmonics.pqa")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString broken = folder_->filePath(QStringLiteral("BROKEN.PQA"));
    QFile target(broken);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(bytes.left(bytes.size() - 500));
    target.close();

    EXPECT_EQ(window_->OpenRecordingFile(broken), nullptr);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_.first().startsWith(QStringLiteral("BROKEN.PQA:"))) << errors_.first().toStdString();
    EXPECT_EQ(window_->TabBar()->count(), 0);
    EXPECT_TRUE(window_->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindow, UnknownFilesSayWhatIsWrong)
{
    struct Case {
        QString name;
        QByteArray bytes; // no file at all when null
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("notes.txt"), "hello", QStringLiteral("notes.txt: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("notes.pqa"), "hello, world", QStringLiteral("notes.pqa: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("empty.pqa"), QByteArray(""), QStringLiteral("empty.pqa: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("noise.pqa"), QByteArray("\xff\xfe\x01\x80\x13\x37\x00\x42", 8),
         QStringLiteral("noise.pqa: not a recording of the RT4410 or KLS8000")},
        {QStringLiteral("missing.pqa"), QByteArray(), QStringLiteral("missing.pqa: no such file")},
    };
    for (const Case& c : cases) {
        const QString path = folder_->filePath(c.name);
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        errors_.clear();
        EXPECT_EQ(window_->OpenRecordingFile(path), nullptr) << c.name.toStdString();
        EXPECT_EQ(errors_, QStringList{c.message});
    }
    EXPECT_EQ(window_->TabBar()->count(), 0);
}

TEST_F(MainWindow, OneDeviceLocatorAtMost)
{
    window_->OpenRecordingFile(Sample(QStringLiteral("kls8000_monitor.pqa")));
    window_->toolButtonLocateDevicesClick();
    QWidget* locator = window_->DeviceLocator();
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->windowTitle(), QStringLiteral("Device Locator"));
    EXPECT_FALSE(Enabled("toolButtonExport")) << "the locator is active";
    window_->OpenRecordingFile(Sample(QStringLiteral("kls8000_harmonics.pqa")));
    window_->toolButtonLocateDevicesClick();
    EXPECT_EQ(window_->DeviceLocator(), locator);
    EXPECT_EQ(window_->TabBar()->count(), 3);
    EXPECT_EQ(window_->MdiArea()->activeSubWindow()->widget(), locator);
    EXPECT_EQ(window_->TabBar()->currentIndex(), 1);
}

TEST_F(MainWindow, CaptionCarriesTheVersion)
{
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Voltara Power Analyzer Version: 1.0.0"));
    EXPECT_FALSE(window_->ToolButton(QStringLiteral("toolButtonHelp"))->isVisible());
    EXPECT_FALSE(window_->TabBar()->isVisible());
}

} // namespace
