// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The base of every window of the desktop program: made once, hidden on close, shown again in
// its recorded state, modally if need be, with its default and cancel buttons.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QEventLoop;

namespace kelmarin {

// A top-level window created once for the life of the program. Closing it only hides it, so it
// keeps everything it holds; closing the main window ends the program. While hidden it keeps a
// recorded window state, normal or minimised, in which the next show brings it back.
class Form : public QWidget {
    Q_OBJECT

public:
    enum class State { Normal, Minimized };

    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Makes a hidden window visible in its recorded state (OnShow runs first, before it is
    // drawn); a window that is already visible only comes to the front.
    void Show();
    // Shows the window with every other window of the program disabled, and returns once it
    // has been closed.
    void ShowModal();
    // Ends a modal showing, hides the window, or for the main window runs OnClose and ends the
    // program.
    void CloseForm();
    void SetNormalState();
    void SetMinimizedState();

    State RecordedState() const { return recorded_; }

    // Enter presses the default button while it is enabled; Esc presses the cancel button.
    void SetDefaultButton(QAbstractButton* button) { default_button_ = button; }
    void SetCancelButton(QAbstractButton* button) { cancel_button_ = button; }

    // Makes this the main window, whose closing ends the program.
    void MakeMainForm() { main_ = true; }
    bool IsMainForm() const { return main_; }

signals:
    void OnShow();
    // The keyboard focus came into this window from no window of the program (the first focus)
    // or from another one; not from a window it showed modally, a message box or another
    // application.
    void OnActivate();
    void OnClose();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WindowActivated();
    void ForgetStaleMinimizing();
    void ForgetWindowSystemMinimizing();
    void CentreOnScreen();
    void Hide();

    State recorded_ = State::Normal;
    bool main_ = false;
    bool shown_before_ = false;
    // Restored from minimised by the window system rather than by this program, and not shown
    // since.
    bool restored_by_window_system_ = false;
    QEventLoop* modal_loop_ = nullptr;
    // While this window is shown modally, the window that showed it.
    QPointer<Form> modal_owner_;
    QPointer<QAbstractButton> default_button_;
    QPointer<QAbstractButton> cancel_button_;
};

}  // namespace kelmarin
