// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/screens/support/screen_suite.h"

#include <QCoreApplication>
#include <QTimer>

namespace kelmarin::test_support {
namespace {

Application* suite_application = nullptr;
QtMessageHandler previous_handler = nullptr;

void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Matched by its beginning only; everything else goes on to the handler that was there before.
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

void PrepareScreenSuite(Application& application) {
    suite_application = &application;
    Application::SetTitle(QStringLiteral("Kelmarin"));
}

void FilterPlatformNoise() {
    // To be called once: a second call would store DropPlatformNoise as its own predecessor, and
    // it would then call itself without end.
    previous_handler = qInstallMessageHandler(DropPlatformNoise);
}

Application& SuiteApplication() {
    // PrepareScreenSuite must have run first, since the pointer is null until then.
    return *suite_application;
}

void ForgetExitRequest() {
    // exit() acts only on a running loop, so it is queued before exec() starts one.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

LoopEnd RunUntilEnd(const std::function<int()>& loop, const std::function<void()>& first) {
    LoopEnd end;
    // Only the timeout clears this, so it tells a hang from a failed check, though both exit with
    // 1.
    end.ended = true;
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [&] {
        end.ended = false;
        QCoreApplication::exit(1);
    });
    give_up.start(HangBoundMs);
    // Queued, so that first() runs inside the loop started below.
    QTimer::singleShot(0, [&] {
        first();
        // A failed check leaves no way out of the loop but this one.
        if (QTest::currentTestFailed()) QCoreApplication::exit(1);
    });
    end.code = loop();
    return end;
}

}  // namespace kelmarin::test_support
