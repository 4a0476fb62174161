#pragma once
// Every test program sees this header first (the test main's compile
// options force it in). Qt's QTRY_ macros give up after 5 s, which a busy
// machine or a sanitizer build can spend on a single page push; a wait in a
// test is for an event, so the plain forms wait up to 30 s here. A condition
// that holds ends the wait at once, so passing tests take no longer.
#include <QtTest/qtestcase.h>

#define SUMAVEL_TEST_WAIT_MS 30000

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, SUMAVEL_TEST_WAIT_MS)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, SUMAVEL_TEST_WAIT_MS)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, SUMAVEL_TEST_WAIT_MS)
