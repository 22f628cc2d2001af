// DailyQuizScene.h: the calendar of daily puzzles: one month of day cells with their states,
// the selected day's band (picture, label, date and its one action), month and day arrows,
// downloads of a day's archive and the first-time hints.
#pragma once
#include <string>
#include <vector>

#include "app/TvrLayer.h"

class DailyQuizHelper;
class MpbLabel;
namespace eng {
class Button;
class EventListener;
class Label;
class Layer;
}  // namespace eng

class DailyQuizScene : public TvrLayer {
public:
    static constexpr int kSceneTag = 5;
    enum DayType { PREVIOUS_MONTH = 0, NO_PUZZLE = 1, UNLOCKED = 2, COMPLETED = 3, LOCKED = 4 };
    // Tags of the first-time hint nodes.
    static constexpr int kTagShadeTop = 0, kTagShadeBottom = 1, kTagHintFrame = 2, kTagHintClip = 3,
                         kTagHintTip = 4, kTagHintButton = 5;

    // (-1, -1): the month of the quiz clock.
    static eng::Ptr<eng::Scene> createScene(int year, int month);
    static eng::Ptr<DailyQuizScene> create(int year, int month);
    const char* getClassName() const override { return "DailyQuizScene"; }

    bool init(int year, int month);
    void onEnter() override;
    void onExit() override;
    void onBackButtonPressed() override;
    void showLobbyScene(float) override;
    void onTouch(eng::Node* node) override;

    void createCalender();
    void loadCalender(int month, int year, bool select);
    eng::Ptr<eng::Node> createDay(int type, int day, eng::Vec2 position, float scale);
    void loadDaySelectedFrame(int day, int month, int year);
    void setEnableDaySelectionArrow(bool previous, bool next);
    void onClickDaySelectArrow(bool previous);
    void onClickPlayOrPurchase(eng::Ref* sender);
    void quizDownloadProgressCallback(int percent);
    void showTutorialFirstTime();
    void showLobbyWithXAnim();
    void showGridScene();

    // Read access for tests and automation.
    int getMonth() const { return month_; }
    int getYear() const { return year_; }
    int getSelectedDay() const;
    const std::vector<eng::Node*>& getDayCells() const { return days_; }
    eng::Node* getBand() const { return band_.get(); }
    eng::Node* getCalendarLayer() const { return calendar_.get(); }
    MpbLabel* getProgressText() const { return progress_.get(); }
    eng::Button* getActionButton() const;
    int getHintStep() const { return hintStep_; }
    // The cell type shown for a day of the month (-1 when the day is not on the page).
    int typeOfDay(int day) const;
    const std::string& pendingArchive() const { return pendingArchive_; }
    eng::Sprite* getMonthArrow(bool previous) const { return previous ? monthPrev_.get() : monthNext_.get(); }
    eng::Sprite* getDayArrow(bool previous) const { return previous ? dayPrev_.get() : dayNext_.get(); }

protected:
    DailyQuizScene() = default;
    ~DailyQuizScene() override;
    void buildHeader();
    void startDayDownload(int day);
    void openDay(int day);
    void leave(bool animated);
    eng::Vec2 band(float fx, float fy) const;
    eng::Node* cellOfDay(int day) const;
    void hintGotIt(float y);

    DailyQuizHelper* helper_ = nullptr;
    int month_ = 1, year_ = 2020;
    int screenType_ = 2;
    float bandHeight_ = 150, bandBottom_ = 0, calendarBottom_ = 0;
    eng::Ptr<eng::LayerColor> band_;
    eng::Ptr<eng::Layer> calendar_;
    eng::Ptr<eng::Sprite> ring_;
    eng::Ptr<eng::Sprite> dayPrev_, dayNext_, monthPrev_, monthNext_;
    eng::Ptr<MpbLabel> progress_;
    std::vector<eng::Node*> days_;
    std::vector<int> dayTypes_;  // by day of month - 1
    eng::Node* selected_ = nullptr;
    int hintStep_ = 0;
    bool leaving_ = false;
    // The archive this calendar asked for; reports about any other are not ours.
    std::string pendingArchive_;
    int pendingDay_ = 0, pendingMonth_ = 0, pendingYear_ = 0;
    eng::Ptr<eng::Node> hintLayer_;
    eng::EventListener* closeListener_ = nullptr;
};
