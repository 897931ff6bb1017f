#pragma once

#include "platform/Controls.h"

// The word list window.
class TForm2 : public dorvanik::platform::TForm
{
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
};
