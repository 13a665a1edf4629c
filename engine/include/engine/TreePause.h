#pragma once
// Holding a whole subtree still: its timers and actions stop counting and carry on where they
// were when released, as an app covered by a phone's full-screen interruption does.
namespace engine {

class Node;

/// Pauses the timers and actions of root and every node under it.
void pauseTree(Node* root);
/// Resumes them for root and every node under it that is in the running scene; a node that is
/// not running stays paused, as it would anyway.
void resumeTree(Node* root);

}  // namespace engine
