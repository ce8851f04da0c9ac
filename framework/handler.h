// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the windows run their event handlers: an exception a handler raises is shown in the error
// box and never reaches the event loop.

#include <QObject>
#include <QString>
#include <exception>
#include <utility>

#include "framework/error_box.h"

namespace kelmarin {

// Runs one event handler. An exception ends the handler where it was raised, leaving done what
// was done, and is shown in the error box: no exception ever reaches the event loop.
template <class Handler>
void RunHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unexpected error"));
    }
}

// Connects `signal` of `sender` to the handler `Receiver::*handler(QObject* sender)`, run
// through RunHandler. The signal's own arguments are not passed on.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection Bind(Sender* sender, Signal signal, Receiver* receiver,
                             void (Receiver::*handler)(QObject*)) {
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler] {
        RunHandler([&] { (receiver->*handler)(sender); });
    });
}

}  // namespace kelmarin
