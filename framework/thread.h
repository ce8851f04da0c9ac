#pragma once

#include <QThread>
#include <atomic>

namespace kelmarin {

// A worker thread created suspended: it runs Execute once Resume is called, at the priority
// set before. Terminate only asks it to stop; Execute decides when to look. With
// SetFreeOnTerminate the object deletes itself, on the thread that created it, once Execute has
// returned; hold it in a QPointer to learn that.
class Thread : public QThread {
    Q_OBJECT

public:
    Thread();

    void SetFreeOnTerminate(bool free);
    void SetPriority(Priority priority) { priority_ = priority; }
    void Resume() { start(priority_); }
    void Terminate() { stop_requested_.store(true); }
    bool Terminated() const { return stop_requested_.load(); }

protected:
    virtual void Execute() = 0;

private:
    void run() final;

    Priority priority_ = NormalPriority;
    std::atomic<bool> stop_requested_{false};
};

}  // namespace kelmarin
