#pragma once

#include <QApplication>

// Shows an error that escapes an event handler in a standard error box and carries on, so one
// bad file or failed write never ends the program.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    static void ShowError(QWidget* parent, const QString& message);
};
