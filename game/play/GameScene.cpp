#include "game/play/GameScene.h"

#include <new>

#include "game/board/SticksCell.h"
#include "game/progress/SavedGame.h"

// Skeleton: the board, input, matching, game over and saving arrive in their own files.

GameScene* GameScene::createScene(int mode) { return engine::createAndInit(new (std::nothrow) GameScene(mode)); }

GameScene::GameScene(int mode) : gameMode(static_cast<GameMode>(mode)) {}
GameScene::~GameScene() = default;

bool GameScene::init() { return BaseScene::init(); }
void GameScene::onEnter() { BaseScene::onEnter(); }
void GameScene::onExit() { BaseScene::onExit(); }
void GameScene::onClick(engine::Ref* sender) { BaseScene::onClick(sender); }
void GameScene::onNewCustomEvent(std::string) {}
void GameScene::onBackButtonPressed() { onActionBack(); }
void GameScene::onActionBack() {}
void GameScene::updateTime(float) {}
void GameScene::handleXPIncreased() {}
void GameScene::showGameOver(int, const std::string& reason) { gameOverReason = reason; }
void GameScene::showLevelUp() {}
void GameScene::useMagicHint() {}
void GameScene::setGrenadeHintEnbaled(bool) {}
void GameScene::useGrenadeHint(SticksCell*) {}
void GameScene::loadGameBoard() {}
void GameScene::fillOptions() {}
ColorCounts GameScene::getUsedColorSticksCount() const { return {}; }
engine::Vec2 GameScene::getOptionSlotPosition(int) const { return {}; }
SticksGroup* GameScene::getOptionPiece(int) const { return nullptr; }
SticksCell* GameScene::getCell(int) const { return nullptr; }
int GameScene::getCellIndex(const SticksCell*) const { return -1; }
void GameScene::addTouchEventsToSticksGroup(SticksGroup*) {}
bool GameScene::onTouchBeganOnSticksGroup(engine::Touch*, engine::Event*) { return false; }
void GameScene::onTouchMovedOnSticksGroup(engine::Touch*, engine::Event*) {}
void GameScene::onTouchEndedOnSticksGroup(engine::Touch*, engine::Event*) {}
void GameScene::onTouchCancelledOnSticksGroup(engine::Touch*, engine::Event*) {}
void GameScene::rotateSticksGroup(float) {}
SticksCell* GameScene::findPlaceForMovedSticks(SticksGroup*) { return nullptr; }
int GameScene::canRotateToPlace(const SticksCell*, const SticksGroup*) { return -1; }
void GameScene::placeSticksGroup(SticksGroup*, SticksCell*) {}
void GameScene::addTouchEventsToSticksCell(SticksCell*) {}
void GameScene::handleStickCellUpdated(SticksCell*) {}
bool GameScene::isColorsMatched(const std::vector<int>&) { return false; }
void GameScene::handleSticksMatched(const std::vector<int>&, int) {}
void GameScene::checkGameOver(float) {}
std::pair<bool, std::string> GameScene::isGameOver() { return {false, {}}; }
bool GameScene::containsCommonColors(const std::vector<std::vector<int>>&) { return true; }
std::vector<int> GameScene::getCommonElements(const std::vector<std::vector<int>>&) { return {}; }
void GameScene::saveProgress() {}
SavedGame GameScene::buildSavedGame() const { return {}; }
float GameScene::getCellSpacing() const { return 220; }
void GameScene::buildHeader() {}
void GameScene::buildControlRow() {}
float GameScene::headerLineY() const { return 0; }
float GameScene::jellyScale() const { return 1; }
void GameScene::layOutCells() {}
void GameScene::restoreProgress() {}
void GameScene::restoreFrom(const SavedGame&) {}
void GameScene::offerPiece(SticksGroup*, int, int) {}
void GameScene::updateModeValue(int) {}
void GameScene::flipScore(int) {}
void GameScene::onAppStopped() {}
