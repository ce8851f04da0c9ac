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

FileWorkers::FileWorkers(std::string directory, const std::vector<std::string>& names,
                         const ScanSettings& settings, std::function<void(int)> before_reading,
                         int jobs, int window)
    : directory_(std::move(directory)),
      names_(names),
      settings_(settings),
      before_reading_(std::move(before_reading)),
      count_(static_cast<int>(names.size())) {
    for (int i = 0; i < window; ++i) slots_.push_back(std::make_unique<Slot>());
    const AllSignalsBlocked blocked;
    for (int i = 0; i < jobs; ++i) {
        threads_.emplace_back([this](const std::stop_token& stop) { Work(stop); });
    }
}

FileWorkers::~FileWorkers() {
    for (std::jthread& thread : threads_) thread.request_stop();
    // The waits are on work_ready_ with the stop token, which wakes them.
    threads_.clear();
}

void FileWorkers::Work(const std::stop_token& stop) {
    const int window = static_cast<int>(slots_.size());
    // One path for every file this thread reads: no allocation per file once it is long enough.
    std::string path;
    while (true) {
        int index = 0;
        {
            std::unique_lock lock(mutex_);
            if (!work_ready_.wait(lock, stop,
                                  [&] { return next_ < count_ && next_ < first_held_ + window; })) {
                return;
            }
            index = next_++;
        }
        Slot& slot = SlotOf(index);
        std::exception_ptr failure;
        try {
            if (before_reading_) before_reading_(index);
            path.assign(directory_).append("/").append(names_[static_cast<std::size_t>(index)]);
            AnalyseFile(path, settings_, slot.work);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            slot.failure = failure;
            slot.done = index;
        }
        done_.notify_one();
    }
}

const FileWork& FileWorkers::Take(int index) {
    Slot& slot = SlotOf(index);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return slot.done == index; });
    if (slot.failure) std::rethrow_exception(slot.failure);
    return slot.work;
}

void FileWorkers::Release(int index) {
    {
        const std::lock_guard lock(mutex_);
        SlotOf(index).done = -1;
        first_held_ = index + 1;
    }
    work_ready_.notify_all();
}

}  // namespace kelmarin
