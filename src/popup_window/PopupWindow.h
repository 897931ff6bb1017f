#pragma once

#include "core/Settings.h"
#include "platform/Window.h"

class QLabel;
class QToolButton;

namespace dorvanik::platform {
class BrowserView;
}

// The popup translation window: a speech bubble above every other window with a copied word and
// its result page. It never takes the keyboard focus from the program the user works in.
class PopupWindow : public dorvanik::platform::Window
{
    Q_OBJECT

public:
    explicit PopupWindow(const dorvanik::ServiceSettings& settings, QWidget* parent = nullptr);
    ~PopupWindow() override;

    // Shows the word, sends the results view to its translation, puts the popup at the position
    // and brings it to the top; a popup already shown is refilled in place.
    void showWord(const QString& word, const QString& address, const QPoint& position);

    // Makes the results view, if not yet made, and prepares it for the first word's page, which
    // it can then show as fast as the next ones.
    void prepare();
    // The results view, made at its first use: most sessions never show the popup.
    dorvanik::platform::BrowserView* resultsView();
    bool hasResultsView() const { return m_resultsView != nullptr; }
    QLabel* wordLabel() const { return m_wordLabel; }
    QToolButton* closeButton() const { return m_closeButton; }

private:
    QWidget* m_client = nullptr;
    QLabel* m_wordLabel = nullptr;
    QToolButton* m_closeButton = nullptr;
    dorvanik::platform::BrowserView* m_resultsView = nullptr;
    dorvanik::ServiceSettings m_settings;
};
