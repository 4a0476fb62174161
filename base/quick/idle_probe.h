#pragma once

class QQuickWindow;

// The idle benchmark's probe (bench/bench_idle.cpp). When SUMAVEL_IDLE_PROBE
// holds "SETTLE_MS,MEASURE_MS", the window is left alone for SETTLE_MS, then
// its frames, the process's wake-ups (voluntary context switches of all its
// threads)
// and processor time are counted for MEASURE_MS and printed as one line
//   "<name>: idle frames F wakeups W cpu-ms C rss-kb R peak-fps P"
// (P: the most frames drawn within any quarter of a second, times four)
// after which the application quits. Without the variable nothing happens.
namespace IdleProbe {
void install(QQuickWindow *window, const char *name);
// The process's resident memory now and at its highest, in kB (-1 when
// unknown).
long residentKb();
long peakResidentKb();
}
