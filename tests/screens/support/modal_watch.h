// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads and closes the modal windows a handler opens. A modal window runs its own event loop
// and returns only when closed, so the test looks at it from a timer that fires inside that loop.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

#include "framework/form.h"

namespace kelmarin::test_support {

// What a modal message box showed.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standardButtons;
    qsizetype buttonCount = 0;
    bool modal = false;
};

inline BoxSeen ReadBox(const QMessageBox* box) {
    BoxSeen seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.standardButtons = box->standardButtons();
    seen.buttonCount = box->buttons().size();
    seen.modal = box->isModal();
    return seen;
}

// Closes a modal window the way its user would: OK on a message box, the form's own close.
inline void CloseModal(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->done(0);
        }
    } else if (auto* form = qobject_cast<Form*>(window)) {
        form->CloseForm();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

// While it lives, hands every modal window that appears to `act`, from inside the window's event
// loop; `act` should close it. A window that `act` leaves open is closed on the next tick, so a
// test never hangs on a window it did not expect.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> act = CloseModal) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    ~ModalWatch() { timer_.stop(); }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    // How many modal windows appeared.
    int Count() const { return count_; }
    // The message boxes among them, in order.
    const QList<BoxSeen>& Boxes() const { return boxes_; }
    // The message boxes seen since the last call, forgotten here.
    QList<BoxSeen> Take() { return std::exchange(boxes_, {}); }

private:
    void Tick() {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !window->isVisible()) {
            lingering_ = nullptr;
            return;
        }
        if (window == lingering_) {
            CloseModal(window);
            return;
        }
        ++count_;
        if (auto* box = qobject_cast<QMessageBox*>(window)) boxes_ << ReadBox(box);
        act_(window);
        lingering_ = window->isVisible() ? window : nullptr;
    }

    std::function<void(QWidget*)> act_;
    QTimer timer_;
    QPointer<QWidget> lingering_;
    int count_ = 0;
    QList<BoxSeen> boxes_;
};

}  // namespace kelmarin::test_support
