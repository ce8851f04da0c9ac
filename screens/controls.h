#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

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

}  // namespace kelmarin
