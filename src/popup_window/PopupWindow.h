#pragma once

#include "lookup/Settings.h"
#include "platform/Window.h"

namespace dorvanik::platform {
class BrowserView;
}

// The popup translation window.
class PopupWindow : public dorvanik::platform::Window
{
    Q_OBJECT

public:
    explicit PopupWindow(const dorvanik::ServiceSettings& settings, QWidget* parent = nullptr);

    dorvanik::platform::BrowserView* resultsView() const { return m_resultsView; }

private:
    dorvanik::platform::BrowserView* m_resultsView = nullptr;
    dorvanik::ServiceSettings m_settings;
};
