// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/flag_texts.h"

#include <QStringList>

#include "engine/quoted_excerpt.h"
#include "plots/qt_conversions.h"

namespace kelmarin {
namespace {

// A heading is one line wide at most: longer lines are cut at both ends of the plot.
constexpr qsizetype LineLength = 100;

// The meanings after `lead` (which ends in ": "), joined by "; ", a new line started after the
// lead's ":" or a ";" wherever the next meaning would make the line longer than a heading can
// show: a lead that names an analyte of a long name leaves little room on its line.
QString Meanings(const QString& lead, QualityFlags flags) {
    QString text = lead;
    qsizetype line_start = 0;
    bool first = true;
    for (QualityFlag flag : flags.List()) {
        const QString meaning = Text(FlagMeaning(flag));
        const bool wrap = text.size() - line_start + (first ? 0 : 2) + meaning.size() > LineLength;
        if (first && wrap) text = text.trimmed() + QStringLiteral("\n");
        if (!first) text += wrap ? QStringLiteral(";\n") : QStringLiteral("; ");
        if (wrap) line_start = text.size();
        text += meaning;
        first = false;
    }
    return text;
}

// Each analyte's line names it, so the file's flags are said once rather than on every line.
QString EveryAnalyteFlags(const ScanAnalysis& analysis) {
    QStringList lines;
    if (analysis.FileFlags.Any())
        lines << Meanings(QStringLiteral("Flags of the file: "), analysis.FileFlags);
    for (const AnalytePeak& peak : analysis.Peaks) {
        if (!peak.Flags.Any()) continue;
        lines << Meanings(QStringLiteral("Flags of %1: ").arg(Text(ShownName(peak.Of.Name))),
                          peak.Flags);
    }
    return lines.join(QStringLiteral("\n"));
}

}  // namespace

QString FlagsHeading(const ScanAnalysis& analysis) {
    if (analysis.Peaks.size() > 1) return EveryAnalyteFlags(analysis);
    QualityFlags flags = analysis.FileFlags;
    if (!analysis.Peaks.empty()) flags.Add(analysis.Peaks.front().Flags);
    if (!flags.Any()) return QString();
    return Meanings(QStringLiteral("Flags: "), flags);
}

}  // namespace kelmarin
