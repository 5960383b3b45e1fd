/*
 * Turns any VError or std::exception that escapes an event handler into a message in an error box
 * and lets the program carry on. The failing event then counts as unhandled.
 */
#include "application.h"

#include "model/errors.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const VError& error) {
        ShowError(activeWindow(), error.Message());
    } catch (const std::exception& error) {
        ShowError(activeWindow(), QString::fromLocal8Bit(error.what()));
    }
    // This is reached only after a caught exception, so the failed event reports false.
    return false;
}

void TApplication::ShowError(QWidget* parent, const QString& message)
{
    // Deferred, so the box never opens inside the handler that failed.
    QTimer::singleShot(0, qApp, [parent = QPointer<QWidget>(parent), message] {
        QMessageBox::critical(parent.data(), QStringLiteral("Error"), message);
    });
}
