#pragma once

#include "FixtureServer.h"
#include "GuiTest.h"

// What one GUI test of a window stands on: private folders, a dictionary service and a product
// site that record requests (the site answers every address with a notices page), and the message
// seam with its log. Made in init(), dropped in cleanup() after the windows.
struct TestWorld
{
    guitest::PrivateHome home;
    FixtureServer service;
    FixtureServer site;
    guitest::MessageLog messages;

    TestWorld()
    {
        site.setRoute(
            [](const QByteArray&) { return FixtureServer::page("<html><body>Notices</body></html>"); });
        messages.install();
    }
    ~TestWorld() { dorvanik::platform::setMessageHook({}); }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    dorvanik::ServiceSettings settings() const { return guitest::settingsFor(service.base(), site.base()); }
};
