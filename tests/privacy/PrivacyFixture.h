// PrivacyFixture.h: the menu fixture plus a loopback server for the consent pages, the other-apps
// page, the version document and the e-mail service, and a way to wait for their replies.
#pragma once
#include <chrono>
#include <memory>
#include <thread>

#include "FixtureServer.h"
#include "app/GameConfig.h"
#include "engine/core/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "engine/services/OpenUrl.h"
#include "tests/menus/MenuFixture.h"

class PrivacyTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        eng::OpenUrl::clearRecorded();
        GameConfig::getInstance().resetToDefaults();
    }
    void TearDown() override {
        eng::HttpClient::getInstance().cancelAll();
        eng::HttpClient::getInstance().setCaFile("");
        server.reset();
        GameConfig::getInstance().resetToDefaults();
        MenuTest::TearDown();
    }

    // Points every server address of the configuration at a new fixture server.
    fixture::Server& startServer(bool tls) {
        server = std::make_unique<fixture::Server>(tls);
        if (tls) eng::HttpClient::getInstance().setCaFile(server->caFile());
        GameConfig& c = GameConfig::getInstance();
        const std::string b = server->base();
        c.dataRequestUrl = b + "data-request";
        c.moreAppsUrl = b + "more-apps";
        c.emailServiceUrl = b + "api/addEmail";
        c.supportUrl = b + "support";
        c.versionUrl = b + "version.json";
        c.accountUrl = b + "account";
        return *server;
    }

    // Steps frames until no HTTP work is in flight and every reply is handled (real time
    // passes while the worker talks to the server).
    static bool settle(double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            step();
            if (eng::HttpClient::getInstance().pendingCount() == 0 && eng::MainQueue::tasksInFlight() == 0 &&
                eng::MainQueue::empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    static void tapNode(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        tap(world(n));
    }

    std::unique_ptr<fixture::Server> server;
};
