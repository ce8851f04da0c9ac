// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding a widget by its accessible name through the accessibility tree, as a screen reader
// does; how the suites find the plots.

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace kelmarin::test_support {

// The widget that assistive technology finds under `window` by the accessible name `name`, as
// a screen reader walks the tree; only one it reports as visible. Null when there is none.
inline QObject* FindAccessible(QWidget* window, const QString& name) {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    QList<QAccessibleInterface*> waiting{root};
    while (!waiting.isEmpty()) {
        QAccessibleInterface* node = waiting.takeFirst();
        if (node == nullptr) continue;
        if (node->text(QAccessible::Name) == name && !node->state().invisible)
            return node->object();
        for (int i = 0; i < node->childCount(); ++i) waiting << node->child(i);
    }
    return nullptr;
}

}  // namespace kelmarin::test_support
