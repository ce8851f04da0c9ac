#include "screens/analysis_list.h"

namespace kelmarin {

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
    for (int i = 0; i < file_list.size(); ++i) {
        if (i < Count()) {
            entries_[i] = file_list[i];
        } else {
            entries_.append(file_list[i]);
        }
    }
    if (Count() >= 2) start_enabled_ = true;
}

}  // namespace kelmarin
