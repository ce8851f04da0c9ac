// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The threads that analyse a run's files ahead of it, a few files at a time, and hand each
// file's work to the run in list order.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_identity.h"
#include "engine/file_work.h"

namespace kelmarin {

// Analyses the files of a list ahead of the run, which takes their work in list order. `jobs`
// threads share the analysis: the run's own and `jobs` - 1 helper threads; with one job, the
// run's thread analyses each file as it takes it. The run's thread
// analyses whenever the file it needs is not done yet and a file is free to take, so that it
// waits only when every file it could take is in hand, and `jobs` threads keep `jobs` cores
// busy without a thread more.
//
// At most `window` files are in flight: taken by a thread, or done and not yet released by the
// run; each has a work area of its own, so memory does not grow with the list.
//
// The helper threads hold every signal blocked: a signal meant to interrupt the run (a write
// blocked on a reader, a stop) reaches the run's own thread.
//
// A listed file that is one of `own_outputs` (a report the run is writing, by whatever name) is
// read only at its turn, on the run's own thread once every earlier file's lines are written,
// as a run on one thread reads it: a thread that reaches it ahead leaves it unread, and
// before_reading is called again when it is read.
class FileWorkers {
public:
    // The files are those of `settings`, which outlives the workers.
    FileWorkers(const RunSettings& settings, std::function<void(int)> before_reading,
                FileIdentities own_outputs, int jobs, int window);
    // Waits for the files the helpers are analysing, if any, and ends the threads.
    ~FileWorkers();
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    // Returns once file `index` has been analysed, analysing files on the calling thread
    // meanwhile. Files are taken in list order, each once, and each released before the next is
    // taken; what went wrong in its analysis is raised here. The run may take the work's values
    // over until it releases the file.
    FileWork& Take(int index);
    // The run is done with the file it took last: its work area may take another file.
    void Release(int index);

private:
    struct Slot {
        FileWork work;
        // The file whose work the slot holds once it is done; -1 while none is.
        int done = -1;
        std::exception_ptr failure;
    };

    void Help(const std::stop_token& stop);
    // The next file to analyse, when the window lets one in; -1 when it does not.
    int Claim();
    // Analyses file `index` into its slot, with the lock not held, and marks it done; one of the
    // run's own outputs is read only `at_turn`.
    void Analyse(int index, std::string& path, bool at_turn);
    Slot& SlotOf(int index) { return *slots_[static_cast<std::size_t>(index) % slots_.size()]; }

    const RunSettings& settings_;
    const std::function<void(int)> before_reading_;
    const FileIdentities own_outputs_;
    const int count_;
    std::vector<std::unique_ptr<Slot>> slots_;

    std::mutex mutex_;
    std::condition_variable_any work_ready_;
    std::condition_variable done_;
    // The run's thread's path to a file; each helper has its own.
    std::string path_;
    // The next file to analyse, and the first one the run has not released.
    int next_ = 0;
    int first_held_ = 0;

    // Last, so that the threads end before what they use goes.
    std::vector<std::jthread> threads_;
};

}  // namespace kelmarin
