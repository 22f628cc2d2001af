// CoreFixture.h: a running scene on the virtual clock, stepped frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace coretest {

// A node that logs its life cycle and draws.
class LogNode : public eng::Node {
public:
    static eng::Ptr<LogNode> create(std::string name, std::vector<std::string>* log = nullptr) {
        eng::Ptr<LogNode> n(new LogNode());
        n->setName(name);
        n->log_ = log;
        return n;
    }
    void onEnter() override {
        if (log_) log_->push_back("enter:" + getName());
        Node::onEnter();
    }
    void onExit() override {
        if (log_) log_->push_back("exit:" + getName());
        Node::onExit();
    }
    void cleanup() override {
        if (log_) log_->push_back("cleanup:" + getName());
        Node::cleanup();
    }
    void draw(eng::Renderer&, const eng::AffineTransform&) override { ++draws; }
    int draws = 0;

private:
    std::vector<std::string>* log_ = nullptr;
};

class LogScene : public eng::Scene {
public:
    static eng::Ptr<LogScene> create(std::string name, std::vector<std::string>* log) {
        eng::Ptr<LogScene> s(new LogScene());
        s->init();
        s->setName(name);
        s->log_ = log;
        return s;
    }
    void onEnter() override {
        log_->push_back("enter:" + getName());
        Scene::onEnter();
    }
    void onExit() override {
        log_->push_back("exit:" + getName());
        Scene::onExit();
    }
    void cleanup() override {
        log_->push_back("cleanup:" + getName());
        Scene::cleanup();
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Clock::getInstance().setVirtual(true);
        director = eng::Director::getInstance();
        director->reset();
        director->setFrameSize(eng::Size(640, 1136));
        director->setDesignResolutionSize(640, 1136);
        scene = eng::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0);  // the scene enters at the first frame boundary
        ASSERT_EQ(director->getRunningScene(), scene.get());
    }
    // Scenes still hold nodes that log into this fixture: take them down while it lives.
    void TearDown() override { director->reset(); }
    // n frames of dt seconds each.
    void step(int n, float dt) {
        for (int i = 0; i < n; ++i) director->mainLoop(dt);
    }
    std::vector<std::string> log;
    eng::Director* director = nullptr;
    eng::Ptr<eng::Scene> scene;
};

}  // namespace coretest
