#pragma once
// What the platform side reports back to the game, as plain C++ for a platform side that is not
// a Java VM (the desktop's stand-ins). The exported JNI callbacks do the same work directly,
// because their caller already posts them to the main thread.

/// The application shall close: ends the engine's main loop. Main thread only; the engine
/// carries the end out at the start of the next frame, so the running scene still gets its exit.
void handleFinishGame();

/// A rewarded video was watched to the end. From any thread: the reward is credited on the
/// engine's main thread at the start of the next frame, as a phone's render thread would run it.
void postRewardedVideoComplete();
