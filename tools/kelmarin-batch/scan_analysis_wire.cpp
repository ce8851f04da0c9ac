// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/scan_analysis_wire.h"

#include <array>
#include <concepts>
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
static_assert(sizeof(PotentialRange) == 8);
static_assert(sizeof(BaselineSetting) == 20);
static_assert(sizeof(BaselineModel) == 64);
static_assert(sizeof(BaselinePeak) == 208);
static_assert(sizeof(BaselineDrawing) == 176);
static_assert(sizeof(Analyte) == 96);
static_assert(sizeof(AnalyteValue) == 336);
static_assert(sizeof(AnalytePeak) == 704);
static_assert(sizeof(ScanAnalysis) == 552);
#endif

// The structs that go across, each as the list of its members in the order they go: one list
// serves both ways, so that the encoding and the decoding cannot disagree.
template <class T, class Struct>
concept Is = std::same_as<std::remove_const_t<T>, Struct>;

// `io` is a Writer or a Reader. The Writer passes const structs and the Reader mutable ones; Is
// ignores the const, so one overload takes both. Swapping two members in a list changes the byte
// format for both directions at once.
void Across(auto& io, Is<ScanHeader> auto& header) {
    io(header.FileLabel, header.Date, header.Time, header.Aux1, header.Aux2);
}
void Across(auto& io, Is<PointChoice> auto& point) {
    io(point.Index, point.Potential, point.Current, point.FromFallingStep);
}
void Across(auto& io, Is<PotentialWindow> auto& window) {
    io(window.Lower, window.Upper);
}
void Across(auto& io, Is<SlotSpan> auto& span) {
    io(span.First, span.Last);
}
void Across(auto& io, Is<WindowSlots> auto& slots) {
    io(slots.Walk, slots.StepReads, slots.FallbackReads);
}
void Across(auto& io, Is<PeakResult> auto& peak) {
    io(peak.MaxFound, peak.MinFound, peak.MaxCurrent, peak.MinCurrent, peak.MaxPotential,
       peak.MinPotential, peak.PeakHeight, peak.MaxIndex, peak.MinIndex, peak.ViSlots,
       peak.VfSlots);
}
void Across(auto& io, Is<Calibration> auto& calibration) {
    io(calibration.Slope, calibration.Zero);
}
void Across(auto& io, Is<PotentialRange> auto& range) {
    io(range.From, range.To);
}
void Across(auto& io, Is<BaselineSetting> auto& setting) {
    io(setting.Method, setting.Left, setting.Right);
}
void Across(auto& io, Is<BaselineModel> auto& model) {
    io(model.Method, model.Origin, model.Scale, model.Coefficients, model.Rate);
}
void Across(auto& io, Is<BaselinePeak> auto& peak) {
    io(peak.Setting, peak.Model, peak.PeakSlot, peak.Potential, peak.Height, peak.Area, peak.Width,
       peak.Noise, peak.SignalToNoise, peak.EdgePeak);
}
void Across(auto& io, Is<BaselineDrawing> auto& drawing) {
    io(drawing.Method, drawing.Potential, drawing.Baseline, drawing.Current,
       drawing.RegionPotential, drawing.RegionBaseline, drawing.RegionCurrent,
       drawing.PeakPotential, drawing.PeakCurrent, drawing.PeakBaseline);
}
void Across(auto& io, Is<Analyte> auto& analyte) {
    io(analyte.Name, analyte.Vi, analyte.Vf, analyte.Calibrated, analyte.IsOxygen,
       analyte.Baseline);
}
void Across(auto& io, Is<AnalyteValue> auto& value) {
    io(value.Peak, value.Quantities, value.Flags, value.Baseline);
}
void Across(auto& io, Is<AnalytePeak> auto& peak) {
    io(peak.Of, peak.Value, peak.ViWindow, peak.VfWindow, peak.Maximum, peak.Minimum, peak.Status,
       peak.Flags, peak.Baseline);
}
// The root of the format: encoding and decoding both start from this list, and members that are
// structs lead back to the lists above through Put or Get.
void Across(auto& io, Is<ScanAnalysis> auto& analysis) {
    io(analysis.ReadProblem, analysis.IsScan, analysis.Header, analysis.Potential, analysis.Current,
       analysis.SmoothedCurrent, analysis.HalfWidth, analysis.FileFlags, analysis.FailedSetting,
       analysis.Failure, analysis.Measured, analysis.Vi, analysis.Vf, analysis.ViWindow,
       analysis.VfWindow, analysis.Maximum, analysis.Minimum, analysis.Peak, analysis.Status,
       analysis.Peaks, analysis.PeakProblems);
}

// What travels as its raw object bytes. bool and enums count too; the Reader has closer overloads
// for those whose values it checks.
template <class T>
concept Scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// Appends each value to one growing string. Overload choice decides the form: scalars raw,
// containers behind a count or a presence byte, and other types through their Across list, which
// calls back into operator().
class Writer {
public:
    // The comma fold runs left to right, so the bytes follow the order of the member list.
    void operator()(const auto&... values) { (Put(values), ...); }

    // Moves the buffer out, so it is the last call on a Writer.
    std::string Take() { return std::move(bytes_); }

private:
    template <Scalar T>
    void Put(T value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Put(const std::string& text) {
        Put(static_cast<std::uint64_t>(text.size()));
        bytes_.append(text);
    }
    // No count is written, since N is part of the type on both sides: four doubles take 32 bytes.
    template <std::size_t N>
    void Put(const std::array<double, N>& values) {
        for (double value : values) Put(value);
    }
    // Gives the same bytes as the list template below, but copies the numbers in one block. Three
    // doubles take 8 + 24 = 32 bytes.
    void Put(const std::vector<double>& values) {
        Put(static_cast<std::uint64_t>(values.size()));
        if (!values.empty())
            bytes_.append(reinterpret_cast<const char*>(values.data()),
                          values.size() * sizeof(double));
    }
    // Each flag sets the bit numbered by its enum value, so a flag of value 3 adds 8. Values must
    // stay below 32 to fit the word.
    void Put(QualityFlags flags) {
        std::uint32_t bits = 0;
        for (QualityFlag flag : flags.List())
            bits |= std::uint32_t{1} << static_cast<unsigned>(flag);
        Put(bits);
    }
    // A presence byte, then the value only if there is one: an empty optional double takes 1 byte,
    // a filled one 9.
    template <class T>
    void Put(const std::optional<T>& value) {
        Put(value.has_value());
        if (value) Put(*value);
    }
    template <class T>
    void Put(const std::vector<T>& list) {
        Put(static_cast<std::uint64_t>(list.size()));
        for (const T& item : list) Put(item);
    }
    // The constraint keeps scalars out, leaving this overload to the structs that have an Across
    // list.
    template <class T>
    requires(!Scalar<T>) void Put(const T& value) { Across(*this, value); }

    std::string bytes_;
};

// Takes values off the front of a view in the order the Writer put them there. Each Get must
// consume exactly what the matching Put wrote, or everything after it is read from the wrong
// place. The view is not a copy, so the bytes must outlive the Reader.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    void operator()(auto&... values) { (Get(values), ...); }

    // Meant for after the last value: bytes left over mean that the two sides did not agree on the
    // format.
    void End() const {
        if (!rest_.empty()) throw std::runtime_error("bytes past the end of the analysis");
    }

private:
    template <Scalar T>
    void Get(T& value) {
        std::memcpy(&value, Take(sizeof value).data(), sizeof value);
    }
    // Read as a number first, because a bool holding any other bit pattern is undefined behaviour.
    // Optionals read their presence byte through here too.
    void Get(bool& value) {
        std::uint8_t byte = 0;
        Get(byte);
        if (byte > 1) throw std::runtime_error("a truth value that is neither 0 nor 1");
        value = byte == 1;
    }
    // The range test relies on None being the first setting and Vf the last; one added outside
    // them is refused until the bounds move.
    void Get(ScanAnalysis::Setting& setting) {
        std::underlying_type_t<ScanAnalysis::Setting> number = 0;
        Get(number);
        setting = static_cast<ScanAnalysis::Setting>(number);
        if (setting < ScanAnalysis::Setting::None || setting > ScanAnalysis::Setting::Vf)
            throw std::runtime_error("a setting this program does not know");
    }
    void Get(BaselineMethod& method) {
        std::underlying_type_t<BaselineMethod> number = 0;
        Get(number);
        method = static_cast<BaselineMethod>(number);
        // Exponential has to remain the highest method: one numbered above it would be encoded but
        // refused here.
        if (method > BaselineMethod::Exponential)
            throw std::runtime_error("a baseline method this program does not know");
    }
    template <std::size_t N>
    void Get(std::array<double, N>& values) {
        for (double& value : values) Get(value);
    }
    void Get(std::string& text) { text = Take(Count(1)); }
    void Get(std::vector<double>& values) {
        // Count has already checked the length against the bytes left, so a corrupt count throws
        // before any memory is reserved for it.
        values.resize(Count(sizeof(double)));
        const std::string_view bytes = Take(values.size() * sizeof(double));
        // An empty vector's data() may be null, which memcpy must never be given.
        if (!bytes.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
    }
    void Get(QualityFlags& flags) {
        std::uint32_t bits = 0;
        Get(bits);
        flags = {};
        // Each known flag clears its bit whether it was set or not, so what remains in `bits`
        // belongs to no flag in AllQualityFlags. A flag missing from that list would make decoding
        // throw.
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
        // Drops any earlier value, so an absent one ends up empty; a present one is built by
        // default and then filled in place.
        value.reset();
        if (present) Get(value.emplace());
    }
    template <class T>
    void Get(std::vector<T>& list) {
        // Every item takes a byte at least: a count beyond the bytes left is not believed.
        list.resize(Count(1));
        for (T& item : list) Get(item);
    }
    template <class T>
    requires(!Scalar<T>) void Get(T& value) { Across(*this, value); }

    // The one place where bytes are consumed, so its length check covers every read. The returned
    // view points into the caller's bytes and is copied from at once by the Get overloads.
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
        // Dividing avoids the overflow that count * item_size could run into. With 20 bytes left
        // and items of 8, 20 / 8 = 2, so a count of 3 is refused.
        if (count > rest_.size() / item_size) throw std::runtime_error("the analysis is cut short");
        return static_cast<std::size_t>(count);
    }

    std::string_view rest_;
};

}  // namespace

// The bytes carry no version or type mark, so only a program with the same lists and type layouts
// can read them.
std::string EncodeScanAnalysis(const ScanAnalysis& analysis) {
    Writer out;
    out(analysis);
    return out.Take();
}

ScanAnalysis DecodeScanAnalysis(std::string_view bytes) {
    Reader in(bytes);
    // Filled member by member; if a read throws, the half-filled analysis is discarded and the
    // caller gets none.
    ScanAnalysis analysis;
    in(analysis);
    in.End();
    return analysis;
}

}  // namespace kelmarin
