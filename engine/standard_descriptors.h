// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What main does first in both programs, so that a closed standard descriptor or a file size
// limit cannot send output into the wrong file or end the process part-way.

namespace kelmarin {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed. Call it first in main,
// before anything opens a file: a process started with standard output closed would otherwise
// give that number to the next file it opens, and its printed lines would go into that file.
// Ends the process when /dev/null cannot be opened, as it could not then go on safely.
void OpenStandardDescriptors();

// Makes a write past the file size limit (ulimit -f) fail with EFBIG, as a write to a full disk
// fails, instead of ending the process with SIGXFSZ: the outputs then take the way of a failed
// write (the reports say what they lost, other outputs keep their old files and leave no
// temporary file). Call it in main before anything is written.
void IgnoreFileSizeSignal();

}  // namespace kelmarin
