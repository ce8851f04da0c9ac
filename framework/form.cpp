// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "framework/handler.h"

namespace kelmarin {
namespace {

// The window of the program that last had the keyboard focus, as the activation rule sees it.
QPointer<Form> last_focused;

void Press(QAbstractButton* button) {
    if (button != nullptr && button->isVisible() && button->isEnabled()) button->click();
}

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {}

Form::~Form() = default;

void Form::Show() {
    if (isVisible()) {
        raise();
        if (!isMinimized()) activateWindow();
        return;
    }
    emit OnShow();
    if (!shown_before_) {
        shown_before_ = true;
        CentreOnScreen();
    }
    if (recorded_ == State::Minimized) {
        showMinimized();
        return;
    }
    ForgetWindowSystemMinimizing();
    showNormal();
    raise();
    activateWindow();
}

// Qt tells the window system a window's state only when it changes the state itself. Restored by
// hand through the window manager, the window is normal to Qt, while X still holds the start-up
// state Qt gave it when minimising it (WM_HINTS iconic), and the window manager would map it
// minimised at the next show. Minimising the hidden window first makes the normal state that
// follows a change again, which Qt hands over in full.
void Form::ForgetWindowSystemMinimizing() {
    if (!restored_by_window_system_) return;
    restored_by_window_system_ = false;
    setWindowState(windowState() | Qt::WindowMinimized);
}

void Form::ShowModal() {
    QWidget* previous = QApplication::activeWindow();
    modal_owner_ = qobject_cast<Form*>(previous);
    setWindowModality(Qt::ApplicationModal);
    recorded_ = State::Normal;
    Show();
    QEventLoop loop;
    modal_loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modal_loop_ = nullptr;
    setWindowModality(Qt::NonModal);
    if (previous != nullptr && previous->isVisible()) previous->activateWindow();
    modal_owner_ = nullptr;
}

void Form::CloseForm() {
    if (main_ && modal_loop_ == nullptr) {
        emit OnClose();
        hide();
        return;
    }
    Hide();
}

void Form::Hide() {
    recorded_ = isMinimized() ? State::Minimized : State::Normal;
    hide();
    if (modal_loop_ != nullptr) modal_loop_->quit();
}

void Form::SetNormalState() {
    recorded_ = State::Normal;
    if (!isVisible()) return;
    showNormal();
    raise();
    activateWindow();
}

void Form::SetMinimizedState() {
    recorded_ = State::Minimized;
    if (isVisible()) showMinimized();
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        ForgetStaleMinimizing();
        WindowActivated();
    }
    if (event->type() == QEvent::WindowStateChange && isVisible()) {
        recorded_ = isMinimized() ? State::Minimized : State::Normal;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (event->spontaneous() && change->oldState().testFlag(Qt::WindowMinimized) &&
            !isMinimized()) {
            restored_by_window_system_ = true;
        }
    }
    return QWidget::event(event);
}

// A minimised window never takes the focus, so one that does was restored by hand. Some window
// systems (X without a window manager among them) restore a window without telling Qt, which
// then still calls it minimised: hidden like that, it would come back minimised.
void Form::ForgetStaleMinimizing() {
    if (!isMinimized()) return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    recorded_ = State::Normal;
}

void Form::WindowActivated() {
    // A window shown modally stands for the window that showed it, so that closing it hands the
    // focus back without an activation.
    Form* focused = modal_owner_ ? modal_owner_.data() : this;
    const bool from_elsewhere = last_focused != focused;
    last_focused = focused;
    if (from_elsewhere && focused == this) emit OnActivate();
}

void Form::closeEvent(QCloseEvent* event) {
    // The close box does what CloseForm does; the widget itself is never destroyed here.
    event->ignore();
    RunHandler([this] { CloseForm(); });
}

void Form::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        default_button_) {
        Press(default_button_);
        return;
    }
    if (plain && event->key() == Qt::Key_Escape && cancel_button_) {
        Press(cancel_button_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

}  // namespace kelmarin
