// SPDX-License-Identifier: GPL-3.0-or-later
// What a keyboard user hears while moving through a plot window with Tab.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace kelmarin::test_support {

// Presses Tab `count` times from the focused widget and gives the name read out for each widget
// reached: the accessible name set on it, or else the name its interface gives (a button's
// text). A combo box's interface gives its current text, so the name set comes first.
inline QStringList NamesAlongTab(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focused);
        names << (!focused->accessibleName().isEmpty() ? focused->accessibleName()
                  : accessible != nullptr              ? accessible->text(QAccessible::Name)
                                                       : QString());
    }
    return names;
}

}  // namespace kelmarin::test_support
