// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/explorable_plot.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace kelmarin {
namespace {

// Of the range shown, this much again on each side, so that no point sits on the frame.
constexpr double Margin = 0.05;

// The range of everything drawn on `axis`, if anything is.
bool DataRange(QCPAxis* axis, QCPRange& range) {
    bool any = false;
    for (QCPAbstractPlottable* plottable : axis->plottables()) {
        if (!plottable->visible()) continue;
        bool found = false;
        const QCPRange part = plottable->keyAxis() == axis ? plottable->getKeyRange(found)
                                                           : plottable->getValueRange(found);
        if (!found) continue;
        if (any) {
            range.expand(part);
        } else {
            range = part;
            any = true;
        }
    }
    return any;
}

void ShowRange(QCPAxis* axis, QCPRange range) {
    double pad = range.size() * Margin;
    // A single value: a small range around it, in proportion to its size.
    if (pad == 0.0) pad = std::max(std::fabs(range.center()) * Margin, 0.5);
    axis->setRange(range.lower - pad, range.upper + pad);
}

// Assistive technology announces a plot as a chart rather than as an anonymous area.
QAccessibleInterface* PlotAccessible(const QString&, QObject* object) {
    if (auto* plot = qobject_cast<ExplorablePlot*>(object))
        return new QAccessibleWidget(plot, QAccessible::Chart);
    return nullptr;
}

}  // namespace

ExplorablePlot::ExplorablePlot(QWidget* parent) : QCustomPlot(parent) {
    static std::once_flag factory;
    std::call_once(factory, [] { QAccessible::installFactory(PlotAccessible); });
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    connect(this, &QCustomPlot::mouseDoubleClick, this, [this] { ShowFullView(); });
}

QCPTextElement* ExplorablePlot::AddHeading(const QString& name, int point_size, bool bold) {
    plotLayout()->insertRow(rows_above_);
    auto* heading = new QCPTextElement(
        this, QString(), QFont(font().family(), point_size, bold ? QFont::Bold : QFont::Normal));
    heading->setObjectName(name);
    plotLayout()->addElement(rows_above_++, 0, heading);
    return heading;
}

void ExplorablePlot::AddLegendRow() {
    legend->setVisible(true);
    legend->setFont(QFont(font().family(), 8));
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    axisRect()->insetLayout()->take(legend);
    plotLayout()->insertRow(rows_above_);
    plotLayout()->addElement(rows_above_, 0, legend);
    plotLayout()->setRowStretchFactor(rows_above_++, 0.001);
}

void ExplorablePlot::ShowFullView() {
    for (QCPAxis* axis : {xAxis, yAxis}) {
        QCPRange range;
        bool any = DataRange(axis, range);
        if (axis == xAxis) {
            for (const QCPRange& extra : extent_) {
                if (any) {
                    range.expand(extra);
                } else {
                    range = extra;
                    any = true;
                }
            }
        }
        if (any) ShowRange(axis, range);
    }
    replot();
}

}  // namespace kelmarin
