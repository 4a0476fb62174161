#pragma once

#include <QString>

// Every test program runs with a home folder of its own: before main(), HOME
// and the XDG folders are pointed at a fresh temporary folder, so nothing a
// test opens by default (the data folder, caches, settings) is the user's.
// A program started by a test inherits its parent's folder. The folder goes
// when the program that made it ends.
namespace TestHome {
// The temporary home folder of this test run.
QString root();
} // namespace TestHome
