// GameEvents.cpp: custom events to the observers, then to the engine's event dispatcher.
#include "app/GameEvents.h"

#include <cstdio>
#include <map>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace {

std::map<int, GameEvents::Observer>& observers() {
    static std::map<int, GameEvents::Observer> list;
    return list;
}

int& nextId() {
    static int id = 1;
    return id;
}

}  // namespace

void GameEvents::post(const std::string& name, void* userData) {
    // Copy first: an observer may remove itself.
    auto list = observers();
    for (auto& [id, fn] : list)
        if (fn) fn(name, userData);
    if (auto* d = eng::Director::getInstance()->getEventDispatcher())
        d->dispatchCustomEvent(name, userData);
}

int GameEvents::addObserver(Observer observer) {
    int id = nextId()++;
    observers()[id] = std::move(observer);
    return id;
}

void GameEvents::removeObserver(int id) { observers().erase(id); }

void GameEvents::triggerDialog(const std::string& name) {
    // Receivers read a short C string.
    char buf[30];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    post(DIALOG_TRIGGER_NOTIFICATION, buf);
}
