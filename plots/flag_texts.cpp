// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/flag_texts.h"

#include <QStringList>

#include "plots/qt_conversions.h"

namespace kelmarin {
namespace {

QString Meanings(QualityFlags flags) {
    return Text(FlagMeanings(flags));
}

// Each analyte's line names it, so the file's flags are said once rather than on every line.
QString EveryAnalyteFlags(const ScanAnalysis& analysis) {
    QStringList lines;
    if (analysis.FileFlags.Any())
        lines << QStringLiteral("Flags of the file: ") + Meanings(analysis.FileFlags);
    for (const AnalytePeak& peak : analysis.Peaks) {
        if (!peak.Flags.Any()) continue;
        lines << QStringLiteral("Flags of %1: %2").arg(Text(peak.Of.Name), Meanings(peak.Flags));
    }
    return lines.join(QStringLiteral("\n"));
}

}  // namespace

QString FlagsHeading(const ScanAnalysis& analysis) {
    if (analysis.Peaks.size() > 1) return EveryAnalyteFlags(analysis);
    QualityFlags flags = analysis.FileFlags;
    if (!analysis.Peaks.empty()) flags.Add(analysis.Peaks.front().Flags);
    if (!flags.Any()) return QString();
    return QStringLiteral("Flags: ") + Meanings(flags);
}

}  // namespace kelmarin
