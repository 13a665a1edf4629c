#pragma once
// Every live ImageView, so a widget can tell whether a touch near it is a neighbour's.
namespace engine {

class ImageView;

void registerTouchable(ImageView* view);
void unregisterTouchable(ImageView* view);

}  // namespace engine
