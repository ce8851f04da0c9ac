// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back what a plot draws, and what the reports say, for the plots' tests.
#pragma once

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <charconv>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelmarin::test_support {

using Points = std::vector<std::pair<double, double>>;

// The part of `plot` with the object name `name`; the test stops when there is none.
template <class Part>
Part* Find(const QCustomPlot& plot, const char* name) {
    auto* part = plot.findChild<Part*>(QString::fromLatin1(name));
    if (part == nullptr) ADD_FAILURE() << "no " << name;
    return part;
}

template <class Part>
bool Has(const QCustomPlot& plot, const char* name) {
    return plot.findChild<Part*>(QString::fromLatin1(name)) != nullptr;
}

inline Points GraphPoints(const QCPGraph* graph) {
    Points points;
    if (graph == nullptr) return points;
    for (const QCPGraphData& point : *graph->data()) points.emplace_back(point.key, point.value);
    return points;
}

inline Points CurvePoints(const QCPCurve* curve) {
    Points points;
    if (curve == nullptr) return points;
    for (const QCPCurveData& point : *curve->data()) points.emplace_back(point.key, point.value);
    return points;
}

// The text of the item or heading named `name`.
inline std::string ItemText(const QCustomPlot& plot, const char* name) {
    const QString object = QString::fromLatin1(name);
    if (const auto* heading = plot.findChild<QCPTextElement*>(object))
        return heading->text().toStdString();
    const auto* text = Find<QCPItemText>(plot, name);
    return text == nullptr ? std::string() : text->text().toStdString();
}

// The words of a report line: a summary line splits into label, date, the two words of the
// time, Aux1, Aux2, Vi, Vf, O2, then AVG, SD and SE on a sample's last file, and the status.
inline std::vector<std::string> Words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A report number as a reader of the report takes it.
inline double Number(const std::string& text) {
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

}  // namespace kelmarin::test_support
