#include "app/application.h"
#include "app/main_window.h"

#include "model/names.h"

#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("GridScope"));
    TApplication::setOrganizationName(QStringLiteral("Voltara"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Power quality analysis for the RT4410 and KLS8000 analyzers."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Recordings to open (.pqa, .csv)."), QStringLiteral("[FILE...]"));
    parser.process(app);

    VPqaNames::Instance(); // the name tables are built before any window shows
    TMainWindow window;
    window.show();
    for (const QString& file : parser.positionalArguments())
        window.OpenRecordingFile(file);
    return TApplication::exec();
}
