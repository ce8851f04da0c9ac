// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every screen suite shares: the program's application object, set up as the program sets
// it up, the offscreen platform's noise filtered out, and the bound on waits.

#include <QtTest>
#include <functional>

#include "framework/application.h"

namespace kelmarin::test_support {

// The bound of every wait that remains: it only keeps a hung test from hanging the suite, and is
// never the time the awaited work takes.
inline constexpr int HangBoundMs = 5 * 60 * 1000;

// Titles the application as the program does.
void PrepareScreenSuite(Application& application);
// Drops the offscreen platform's complaints that it cannot raise windows or hint sizes, which it
// repeats on every show. Called from initTestCase: QtTest installs its own message handler
// when the suite starts.
void FilterPlatformNoise();
// The application object of the running suite.
Application& SuiteApplication();

// EXIT asks the application to end, which makes every later modal box return at once; a pass
// through the application's own loop forgets that request.
void ForgetExitRequest();

struct LoopEnd {
    bool ended = false;  // by the program, not by the test giving up after the hang bound
    int code = -1;       // what the loop returned
};

// Runs `loop`, a message loop (the program's life, or its application's loop), with `first` as
// its first event, until the program ends it. A check failed in `first` ends the loop too.
LoopEnd RunUntilEnd(const std::function<int()>& loop, const std::function<void()>& first);

}  // namespace kelmarin::test_support

// A suite's main: the program's own application object, prepared as above.
#define KELMARIN_SCREEN_TEST_MAIN(TestClass)                     \
    int main(int argc, char** argv) {                            \
        kelmarin::Application application(argc, argv);           \
        kelmarin::test_support::PrepareScreenSuite(application); \
        TestClass test;                                          \
        return QTest::qExec(&test, argc, argv);                  \
    }
