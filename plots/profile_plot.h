// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The profile: a run's samples of one analyte, their averages with error bars and their
// replicates, along a header field or the sample number.

#include "plots/explorable_plot.h"
#include "plots/profile_data.h"

namespace kelmarin {

struct ProfileView {
    enum class ErrorBars { StandardError, StandardDeviation };
    ErrorBars Bars = ErrorBars::StandardError;
    // Sediment and water-column profiles are read with depth down the page: the samples' axis
    // then runs vertically, growing downwards, and the analyte runs across.
    bool DepthDownwards = false;
};

// The samples of a run, for one analyte: each sample's AVG with its SE (or SD) as error bars, and
// its kept replicates as small rings over the bars, along the header field or the sample number
// the profile stands along. Flagged replicates are drawn as crosses, those unticked in the
// Results window as pale diamonds, and the average of a sample whose statistics include a
// flagged one is marked by a square; the subtitle says how many replicates the statistics leave
// out, and when the samples stand at their numbers because the field asked for is not a number.
//
// The parts carry object names: the headings "title" and "subtitle", the graphs "averages",
// "replicates", "flagged replicates", "unticked replicates" and "flagged averages" (only when
// there are any), the error bars "error bars", and the item "message" for a run without
// completed samples. The replicates' graphs lie on the layer "replicates", above the bars.
class ProfilePlot : public ExplorablePlot {
    Q_OBJECT

public:
    explicit ProfilePlot(QWidget* parent = nullptr);

    // Replaces what the plot shows, in its full view.
    void ShowProfile(const Profile& profile, const ProfileView& view);

    // The axis the samples stand along, and the axis of the analyte's values, in the current
    // view: in uM for concentrations, otherwise in nA.
    QCPAxis* SampleAxis() const { return sample_axis_; }
    QCPAxis* ValueAxis() const { return value_axis_; }

private:
    void Orient(const Profile& profile, const ProfileView& view);
    void ShowSamples(const Profile& profile, const ProfileView& view);
    void ShowMarks(const QString& name, const QString& entry, const QCPScatterStyle& style,
                   const QVector<double>& positions, const QVector<double>& values);

    QCPTextElement* title_;
    QCPTextElement* subtitle_;
    QCPAxis* sample_axis_ = nullptr;
    QCPAxis* value_axis_ = nullptr;
};

}  // namespace kelmarin
