// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/scan_analysis_wire.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace kelmarin {
namespace {

// A member added to one of these would be drawn from in the run's process and left at its
// default in the drawing process: the picture would change with --jobs. The sizes are those of
// the layout this build uses most (64-bit libstdc++); on it, a new member fails the build here
// until the encoding below carries it too.
#if defined(__GLIBCXX__) && defined(__x86_64__)
static_assert(sizeof(ScanHeader) == 160);
static_assert(sizeof(PointChoice) == 16);
static_assert(sizeof(PotentialWindow) == 8);
static_assert(sizeof(SlotSpan) == 8);
static_assert(sizeof(WindowSlots) == 24);
static_assert(sizeof(PeakResult) == 88);
static_assert(sizeof(Calibration) == 16);
static_assert(sizeof(Analyte) == 72);
static_assert(sizeof(AnalyteValue) == 128);
static_assert(sizeof(AnalytePeak) == 288);
static_assert(sizeof(ScanAnalysis) == 552);
#endif

class Writer {
public:
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void Put(T value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void Put(std::string_view text) {
        Put(static_cast<std::uint64_t>(text.size()));
        bytes_.append(text);
    }
    void Put(const std::string& text) { Put(std::string_view(text)); }
    void Put(const std::vector<double>& values) {
        Put(static_cast<std::uint64_t>(values.size()));
        if (!values.empty())
            bytes_.append(reinterpret_cast<const char*>(values.data()),
                          values.size() * sizeof(double));
    }
    void Put(QualityFlags flags) {
        std::uint32_t bits = 0;
        for (QualityFlag flag : flags.List())
            bits |= std::uint32_t{1} << static_cast<unsigned>(flag);
        Put(bits);
    }
    template <class T>
    void Put(const std::optional<T>& value) {
        Put(value.has_value());
        if (value) Put(*value);
    }
    void Put(const ScanHeader& header) {
        for (const std::string* field :
             {&header.FileLabel, &header.Date, &header.Time, &header.Aux1, &header.Aux2})
            Put(*field);
    }
    void Put(const PointChoice& point) {
        Put(point.Index);
        Put(point.Potential);
        Put(point.Current);
        Put(point.FromFallingStep);
    }
    void Put(const PotentialWindow& window) {
        Put(window.Lower);
        Put(window.Upper);
    }
    void Put(const SlotSpan& span) {
        Put(span.First);
        Put(span.Last);
    }
    void Put(const WindowSlots& slots) {
        Put(slots.Walk);
        Put(slots.StepReads);
        Put(slots.FallbackReads);
    }
    void Put(const PeakResult& peak) {
        Put(peak.MaxFound);
        Put(peak.MinFound);
        Put(peak.MaxCurrent);
        Put(peak.MinCurrent);
        Put(peak.MaxPotential);
        Put(peak.MinPotential);
        Put(peak.PeakHeight);
        Put(peak.MaxIndex);
        Put(peak.MinIndex);
        Put(peak.ViSlots);
        Put(peak.VfSlots);
    }
    void Put(const Calibration& calibration) {
        Put(calibration.Slope);
        Put(calibration.Zero);
    }
    void Put(const Analyte& analyte) {
        Put(analyte.Name);
        Put(analyte.Vi);
        Put(analyte.Vf);
        Put(analyte.Calibrated);
        Put(analyte.IsOxygen);
    }
    void Put(const AnalyteValue& value) {
        Put(value.Peak);
        Put(value.Height);
        Put(value.Concentration);
        Put(value.Flags);
    }
    void Put(const AnalytePeak& peak) {
        Put(peak.Of);
        Put(peak.Value);
        Put(peak.ViWindow);
        Put(peak.VfWindow);
        Put(peak.Maximum);
        Put(peak.Minimum);
        Put(peak.Status);
        Put(peak.Flags);
    }
    template <class T>
    void PutList(const std::vector<T>& list) {
        Put(static_cast<std::uint64_t>(list.size()));
        for (const T& item : list) Put(item);
    }

    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void Get(T& value) { std::memcpy(&value, Take(sizeof value).data(), sizeof value); }
    void Get(bool& value) {
        std::uint8_t byte = 0;
        Get(byte);
        if (byte > 1) throw std::runtime_error("a truth value that is neither 0 nor 1");
        value = byte == 1;
    }
    void Get(std::string& text) { text = Take(Count(1)); }
    void Get(std::vector<double>& values) {
        values.resize(Count(sizeof(double)));
        const std::string_view bytes = Take(values.size() * sizeof(double));
        // An empty vector's data() may be null, which memcpy must never be given.
        if (!bytes.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
    }
    void Get(QualityFlags& flags) {
        std::uint32_t bits = 0;
        Get(bits);
        flags = {};
        for (QualityFlag flag : AllQualityFlags()) {
            const std::uint32_t bit = std::uint32_t{1} << static_cast<unsigned>(flag);
            if ((bits & bit) != 0) flags.Add(flag);
            bits &= ~bit;
        }
        if (bits != 0) throw std::runtime_error("a quality flag this program does not know");
    }
    template <class T>
    void Get(std::optional<T>& value) {
        bool present = false;
        Get(present);
        value.reset();
        if (present) Get(value.emplace());
    }
    void Get(ScanHeader& header) {
        for (std::string* field :
             {&header.FileLabel, &header.Date, &header.Time, &header.Aux1, &header.Aux2})
            Get(*field);
    }
    void Get(PointChoice& point) {
        Get(point.Index);
        Get(point.Potential);
        Get(point.Current);
        Get(point.FromFallingStep);
    }
    void Get(PotentialWindow& window) {
        Get(window.Lower);
        Get(window.Upper);
    }
    void Get(SlotSpan& span) {
        Get(span.First);
        Get(span.Last);
    }
    void Get(WindowSlots& slots) {
        Get(slots.Walk);
        Get(slots.StepReads);
        Get(slots.FallbackReads);
    }
    void Get(PeakResult& peak) {
        Get(peak.MaxFound);
        Get(peak.MinFound);
        Get(peak.MaxCurrent);
        Get(peak.MinCurrent);
        Get(peak.MaxPotential);
        Get(peak.MinPotential);
        Get(peak.PeakHeight);
        Get(peak.MaxIndex);
        Get(peak.MinIndex);
        Get(peak.ViSlots);
        Get(peak.VfSlots);
    }
    void Get(Calibration& calibration) {
        Get(calibration.Slope);
        Get(calibration.Zero);
    }
    void Get(Analyte& analyte) {
        Get(analyte.Name);
        Get(analyte.Vi);
        Get(analyte.Vf);
        Get(analyte.Calibrated);
        Get(analyte.IsOxygen);
    }
    void Get(AnalyteValue& value) {
        Get(value.Peak);
        Get(value.Height);
        Get(value.Concentration);
        Get(value.Flags);
    }
    void Get(AnalytePeak& peak) {
        Get(peak.Of);
        Get(peak.Value);
        Get(peak.ViWindow);
        Get(peak.VfWindow);
        Get(peak.Maximum);
        Get(peak.Minimum);
        Get(peak.Status);
        Get(peak.Flags);
    }
    template <class T>
    void GetList(std::vector<T>& list) {
        // Every item takes a byte at least: a count beyond the bytes left is not believed.
        list.resize(Count(1));
        for (T& item : list) Get(item);
    }

    void End() const {
        if (!rest_.empty()) throw std::runtime_error("bytes past the end of the analysis");
    }

private:
    std::string_view Take(std::size_t size) {
        if (size > rest_.size()) throw std::runtime_error("the analysis is cut short");
        const std::string_view taken = rest_.substr(0, size);
        rest_.remove_prefix(size);
        return taken;
    }
    // A length, checked against what is left for items of at least `item_size` bytes.
    std::size_t Count(std::size_t item_size) {
        std::uint64_t count = 0;
        Get(count);
        if (count > rest_.size() / item_size) throw std::runtime_error("the analysis is cut short");
        return static_cast<std::size_t>(count);
    }

    std::string_view rest_;
};

}  // namespace

std::string EncodeScanAnalysis(const ScanAnalysis& analysis) {
    Writer out;
    out.Put(analysis.ReadProblem);
    out.Put(analysis.IsScan);
    out.Put(analysis.Header);
    out.Put(analysis.Potential);
    out.Put(analysis.Current);
    out.Put(analysis.SmoothedCurrent);
    out.Put(analysis.HalfWidth);
    out.Put(analysis.FileFlags);
    out.Put(analysis.FailedSetting);
    out.Put(analysis.Failure);
    out.Put(analysis.Measured);
    out.Put(analysis.Vi);
    out.Put(analysis.Vf);
    out.Put(analysis.ViWindow);
    out.Put(analysis.VfWindow);
    out.Put(analysis.Maximum);
    out.Put(analysis.Minimum);
    out.Put(analysis.Peak);
    out.Put(analysis.Status);
    out.PutList(analysis.Peaks);
    out.PutList(analysis.PeakProblems);
    return out.Take();
}

ScanAnalysis DecodeScanAnalysis(std::string_view bytes) {
    Reader in(bytes);
    ScanAnalysis analysis;
    in.Get(analysis.ReadProblem);
    in.Get(analysis.IsScan);
    in.Get(analysis.Header);
    in.Get(analysis.Potential);
    in.Get(analysis.Current);
    in.Get(analysis.SmoothedCurrent);
    in.Get(analysis.HalfWidth);
    in.Get(analysis.FileFlags);
    in.Get(analysis.FailedSetting);
    if (analysis.FailedSetting < ScanAnalysis::Setting::None ||
        analysis.FailedSetting > ScanAnalysis::Setting::Vf)
        throw std::runtime_error("a setting this program does not know");
    in.Get(analysis.Failure);
    in.Get(analysis.Measured);
    in.Get(analysis.Vi);
    in.Get(analysis.Vf);
    in.Get(analysis.ViWindow);
    in.Get(analysis.VfWindow);
    in.Get(analysis.Maximum);
    in.Get(analysis.Minimum);
    in.Get(analysis.Peak);
    in.Get(analysis.Status);
    in.GetList(analysis.Peaks);
    in.GetList(analysis.PeakProblems);
    in.End();
    return analysis;
}

}  // namespace kelmarin
