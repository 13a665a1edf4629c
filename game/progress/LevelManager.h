#pragma once
// Scores per mode, high scores (reported to the leaderboard), XP, the player level and the saved
// endless game as one stored text.
#include <string>

namespace engine {
class KeyValueStore;
}

/// The play mode; the values travel unchanged to the leaderboard.
enum GameMode : int {
    kGameModeEndless = 1,
    kGameModeMoves = 2,
    kGameModeTimed = 3,
};

class LevelManager {
public:
    static LevelManager* getInstance();
    /// Tests only: forgets the in-memory score.
    static void destroyInstance();

    virtual ~LevelManager();
    LevelManager(const LevelManager&) = delete;
    LevelManager& operator=(const LevelManager&) = delete;

    /// Endless: the stored score; other modes: the in-memory one.
    int getScore(GameMode mode);
    /// Stores the score; a score strictly above the mode's best is stored, reported and broadcast.
    void setScore(GameMode mode, int score);
    int getHighScore(GameMode mode);

    int getLevel();
    void setLevel(int level);
    int getLevelXP();
    void setLevelXP(int xp);
    int getCurGameXP();
    void setCurGameXP(int xp);
    /// One XP point for the current game and for the current level.
    void incrXP();
    /// XP a level holds; the level rises once "lvl_xp" exceeds it.
    static int getMaxLevelXP(int level);

    std::string getProgress();
    void setProgress(const std::string& progress);
    /// Forgets the endless game in progress (board, score, game XP); level and bests stay.
    void discardProgress();

private:
    LevelManager() = default;
    engine::KeyValueStore* userDefault() const;

    int currentScore = 0;
};
