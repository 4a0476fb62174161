// Runs the UI kit's Qt Quick tests (tests/core/ui/tst_*.qml), one ctest entry
// per file, with the app's QML module and a fresh preference store.
#include "fakes/qml_warnings.h"
#include "fakes/test_support.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QtQuickTest>
#include <memory>

class UiKitSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { m_data = std::make_unique<TestDataDir>(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QmlWarnings::watchEngine(engine); // a QML warning fails the test function that caused it
        // Where the gallery test writes its picture.
        engine->rootContext()->setContextProperty(QStringLiteral("uikitOutputDir"), QDir::currentPath());
        engine->rootContext()->setContextProperty(
            QStringLiteral("uikitFixtures"),
            QUrl::fromLocalFile(sourceDir() + QStringLiteral("/tests/core/fixtures/")));
    }
    void cleanupTestCase() { m_data.reset(); }

private:
    std::unique_ptr<TestDataDir> m_data;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_uikit_qml, UiKitSetup)
#include "tst_uikit_qml.moc"
