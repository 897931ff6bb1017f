#pragma once

#include <QMainWindow>

namespace dorvanik::platform {

// A program window: its activation, close request and first showing reach the window's handlers.
//
// The window counts as activated at its first activation and whenever it becomes active straight
// from another program window (the word list window closing, say); a return from another program
// or from one of our own message boxes is no activation.
class Window : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

    // Centres the window on the primary screen.
    void centreOnScreen();

    // Shows the window in its normal state, in front and active. When it was hidden or minimised,
    // this return counts as one activation, wherever it comes from: the user has asked for the
    // window back.
    void showInFront();

Q_SIGNALS:
    // The window was shown or hidden by the program (not by the desktop hiding it for a while).
    void shownChanged(bool shown);

protected:
    virtual void onActivated() {}
    virtual void onShown() {}
    virtual void onCloseRequested(bool& canClose) { Q_UNUSED(canClose) }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_activatedBefore = false;
    bool m_nextActivationCounts = false;
    bool m_toldShown = false;
};

} // namespace dorvanik::platform
