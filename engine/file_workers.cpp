// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_workers.h"

#include <pthread.h>

#include <csignal>
#include <utility>

namespace kelmarin {
namespace {

// Blocks every signal in the calling thread while it lives; threads started meanwhile keep that.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous_);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

FileWorkers::FileWorkers(const RunSettings& settings, std::function<void(int)> before_reading,
                         FileIdentities own_outputs, int jobs, int window)
    : settings_(settings),
      before_reading_(std::move(before_reading)),
      own_outputs_(std::move(own_outputs)),
      count_(static_cast<int>(settings.Texts.FileNames.size())) {
    for (int i = 0; i < window; ++i) slots_.push_back(std::make_unique<Slot>());
    const AllSignalsBlocked blocked;
    for (int i = 1; i < jobs; ++i) {
        threads_.emplace_back([this](const std::stop_token& stop) { Help(stop); });
    }
}

FileWorkers::~FileWorkers() {
    for (std::jthread& thread : threads_) thread.request_stop();
    // The waits are on work_ready_ with the stop token, which wakes them.
    threads_.clear();
}

void FileWorkers::Help(const std::stop_token& stop) {
    // One path for every file this thread reads: no allocation per file once it is long enough.
    std::string path;
    while (true) {
        int index = -1;
        {
            std::unique_lock lock(mutex_);
            // Once the run has ended, no file is taken, even one the window would still let in.
            const auto claimed = [&] { return !stop.stop_requested() && (index = Claim()) >= 0; };
            if (!work_ready_.wait(lock, stop, claimed)) return;
        }
        Analyse(index, path, false);
        done_.notify_one();
    }
}

int FileWorkers::Claim() {
    const int window = static_cast<int>(slots_.size());
    if (next_ >= count_ || next_ >= first_held_ + window) return -1;
    return next_++;
}

void FileWorkers::Analyse(int index, std::string& path, bool at_turn) {
    Slot& slot = SlotOf(index);
    slot.work.found.held_back = false;
    std::exception_ptr failure;
    try {
        if (before_reading_) before_reading_(index);
        const AnalysisSettings& texts = settings_.Texts;
        path.assign(texts.Directory)
            .append("/")
            .append(texts.FileNames[static_cast<std::size_t>(index)]);
        const bool hold_back = !at_turn && !own_outputs_.Empty();
        AnalyseFile(path, settings_, slot.work.area, slot.work.found,
                    hold_back ? &own_outputs_ : nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    slot.failure = failure;
    slot.done = index;
}

FileWork& FileWorkers::Take(int index) {
    Slot& slot = SlotOf(index);
    std::unique_lock lock(mutex_);
    while (slot.done != index) {
        const int claimed = Claim();
        if (claimed < 0) {
            // Every file the window lets in is taken; only a helper can bring `index` now.
            done_.wait(lock, [&] { return slot.done == index; });
            break;
        }
        lock.unlock();
        // The run's thread taking the very file it needs reads it at its turn.
        Analyse(claimed, path_, claimed == index);
        lock.lock();
    }
    if (slot.work.found.held_back) {
        // One of the run's own outputs, reached ahead: read now, with every earlier file's lines
        // written. The slot is the run's until it releases the file; no helper touches it.
        lock.unlock();
        Analyse(index, path_, true);
        lock.lock();
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    return slot.work;
}

void FileWorkers::Release(int index) {
    {
        const std::lock_guard lock(mutex_);
        SlotOf(index).done = -1;
        first_held_ = index + 1;
    }
    // One more file fits in the window.
    work_ready_.notify_one();
}

}  // namespace kelmarin
