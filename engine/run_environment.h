// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run takes from the process around it: the locale's separator and time of day, and the
// hooks through which callers and tests stop or hold it.

#include <functional>
#include <string>

namespace kelmarin {

// What a run takes from the user's locale: the decimal separator of the result lines and of
// Vi and Vf, and the time of day stamped on the summary report. A caller that may need to stop
// the run also says how to learn of that; the run looks before each file.
struct RunEnvironment {
    std::string decimal_separator = ".";
    std::function<std::string()> time_of_day;
    std::function<bool()> stop_requested;
    // Called with the 0-based index before each file, before the stop request is looked at: a
    // test holds a run open here, at a point it chooses, for as long as it needs.
    std::function<void(int)> before_file;
    // Called with the 0-based index on the thread that analyses the file, before it reads it;
    // with more than one job, a worker thread, ahead of before_file. A test holds one worker
    // here to make the others finish later files first.
    std::function<void(int)> before_reading;
    // Called once the run holds the reports' locks, before it empties them or reads a file: a
    // run refused by the lock never gets here, so what opens the run's other outputs waits
    // for this.
    std::function<void()> reports_locked;

    // The process's current C locale, which the programs set from the environment at start-up.
    static RunEnvironment FromUserLocale();
};

// The local time of day in the locale's time format (strftime's "%X"); empty if that fails.
std::string LocalTimeOfDay();

}  // namespace kelmarin
