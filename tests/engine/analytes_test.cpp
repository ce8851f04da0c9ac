// SPDX-License-Identifier: GPL-3.0-or-later
// Which analytes a run measures: the ticked rows of the peak table that convert, oxygen first,
// and every ticked row or calibration it cannot take, named with the reason.
#include "engine/analytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/peaks_table.h"

namespace kelmarin {
namespace {

using Texts = std::vector<std::string>;

// Builds a ticked row by position: name, Vi, Vf, calibration, baseline. The first three are all
// plain strings, so a changed member order would still compile and put texts in the wrong place.
// An empty slope and zero mean no calibration, and the empty last braces ask for no baseline.
PeakRowTexts Row(const std::string& name, const std::string& vi, const std::string& vf,
                 const std::string& slope = "", const std::string& zero = "") {
    return {true, name, vi, vf, {slope, zero}, {}};
}

// Takes the row by value, so it can wrap a Row(...) call in place and change only the tick.
PeakRowTexts Unticked(PeakRowTexts row) {
    row.Checked = false;
    return row;
}

// An analyte in one line, its potentials as the floats they are: "HS- 0.35 0.9 slope 2 zero 1".
std::string Described(const Analyte& analyte) {
    // The potentials are printed from the floats stored in the analyte, not from the typed text,
    // so comparing the lines also checks the rounding.
    std::string text = analyte.Name + " " + ExactNumber(analyte.Vi) + " " + ExactNumber(analyte.Vf);
    // A refused calibration leaves this empty and adds nothing to the line, while an accepted one
    // without a zero text shows as "zero 0".
    if (analyte.Calibrated) {
        text += " slope " + ExactNumber(analyte.Calibrated->Slope) + " zero " +
                ExactNumber(analyte.Calibrated->Zero);
    }
    if (analyte.IsOxygen) text += " (oxygen)";
    return text;
}

// Keeps the order of the list, so comparing the result checks the order of the analytes as well as
// their values.
Texts Described(const std::vector<Analyte>& analytes) {
    Texts texts;
    for (const Analyte& analyte : analytes) texts.push_back(Described(analyte));
    return texts;
}

// One row of the test table: `set` changes a fresh AnalysisSettings, and the other members say
// what ChooseAnalytes must return for it. Both lists are compared whole and in order, so an extra
// or missing problem fails the case.
struct ChoiceCase {
    std::string name;
    std::function<void(AnalysisSettings&)> set;
    Texts analytes;
    Texts problems;
    // True in these cases when a row other than oxygen is measured or oxygen has an accepted
    // calibration. It must be written out, even as false, in a case that sets the separator after
    // it.
    bool needs_table = false;
    std::string separator = ".";
};

// The common ending of the calibration problems, for a bad zero as well as a bad slope. The
// analyte itself stays in the list, only without its calibration.
const std::string NoSlope = "; it is shown in nA only.";

TEST(ChooseAnalytes, TickedRowsThatConvertProblemsForTheOthers) {
    const std::vector<ChoiceCase> cases = {
        {"the settings' initial state: oxygen alone",
         [](AnalysisSettings&) {},
         {"O2 0.17 0.66 (oxygen)"},
         {}},
        {"oxygen unticked and no rows: nothing",
         [](AnalysisSettings& s) { s.OxygenChecked = false; },
         {},
         {}},
        {"ticked rows after oxygen, in table order, names trimmed",
         [](AnalysisSettings& s) {
             // Spaces and tabs go from both ends of names and potentials, but the blank inside
             // "Hydrogen peroxide" stays. An exponent is accepted: "1e-1" becomes 0.1.
             s.OtherPeaks = {Row(" HS- ", "0.35", "0.9"), Row("\tFeS\t", "-0.2", "1e-1"),
                             Row("Hydrogen peroxide", " 1.5", "2 ")};
         },
         {"O2 0.17 0.66 (oxygen)", "HS- 0.35 0.9", "FeS -0.2 0.1", "Hydrogen peroxide 1.5 2"},
         {},
         true},
        {"a decimal comma, as the user's locale writes it",
         [](AnalysisSettings& s) {
             // Oxygen's texts must be rewritten too: the initial ones use a point, which does not
             // convert when the separator is a comma, and oxygen would come out as 0 and 0 as in
             // the next case.
             s.ViText = "0,17";
             s.VfText = "0,66";
             s.OtherPeaks = {Row("HS-", "0,35", "0,9", "2,5", "-0,5")};
         },
         {"O2 0.17 0.66 (oxygen)", "HS- 0.35 0.9 slope 2.5 zero -0.5"},
         {},
         true,
         ","},
        {"a decimal point where the locale writes a comma is not a number",
         [](AnalysisSettings& s) { s.OtherPeaks = {Row("HS-", "0.35", "0,9")}; },
         {"O2 0 0 (oxygen)"},
         {"'HS-' is not measured: its Vi '0.35' is not a number."},
         false,
         ","},
        {"oxygen's own Vi and Vf that do not convert are the run's to refuse",
         [](AnalysisSettings& s) {
             // Unlike a peak row with the same fault, oxygen stays in the list, with both
             // potentials 0 and no problem reported here.
             s.ViText = "abc";
             s.VfText = "";
         },
         {"O2 0 0 (oxygen)"},
         {}},
        {"potentials rounded to single precision",
         [](AnalysisSettings& s) {
             s.OxygenChecked = false;
             // Floats near 0.1 lie about 7.5e-9 apart, so the extra 1e-10 vanishes and 0.1 is
             // left; the row of threes becomes the nearest float, printed as 0.33333334.
             s.OtherPeaks = {Row("X", "0.1000000001", "0.3333333333333")};
         },
         {"X 0.1 0.33333334"},
         {},
         true},
        {"unticked rows are ignored whatever they hold",
         [](AnalysisSettings& s) {
             // Ticked, the first three would be reported for an empty name, the reserved name and
             // a bad slope. The last is valid and calibrated, and would call for the peaks table.
             s.OtherPeaks = {Unticked(Row("", "", "")), Unticked(Row("O2", "x", "y", "0", "z")),
                             Unticked(Row("HS-", "0.35", "0.9", "abc")),
                             Unticked(Row("FeS", "0.1", "0.2", "2"))};
         },
         {"O2 0.17 0.66 (oxygen)"},
         {}},
        {"an unticked row does not take its name",
         [](AnalysisSettings& s) {
             // The unticked row comes first on purpose: if it counted as a holder of the name, the
             // ticked one would be refused as a duplicate.
             s.OtherPeaks = {Unticked(Row("HS-", "0.1", "0.2")), Row("HS-", "0.35", "0.9")};
         },
         {"O2 0.17 0.66 (oxygen)", "HS- 0.35 0.9"},
         {},
         true},
        {"an empty name, or blanks only",
         [](AnalysisSettings& s) {
             // The potentials are valid, so only the name can refuse these rows. Each row gets its
             // own message, even when the texts are identical.
             s.OtherPeaks = {Row("", "0.35", "0.9"), Row(" \t ", "0.35", "0.9")};
         },
         {"O2 0.17 0.66 (oxygen)"},
         {"A ticked peak row is not measured: it has no name.",
          "A ticked peak row is not measured: it has no name."}},
        {"a name taken by an earlier row, trimmed or not",
         [](AnalysisSettings& s) {
             // Names are compared after trimming, so " HS-" collides with "HS-", and the earlier
             // row wins. Case counts: "hs-" is another name.
             s.OtherPeaks = {Row("HS-", "0.35", "0.9"), Row(" HS-", "0.1", "0.2"),
                             Row("hs-", "0.1", "0.2")};
         },
         {"O2 0.17 0.66 (oxygen)", "HS- 0.35 0.9", "hs- 0.1 0.2"},
         {"'HS-' is not measured: another row has that name."},
         true},
        {"oxygen's name, ticked or not",
         [](AnalysisSettings& s) { s.OtherPeaks = {Row("O2", "0.35", "0.9")}; },
         {"O2 0.17 0.66 (oxygen)"},
         {"'O2' is not measured: the name O2 is reserved for oxygen."}},
        {"oxygen's name with oxygen unticked",
         [](AnalysisSettings& s) {
             // The name stays reserved while oxygen is not measured, so no other row can appear
             // under it.
             s.OxygenChecked = false;
             s.OtherPeaks = {Row(" O2 ", "0.35", "0.9")};
         },
         {},
         {"'O2' is not measured: the name O2 is reserved for oxygen."}},
        {"a name whose earlier row was refused is free",
         [](AnalysisSettings& s) {
             // A name is taken only once its row is accepted. The first row fails on its Vi, so
             // the second may use the same name.
             s.OtherPeaks = {Row("HS-", "x", "0.9"), Row("HS-", "0.35", "0.9")};
         },
         {"O2 0.17 0.66 (oxygen)", "HS- 0.35 0.9"},
         {"'HS-' is not measured: its Vi 'x' is not a number."},
         true},
        {"Vi or Vf empty or not a number",
         [](AnalysisSettings& s) {
             // The whole text must convert, so the trailing x refuses "0.3x". Row E shows that
             // refused rows do not stop the ones after them.
             s.OtherPeaks = {Row("A", "", "0.9"), Row("B", "0.35", ""), Row("C", "0.3x", "0.9"),
                             Row("D", "0.35", "1e999"), Row("E", "0.35", "0.9")};
         },
         {"O2 0.17 0.66 (oxygen)", "E 0.35 0.9"},
         {"'A' is not measured: its Vi '' is not a number.",
          "'B' is not measured: its Vf '' is not a number.",
          "'C' is not measured: its Vi '0.3x' is not a number.",
          "'D' is not measured: its Vf '1e999' is not a number."},
         true},
        // A float holds neither: each would put the window where the text does not say.
        {"Vi or Vf beyond the range of a float, or too small for one but not 0",
         [](AnalysisSettings& s) {
             // The largest float is about 3.4028e38 and the smallest normal one about 1.1755e-38,
             // so G lies just inside both limits while A, B and C lie outside. D and E would round
             // to 0 though their digits are not 0; F's digits are all 0, so it is accepted and
             // keeps its sign.
             s.OtherPeaks = {Row("A", "1e39", "1.3"),      Row("B", "0.2", "-3.5e38"),
                             Row("C", "1e-39", "0.9"),     Row("D", "0.2", "1e-46"),
                             Row("E", "0.2", "1e-400"),    Row("F", "0", "-0.000e-400"),
                             Row("G", "3.4e38", "1.2e-38")};
         },
         {"O2 0.17 0.66 (oxygen)", "F 0 -0", "G 3.4e+38 1.2e-38"},
         {"'A' is not measured: its Vi '1e39' is not a number.",
          "'B' is not measured: its Vf '-3.5e38' is not a number.",
          "'C' is not measured: its Vi '1e-39' is not a number.",
          "'D' is not measured: its Vf '1e-46' is not a number.",
          "'E' is not measured: its Vf '1e-400' is not a number."},
         true},
        // The batch tool writes these messages to a terminal: a typed text cannot send escape
        // sequences through them, any more than a name can.
        {"texts in messages made safe to show",
         [](AnalysisSettings& s) {
             // Control bytes and the lone byte 9b, which is not valid UTF-8, appear as hex
             // escapes, and a quote gets a backslash because quotes enclose the text. The valid
             // two-byte micro sign passes unchanged. The literals are split because a hex escape
             // would otherwise swallow the digit or the A that follows it.
             s.OtherPeaks = {Row("A\x1b[2J", "\x1b[2J", "0.9"), Row("B", "0.1", "0.2\a"),
                             Row("C", "0.1", "0.2",
                                 "\x9b"
                                 "1m"),
                             Row("D", "0.1", "0.2", "2",
                                 "it's 1 \xc2\xb5"
                                 "A")};
         },
         {"O2 0.17 0.66 (oxygen)", "C 0.1 0.2", "D 0.1 0.2"},
         {"'A\\x1b[2J' is not measured: its Vi '\\x1b[2J' is not a number.",
          "'B' is not measured: its Vf '0.2\\x07' is not a number.",
          "'C': its calibration slope '\\x9b1m' is not a number other than 0" + NoSlope,
          "'D': its calibration zero 'it\\'s 1 \xc2\xb5"
          "A' is not a number" +
              NoSlope},
         true},
        // A message shows a name or a text of any length cut, so that a thousand of them stay
        // small; the analyte keeps its whole name.
        {"long names and texts cut in the messages",
         [](AnalysisSettings& s) {
             // The cut comes after 60 characters, so the name of 61 is the shortest that is cut.
             // The final x makes the first Vi fail, and the hundred zeros are a number but a slope
             // of 0.
             s.OtherPeaks = {Row(std::string(122880, 'n'), std::string(70, '9') + "x", "0.9"),
                             Row(std::string(61, 'm'), "0.1", "0.2", std::string(100, '0'))};
         },
         {"O2 0.17 0.66 (oxygen)", std::string(61, 'm') + " 0.1 0.2"},
         {"'" + std::string(60, 'n') + "\u2026' is not measured: its Vi '" + std::string(60, '9') +
              "\u2026' is not a number.",
          "'" + std::string(60, 'm') + "\u2026': its calibration slope '" + std::string(60, '0') +
              "\u2026' is not a number other than 0" + NoSlope},
         true},
        {"calibrations: slope with and without a zero, oxygen's too",
         [](AnalysisSettings& s) {
             // An empty or blank zero text stands for a zero current of 0.
             s.OxygenCalibration = {"4", ""};
             s.OtherPeaks = {Row("HS-", "0.35", "0.9", "0.5", "1"),
                             Row("FeS", "0.1", "0.2", " 3 ", " ")};
         },
         {"O2 0.17 0.66 slope 4 zero 0 (oxygen)", "HS- 0.35 0.9 slope 0.5 zero 1",
          "FeS 0.1 0.2 slope 3 zero 0"},
         {},
         true},
        {"oxygen calibrated alone needs the table",
         [](AnalysisSettings& s) {
             // A negative slope is accepted; only 0 and values without a usable reciprocal are
             // refused.
             s.OxygenCalibration = {"-2", "0.5"};
         },
         {"O2 0.17 0.66 slope -2 zero 0.5 (oxygen)"},
         {},
         true},
        // A subnormal slope makes 1/slope, and so every concentration, infinite.
        {"slopes that are not a number, 0, infinite or subnormal: kept in nA only",
         [](AnalysisSettings& s) {
             s.OxygenCalibration = {"0", ""};
             // Slopes are held to the range of a double, not of a float: G's 2.3e-308 is just
             // above the smallest normal double, about 2.225e-308, and its reciprocal is still
             // finite. E's 1e-320 is below it, and F's text underflows to 0. B's valid zero
             // current does not save its slope.
             s.OtherPeaks = {Row("A", "0.1", "0.2", "abc"),     Row("B", "0.1", "0.2", "-0.0", "1"),
                             Row("C", "0.1", "0.2", "1e400"),   Row("D", "0.1", "0.2", "inf"),
                             Row("E", "0.1", "0.2", "1e-320"),  Row("F", "0.1", "0.2", "-1e-400"),
                             Row("G", "0.1", "0.2", "2.3e-308")};
         },
         {"O2 0.17 0.66 (oxygen)", "A 0.1 0.2", "B 0.1 0.2", "C 0.1 0.2", "D 0.1 0.2", "E 0.1 0.2",
          "F 0.1 0.2", "G 0.1 0.2 slope 2.3e-308 zero 0"},
         {"'O2': its calibration slope '0' is not a number other than 0" + NoSlope,
          "'A': its calibration slope 'abc' is not a number other than 0" + NoSlope,
          "'B': its calibration slope '-0.0' is not a number other than 0" + NoSlope,
          "'C': its calibration slope '1e400' is not a number other than 0" + NoSlope,
          "'D': its calibration slope 'inf' is not a number other than 0" + NoSlope,
          "'E': its calibration slope '1e-320' is not a number other than 0" + NoSlope,
          "'F': its calibration slope '-1e-400' is not a number other than 0" + NoSlope},
         true},
        {"a zero that is not a number, and a zero without a slope",
         [](AnalysisSettings& s) {
             s.OxygenCalibration = {"", "3"};
             // A's slope of 2 is valid, but a bad zero drops the whole calibration; the slope is
             // not kept with a zero of 0.
             s.OtherPeaks = {Row("A", "0.1", "0.2", "2", "z"), Row("B", "0.1", "0.2", "", "1")};
         },
         {"O2 0.17 0.66 (oxygen)", "A 0.1 0.2", "B 0.1 0.2"},
         {"'O2': its calibration has a zero current but no slope" + NoSlope,
          "'A': its calibration zero 'z' is not a number" + NoSlope,
          "'B': its calibration has a zero current but no slope" + NoSlope},
         true},
        {"a bad calibration of oxygen alone writes no table",
         [](AnalysisSettings& s) {
             // What counts is an accepted calibration, not a typed one, so with no other row
             // measured no table is needed.
             s.OxygenCalibration = {"x", ""};
         },
         {"O2 0.17 0.66 (oxygen)"},
         {"'O2': its calibration slope 'x' is not a number other than 0" + NoSlope}},
        {"only refused rows write no table",
         [](AnalysisSettings& s) { s.OtherPeaks = {Row("", "0.1", "0.2", "2")}; },
         {"O2 0.17 0.66 (oxygen)"},
         {"A ticked peak row is not measured: it has no name."}},
    };
    for (const auto& c : cases) {
        // All cases share the checks below, so the name is what tells which one failed.
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no setting carries over. Cases state only what
        // differs from the initial state: oxygen ticked at 0.17 and 0.66, with no other rows.
        AnalysisSettings settings;
        c.set(settings);

        // The separator is an argument, so the comma cases run without changing the locale of the
        // process.
        const AnalyteChoice choice = ChooseAnalytes(settings, c.separator);

        EXPECT_EQ(Described(choice.Analytes), c.analytes);
        EXPECT_EQ(choice.Problems, c.problems);
        EXPECT_EQ(choice.NeedsPeaksTable(), c.needs_table);
    }
}

}  // namespace
}  // namespace kelmarin
