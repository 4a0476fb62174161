/*
 * Supplies the entry point as a macro, so that a benchmark source only registers its cases and
 * expands the macro once, at file scope.
 */
#pragma once

// The main() of every benchmark program: Qt needs its application object
// before the app's code runs.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The application object is made first and lives until main returns, so it outlasts the
// benchmarks. Initialize() takes the flags it knows out of argc and argv before the run.
#define SUMAVEL_BENCHMARK_MAIN()                                                                                       \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
