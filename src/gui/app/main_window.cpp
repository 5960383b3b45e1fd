#include "main_window.h"

#include "model/version.h"

#include <QMdiArea>

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(CaptionText());
    setMinimumSize(623, 540);
    resize(884, 663);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(mdiArea_);
}

QString TMainWindow::CaptionText()
{
    return QStringLiteral("Voltara Power Analyzer Version: ") + GridScopeVersion();
}
