#pragma once

#include "platform/Controls.h"

// The popup translation window.
class TForm1 : public dorvanik::platform::TForm
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
};
