// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_work.h"

namespace kelmarin {

// Worker threads that analyse the files of a list ahead of the run, which takes their work in
// list order. At most `window` files are in flight: taken by a worker, or done and not yet
// released by the run; each has a work area of its own, so memory does not grow with the list.
//
// The threads hold every signal blocked: a signal meant to interrupt the run (a write blocked on
// a reader, a stop) reaches the run's own thread.
class FileWorkers {
public:
    FileWorkers(std::string directory, const std::vector<std::string>& names,
                const ScanSettings& settings, std::function<void(int)> before_reading, int jobs,
                int window);
    // Waits for the file a worker is analysing, if any, and ends the threads.
    ~FileWorkers();
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    // Waits until file `index` has been analysed. Files are taken in list order, each once, and
    // each released before the next is taken; what went wrong in a worker is raised here.
    const FileWork& Take(int index);
    // The run is done with the file it took last: its work area may take another file.
    void Release(int index);

private:
    struct Slot {
        FileWork work;
        // The file whose work the slot holds once it is done; -1 while none is.
        int done = -1;
        std::exception_ptr failure;
    };

    void Work(const std::stop_token& stop);
    Slot& SlotOf(int index) { return *slots_[static_cast<std::size_t>(index) % slots_.size()]; }

    const std::string directory_;
    const std::vector<std::string>& names_;
    const ScanSettings settings_;
    const std::function<void(int)> before_reading_;
    const int count_;
    std::vector<std::unique_ptr<Slot>> slots_;

    std::mutex mutex_;
    std::condition_variable_any work_ready_;
    std::condition_variable done_;
    // The next file to analyse, and the first one the run has not released.
    int next_ = 0;
    int first_held_ = 0;

    // Last, so that the threads end before what they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace kelmarin
