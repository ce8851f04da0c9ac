// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the views of one run leave out of their statistics, shared by the Results window and the
// Profile window so that both always count the same replicates.

#include <QObject>

#include "engine/sample_recount.h"

namespace kelmarin {

// The kept replicates that every view of one run leaves out of its statistics: those unticked in
// the Results window, and the flagged ones while Leave out flagged is ticked there or in the
// Profile window. The windows of a run share one, so that the table, its saved copy, the profile
// and its pictures always count the same replicates.
class RunSelection : public QObject {
    Q_OBJECT

public:
    const LeaveOut& LeftOut() const { return leave_out_; }

    void SetFlaggedLeftOut(bool left_out);
    // Leaves the kept replicate at list position `position` out by hand, or counts it again.
    void SetUnticked(int position, bool unticked);
    // For another run, whose list positions are other files: every replicate counted again.
    // Leaving the flagged out stays as it was chosen.
    void ForgetUnticked();

signals:
    void Changed();

private:
    LeaveOut leave_out_;
};

}  // namespace kelmarin
