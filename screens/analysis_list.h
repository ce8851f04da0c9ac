// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules of the file selection screen's list of files to analyse, as plain operations on
// texts, apart from the window so that they can be checked on their own.

#include <QString>
#include <QStringList>

namespace kelmarin {

// The list of files to be analysed on the file selection screen, with the rules that change it
// and decide whether Start may be pressed. Plain operations on texts; the screen shows the
// result.
class AnalysisList {
public:
    const QStringList& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool StartEnabled() const { return start_enabled_; }

    // Four blanks, then the number of entries.
    QString CounterText() const;

    // Empties the list; Start is disabled.
    void Clear();
    // Whether a drag may drop `selected_name` here: only from the file list, and only a name
    // the list does not hold yet, compared exactly.
    bool AcceptsDrop(bool from_file_list, const QString& selected_name) const;
    // Appends the dropped name; one entry is enough for Start.
    void Drop(const QString& selected_name);
    // Removes the last entry, if any; removing the only one disables Start.
    void RemoveLast();
    // Puts entry i of the file list, without the run's two report names, at position i,
    // replacing or appending; two entries are needed for Start to be enabled by it.
    void AddAll(const QStringList& file_list);

private:
    QStringList entries_;
    bool start_enabled_ = false;
};

}  // namespace kelmarin
