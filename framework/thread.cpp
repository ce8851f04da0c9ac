/*
 * Starting the thread leads through run to Execute; self-deletion hangs on the finished signal,
 * connected at most once however often requested.
 */
#include "framework/thread.h"

namespace kelmarin {

Thread::Thread() = default;

void Thread::SetFreeOnTerminate(bool free) {
    if (free) {
        connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    } else {
        disconnect(this, &QThread::finished, this, &QObject::deleteLater);
    }
}

void Thread::run() {
    Execute();
}

}  // namespace kelmarin
