/*
 * Builds a test program's main function from macros that differ only in the application class. The
 * application is made first and the test object second, so the object is destroyed first, and the
 * value QmlWarnings::exec returns becomes the exit code.
 */
#pragma once

// The main function of every QtTest program: QTEST_MAIN and
// QTEST_GUILESS_MAIN with QML warnings made fatal (see qml_warnings.h).
#include "qml_warnings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

// callInitMain runs the test class's static initMain(), if it has one, before the application
// exists: the place for settings that its constructor reads.
#define SUMAVEL_TEST_MAIN_WITH(Application, TestObject)                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        Application app(argc, argv);                                                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QmlWarnings::exec(&tc, argc, argv);                                                                     \
    }

#define SUMAVEL_TEST_MAIN(TestObject) SUMAVEL_TEST_MAIN_WITH(QGuiApplication, TestObject)
// QCoreApplication loads no platform plugin, so such a test cannot use windows.
#define SUMAVEL_TEST_GUILESS_MAIN(TestObject) SUMAVEL_TEST_MAIN_WITH(QCoreApplication, TestObject)
