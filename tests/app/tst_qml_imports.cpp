// Every module a QML file of ours imports resolves with the packages that
// scripts/setup installs, and so do the modules those modules load: the
// file dialog's own pages, for one, import Qt.labs.folderlistmodel, which
// only shows when the user opens the dialog.
#include "fakes/test_main.h"
#include "fakes/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The modules a QML file imports by name (directory and URL imports are left out).
QStringList importsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(uR"(^\s*import\s+([A-Za-z_][\w.]*))"_s, QRegularExpression::MultilineOption);
    QStringList modules;
    for (auto it = line.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
        modules << it.next().captured(1);
    return modules;
}

// The "import" and "depends" lines of a module's qmldir.
QStringList qmldirImports(const QString &dir)
{
    QFile file(dir + u"/qmldir"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList modules;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QStringList words = QString::fromUtf8(raw).simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 2 && (words[0] == u"import"_s || words[0] == u"depends"_s))
            modules << words[1];
    }
    return modules;
}

} // namespace

class TestQmlImports : public QObject
{
    Q_OBJECT

private slots:
    void everyImportResolves()
    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QStringList paths;
        for (QString path : engine.importPathList()) {
            if (path.startsWith(u"qrc:"_s))
                path = path.mid(3);
            paths << path;
        }
        paths << QLibraryInfo::path(QLibraryInfo::QmlImportsPath);

        // Where a module lives, or an empty text when nothing provides it.
        auto locate = [&](const QString &module) -> QString {
            const QString relative = QString(module).replace(u'.', u'/');
            for (const QString &base : std::as_const(paths)) {
                const QString dir = base + u'/' + relative;
                if (QFile::exists(dir + u"/qmldir"_s))
                    return dir;
            }
            return {};
        };

        // Our files, then every module they reach.
        QList<std::pair<QString, QString>> queue; // module, the file that imports it
        const QString root = sourceDir();
        QVERIFY(!root.isEmpty());
        int ours = 0;
        for (const QString &folder : {u"app"_s, u"core"_s, u"features"_s, u"screens"_s, u"companions"_s, u"host"_s, u"tests"_s}) {
            QDirIterator it(root + u'/' + folder, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                ++ours;
                for (const QString &module : importsOf(file))
                    queue.append({module, file});
            }
        }
        QVERIFY(ours > 100);

        QSet<QString> seen;
        QStringList unresolved;
        while (!queue.isEmpty()) {
            const auto [module, importer] = queue.takeFirst();
            if (seen.contains(module))
                continue;
            seen.insert(module);
            const QString dir = locate(module);
            if (dir.isEmpty()) {
                unresolved << module + u" (imported by "_s + QDir(root).relativeFilePath(importer) + u')';
                continue;
            }
            if (dir.startsWith(u':'))
                continue; // our own module, scanned above
            for (const QString &next : qmldirImports(dir))
                queue.append({next, dir + u"/qmldir"_s});
            // The module's own files and the implementation modules its plugin
            // loads at run time (QtQuick.Dialogs.quickimpl); other nested
            // modules count only where something imports them. Style variants
            // (+Material/...) load only with their style, and "designer"
            // folders only in Qt Creator's form editor.
            QStringList folders{dir};
            while (!folders.isEmpty()) {
                const QString current = folders.takeFirst();
                for (const QFileInfo &entry : QDir(current).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
                    if (entry.isDir()) {
                        if (entry.fileName().startsWith(u'+') || entry.fileName() == u"designer"_s)
                            continue;
                        if (QFile::exists(entry.filePath() + u"/qmldir"_s)) {
                            if (entry.fileName().endsWith(u"impl"_s))
                                queue.append({module + u'.' + entry.fileName(), dir + u"/qmldir"_s});
                            continue;
                        }
                        folders << entry.filePath();
                    } else if (entry.suffix() == u"qml"_s) {
                        for (const QString &next : importsOf(entry.filePath()))
                            queue.append({next, entry.filePath()});
                    }
                }
            }
        }
        qInfo("checked %d files of ours and %lld modules", ours, qint64(seen.size()));
        QVERIFY2(unresolved.isEmpty(), qPrintable(u"not installed: "_s + unresolved.join(u", "_s)));
        QVERIFY(seen.contains(u"Qt.labs.folderlistmodel"_s));
    }
};

SUMAVEL_TEST_GUILESS_MAIN(TestQmlImports)
#include "tst_qml_imports.moc"
