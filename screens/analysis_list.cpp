// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/analysis_list.h"

#include "engine/output_names.h"

namespace kelmarin {
namespace {

// The reports of an earlier run in the same directory would each take a replicate's place and
// shift every later sample. Compared exactly, as the run names them; the user can still drag
// one in on purpose.
bool IsReportName(const QString& name) {
    return name == QLatin1String(SummaryReportName) || name == QLatin1String(PlotReportName) ||
           name == QLatin1String(PeaksTableName);
}

}  // namespace

QString AnalysisList::CounterText() const {
    return QStringLiteral("    ") + QString::number(Count());
}

void AnalysisList::Clear() {
    entries_.clear();
    start_enabled_ = false;
}

bool AnalysisList::AcceptsDrop(bool from_file_list, const QString& selected_name) const {
    return from_file_list && !entries_.contains(selected_name, Qt::CaseSensitive);
}

void AnalysisList::Drop(const QString& selected_name) {
    entries_.append(selected_name);
    if (Count() > 0) start_enabled_ = true;
}

void AnalysisList::RemoveLast() {
    const int count = Count();
    if (count > 0) entries_.removeLast();
    if (count == 1) start_enabled_ = false;
}

void AnalysisList::AddAll(const QStringList& file_list) {
    QStringList names = file_list;
    names.removeIf(IsReportName);
    for (int i = 0; i < names.size(); ++i) {
        if (i < Count()) {
            entries_[i] = names[i];
        } else {
            entries_.append(names[i]);
        }
    }
    if (Count() >= 2) start_enabled_ = true;
}

}  // namespace kelmarin
