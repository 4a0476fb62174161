// fixture_server --port N [--root DIR] [--token T]: serves the recorded HTTP answers of
// tests/fixtures/http/ on 127.0.0.1 until stopped, printing each request.
#include "fakes/fixture_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Built before parser.process(app), which reads the arguments from it and ends the program
    // itself on --help or an unknown option.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves tests/fixtures/http/ on 127.0.0.1."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."), QStringLiteral("N"),
                      QStringLiteral("0")});
    parser.addOption({QStringLiteral("root"), QStringLiteral("Folder of the recorded answers."), QStringLiteral("DIR"),
                      FixtureServer::defaultRoot()});
    parser.addOption({QStringLiteral("token"),
                      QStringLiteral("Bearer token the assistant endpoint requires (none: any request)."),
                      QStringLiteral("TOKEN")});
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    // toUInt clears ok for text that is no number and for negative ones. 70000 converts cleanly,
    // so the range test must stop it here, before the quint16 cast below would turn it into 4464.
    // A bad port exits with 2, a failed listen with 1.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "fixture_server: --port needs a number from 0 to 65535\n");
        return 2;
    }
    FixtureServer server(parser.value(QStringLiteral("root")));
    server.setAssistantToken(parser.value(QStringLiteral("token")));
    QString error;
    if (!server.listen(quint16(port), &error)) {
        std::fprintf(stderr, "fixture_server: %s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(&server, &FixtureServer::requested, [](const QString &request) {
        std::printf("fixture_server: GET %s\n", qPrintable(request));
        std::fflush(stdout);
    });
    std::printf("fixture_server: serving %s at %s\n", qPrintable(parser.value(QStringLiteral("root"))),
                qPrintable(server.baseUrl()));
    // Standard output is block-buffered when it goes to a pipe, so without the flush a waiting
    // script would not see this line while exec() runs.
    std::fflush(stdout);
    return app.exec();
}
