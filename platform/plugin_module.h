#pragma once

#include <QFunctionPointer>
#include <QString>

// App's optional modules: shared modules built and installed beside App's own
// library (build/lib, <prefix>/lib/sumavel/lib) that hold what needs a heavy
// library (Qt Multimedia, Qt Pdf, FFmpeg). None is linked: each is loaded the
// first time its feature is used, so that a start loads and relocates none of
// them before its first frame.
//
// A module has one entry point, an extern "C" function. A module that cannot
// be loaded (missing, not a library, without its entry point) gives nullptr
// and one log line, "<component>: cannot load <path>: <reason>", written once
// per module and process; the caller carries on without the feature.
namespace PluginModule {

// The folder the modules are looked for in: the one App's library was
// loaded from.
QString directory();

// The entry point of the module file in directory(), loaded at the first
// call for its path; thread-safe.
QFunctionPointer entryPoint(const QString &fileName, const char *symbol, const char *component);

template<typename Function>
Function entryPoint(const QString &fileName, const char *symbol, const char *component)
{
    return reinterpret_cast<Function>(entryPoint(fileName, symbol, component));
}

// Tests: another folder to look in; an empty one gives back App's own.
void setDirectoryForTesting(const QString &folder);

} // namespace PluginModule
