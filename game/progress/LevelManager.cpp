/*
 * Reads and writes the player's scores, XP, level and saved endless game through the shared
 * key-value store, on demand and without a cached copy here. The exception is the score of a mode
 * other than endless, which lives in one in-memory field shared by those modes and goes away with
 * the object. Numeric reads pass a default and an allowed range, and public setters flush once
 * they have written. Raising the level is left to callers, who can compare the level XP with the
 * computed size of a level.
 */
#include "game/progress/LevelManager.h"

#include <cmath>
#include <limits>

#include "engine/KeyValueStore.h"
#include "game/platform/PlatformBridge.h"
#include "game/progress/GameManager.h"

namespace {

LevelManager* gInstance = nullptr;

constexpr const char* kKeyEndlessScore = "endless_score";
constexpr const char* kKeyLevel = "level";
constexpr const char* kKeyLevelXP = "lvl_xp";
constexpr const char* kKeyGameXP = "game_xp";
constexpr const char* kKeyEndlessProgress = "endless_progress";
// A damaged store can hold anything; scores and XP read as at least 0, the level as at least 1.
constexpr int kMaxStored = std::numeric_limits<int>::max();

// Null for a value outside the three modes; both callers test for it, so an unknown mode has a
// best of 0 and never writes one.
const char* highScoreKey(GameMode mode) {
    switch (mode) {
        case kGameModeEndless: return "endless_high_score";
        case kGameModeMoves: return "moves_high_score";
        case kGameModeTimed: return "timed_high_score";
    }
    return nullptr;
}

}  // namespace

LevelManager* LevelManager::getInstance() {
    if (!gInstance) gInstance = new LevelManager();
    return gInstance;
}

void LevelManager::destroyInstance() {
    delete gInstance;
}

LevelManager::~LevelManager() {
    // Clearing the pointer lets the next getInstance() build a fresh object instead of returning a
    // deleted one.
    if (gInstance == this) gInstance = nullptr;
}

engine::KeyValueStore* LevelManager::userDefault() const {
    return engine::KeyValueStore::getInstance();
}

int LevelManager::getScore(GameMode mode) {
    if (mode == kGameModeEndless) return userDefault()->getIntegerForKey(kKeyEndlessScore, 0, 0, kMaxStored);
    return currentScore;
}

// With a best of 120, a score of 120 changes just the current score, while 121 also becomes the
// new best.
void LevelManager::setScore(GameMode mode, int score) {
    if (mode == kGameModeEndless)
        userDefault()->setIntegerForKey(kKeyEndlessScore, score);
    else
        currentScore = score;

    const char* bestKey = highScoreKey(mode);
    if (bestKey && score > getHighScore(mode)) {
        // The best is stored before the notification goes out, so a listener calling
        // getHighScore() already reads the new value.
        userDefault()->setIntegerForKey(bestKey, score);
        PCUpdateHighScore(mode, score);
        GameManager::getInstance()->triggerNotification(GameManager::kNotifNewHighScore);
    }
    userDefault()->flush();
}

int LevelManager::getHighScore(GameMode mode) {
    const char* key = highScoreKey(mode);
    return key ? userDefault()->getIntegerForKey(key, 0, 0, kMaxStored) : 0;
}

int LevelManager::getLevel() { return userDefault()->getIntegerForKey(kKeyLevel, 1, 1, kMaxStored); }

void LevelManager::setLevel(int level) {
    userDefault()->setIntegerForKey(kKeyLevel, level);
    userDefault()->flush();
}

int LevelManager::getLevelXP() { return userDefault()->getIntegerForKey(kKeyLevelXP, 0, 0, kMaxStored); }

void LevelManager::setLevelXP(int xp) {
    userDefault()->setIntegerForKey(kKeyLevelXP, xp);
    userDefault()->flush();
}

int LevelManager::getCurGameXP() { return userDefault()->getIntegerForKey(kKeyGameXP, 0, 0, kMaxStored); }

void LevelManager::setCurGameXP(int xp) {
    userDefault()->setIntegerForKey(kKeyGameXP, xp);
    userDefault()->flush();
}

void LevelManager::incrXP() {
    // A corrupt store at the int limit stays there rather than wrapping.
    auto plusOne = [](int v) { return v == std::numeric_limits<int>::max() ? v : v + 1; };
    setCurGameXP(plusOne(getCurGameXP()));
    setLevelXP(plusOne(getLevelXP()));
}

int LevelManager::getMaxLevelXP(int level) {
    // log2(0) and below has no value: such a level gets the size of level 1.
    if (level < 1) level = 1;
    // The size grows with the logarithm of the level, and the cast drops the fraction. Level 1
    // gives (1 * 40 + 15) * 0.5 = 27.5, so 27; level 3 gives (2 * 40 + 15) * 0.5 = 47.5, so 47.
    // Converting to double before adding 1 keeps the largest int from overflowing.
    return static_cast<int>((std::log2(static_cast<double>(level) + 1.0) * 40.0 + 15.0) * 0.5);
}

std::string LevelManager::getProgress() { return userDefault()->getStringForKey(kKeyEndlessProgress, ""); }

void LevelManager::setProgress(const std::string& progress) {
    userDefault()->setStringForKey(kKeyEndlessProgress, progress);
    userDefault()->flush();
}

void LevelManager::discardProgress() {
    userDefault()->deleteValueForKey(kKeyEndlessProgress);
    // With its key gone, the endless score reads as its default of 0.
    userDefault()->deleteValueForKey(kKeyEndlessScore);
    userDefault()->setIntegerForKey(kKeyGameXP, 0);
    userDefault()->flush();
}
