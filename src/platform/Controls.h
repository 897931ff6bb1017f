#pragma once

#include <QFrame>
#include <QMainWindow>
#include <QObject>
#include <QRect>

#include <functional>
#include <vector>

class QLineEdit;

namespace dorvanik::platform {

// Key releases of an edit control, as the handlers expect them: Enter and Return arrive as key
// code 13, and the releases that auto-repeat sends while a key is held are dropped, so a held
// key gives one release.
class KeyUpWatcher : public QObject
{
public:
    static constexpr int kEnter = 13;
    KeyUpWatcher(QLineEdit* edit, std::function<void(int key)> onKeyUp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> m_onKeyUp;
};

// A status bar of fixed-width panels whose drawing is left to the program; the last panel reaches
// to the right edge.
class TStatusBar : public QFrame
{
public:
    TStatusBar(std::vector<int> panelWidths, QWidget* parent);
    QRect panelRect(int index) const;
    std::function<void(int index, const QRect& rect)> OnDrawPanel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> m_widths;
};

// A program window: its activation, close request and first showing reach the window's handlers.
class TForm : public QMainWindow
{
public:
    using QMainWindow::QMainWindow;

    // Centres the window on the primary screen.
    void centreOnScreen();

protected:
    virtual void FormActivate() {}
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& canClose) { Q_UNUSED(canClose) }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace dorvanik::platform
