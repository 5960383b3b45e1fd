#pragma once

#include <QMainWindow>

class QMdiArea;

// The application's frame: tool bar, one tab per child window, the MDI area.
class TMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainWindow(QWidget* parent = nullptr);

    static QString CaptionText();

private:
    QMdiArea* mdiArea_ = nullptr;
};
