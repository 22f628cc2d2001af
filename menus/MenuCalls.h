// MenuCalls.h: calls the menus make on services whose methods arrive with their own issues;
// until a method exists the call answers a neutral default (no sync, no download, the local
// clock), and the scene factories that live outside menus/ are reached through hooks.
#pragma once
#include <ctime>
#include <functional>
#include <string>

#include "engine/core/Clock.h"

namespace menu_calls {

template <class S>
bool isSyncOptionEnabled(S* s) {
    if constexpr (requires { s->isSyncOptionEnabled(); }) return s && s->isSyncOptionEnabled();
    else return false;
}
template <class S>
bool getSyncActionProcessing(S* s) {
    if constexpr (requires { s->getSyncActionProcessing(); }) return s && s->getSyncActionProcessing();
    else return false;
}
template <class S>
void syncGameState(S* s, bool force) {
    if constexpr (requires { s->syncGameState(force); })
        if (s) s->syncGameState(force);
}
template <class G>
void setPrevScene(G* g, int tag) {
    if constexpr (requires { g->setPrevScene(tag); })
        if (g) g->setPrevScene(tag);
}
template <class A>
void showPendingUnlock(A* a) {
    if constexpr (requires { a->showPendingUnlock(); })
        if (a) a->showPendingUnlock();
}
template <class R>
bool isCategoryDownloaded(R* r, const std::string& id) {
    if constexpr (requires { r->isCategoryDownloaded(id); }) return r && r->isCategoryDownloaded(id);
    else return false;
}
template <class R>
void downloadCategoryData(R* r, const std::string& id) {
    if constexpr (requires { r->downloadCategoryData(id); })
        if (r) r->downloadCategoryData(id);
}
template <class D>
bool canShowDailyQuiz(D* d) {
    if constexpr (requires { d->canShowDailyQuiz(); }) return d && d->canShowDailyQuiz();
    else return true;
}
// Hour and minute of the quiz clock; the wall clock's local time until the service has one.
template <class D>
void quizClockTime(D* d, int& hour, int& minute) {
    if constexpr (requires { d->getLocalTime()->tm_hour; }) {
        if (d) {
            if (auto* t = d->getLocalTime()) {
                hour = t->tm_hour, minute = t->tm_min;
                return;
            }
        }
    } else if constexpr (requires { d->getLocalTime().tm_hour; }) {
        if (d) {
            auto t = d->getLocalTime();
            hour = t.tm_hour, minute = t.tm_min;
            return;
        }
    }
    std::time_t now = std::time_t(eng::Clock::getInstance().wallTime());
    std::tm tm{};
    localtime_r(&now, &tm);
    hour = tm.tm_hour, minute = tm.tm_min;
}

}  // namespace menu_calls

// Scene factories and dialogs the menus open but do not own.
struct MenuHooks {
    static MenuHooks& get() {
        static MenuHooks h;
        return h;
    }
    // The first-run tutorial scene (help button).
    std::function<void()> showTutorialScene;
    // The download dialog of a remote category; answers whether it is showing.
    std::function<bool()> isDownloadDialogVisible;
    // The cloud-save conflict dialog, added to the lobby at the given z-order.
    std::function<void(class TvrLayer* owner, int z)> showSyncOption;
};
