#pragma once

// The main function of every QtTest program: QTEST_MAIN and
// QTEST_GUILESS_MAIN with QML warnings made fatal (see qml_warnings.h).
#include "qml_warnings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

#define SUMAVEL_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        QGuiApplication app(argc, argv);                                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QmlWarnings::exec(&tc, argc, argv);                                                                     \
    }

#define SUMAVEL_TEST_GUILESS_MAIN(TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QTest::Internal::callInitMain<TestObject>();                                                                   \
        QCoreApplication app(argc, argv);                                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QmlWarnings::exec(&tc, argc, argv);                                                                     \
    }
