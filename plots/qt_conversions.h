// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's texts and value lists turned into Qt's types, for the plots.

#include <QString>
#include <QVector>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarin {

// Texts from the files and the engine, for the screen: bytes that are not UTF-8 show as
// replacement marks.
inline QString Text(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline QVector<double> Values(const std::vector<double>& values) {
    return QVector<double>(values.begin(), values.end());
}

}  // namespace kelmarin
