#pragma once

#include "lookup/Settings.h"
#include "platform/Controls.h"

namespace dorvanik::platform {
class TEmbeddedWB;
}

// The popup translation window.
class TForm1 : public dorvanik::platform::TForm
{
    Q_OBJECT

public:
    explicit TForm1(const dorvanik::ServiceSettings& settings, QWidget* parent = nullptr);

    dorvanik::platform::TEmbeddedWB* wb = nullptr;

    void wbBeforeNavigate2(const QString& address, bool& cancel);
    void wbNavigateError();

private:
    dorvanik::ServiceSettings m_settings;
};
