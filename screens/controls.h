// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the windows make their controls with: each at a fixed place under its object name and
// accessible name, and the order in which Tab visits them.

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <initializer_list>

namespace kelmarin {

// Creates a control of type W on `parent` at a fixed place, named `name` for the program and
// `accessible` for assistive tools.
template <class W>
W* Place(QWidget* parent, const char* name, const QRect& geometry, const QString& accessible = {}) {
    auto* control = new W(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    if (!accessible.isEmpty()) control->setAccessibleName(accessible);
    return control;
}

inline QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& caption,
                          const QRect& geometry) {
    auto* label = Place<QLabel>(parent, name, geometry, caption);
    label->setText(caption);
    return label;
}

inline QPushButton* PlaceButton(QWidget* parent, const char* name, const QString& caption,
                                const QRect& geometry) {
    auto* button = Place<QPushButton>(parent, name, geometry, caption);
    button->setText(caption);
    button->setAutoDefault(false);
    return button;
}

// Sets the tab order of `controls`, first to last.
inline void SetTabChain(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous != nullptr) QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

}  // namespace kelmarin
