#pragma once

#include "platform/Window.h"

// The word list window.
class WordListWindow : public dorvanik::platform::Window
{
    Q_OBJECT

public:
    explicit WordListWindow(QWidget* parent = nullptr);
};
