// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/run_selection.h"

namespace kelmarin {

// Keeps the choice of replicates left out and emits Changed only when a call really alters it.
void RunSelection::SetFlaggedLeftOut(bool left_out) {
    if (leave_out_.Flagged == left_out) return;
    leave_out_.Flagged = left_out;
    emit Changed();
}

void RunSelection::SetUnticked(int position, bool unticked) {
    // insert().second is false for a position already there, and erase() returns 0 for one that
    // was not.
    const bool changed = unticked ? leave_out_.Unticked.insert(position).second
                                  : leave_out_.Unticked.erase(position) != 0;
    if (changed) emit Changed();
}

void RunSelection::ForgetUnticked() {
    if (leave_out_.Unticked.empty()) return;
    leave_out_.Unticked.clear();
    emit Changed();
}

}  // namespace kelmarin
