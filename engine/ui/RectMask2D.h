#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Clips the graphics of its element and everything below it to the element's rectangle
/// (screen-aligned), for drawing and for the pointer alike. A scroll view's viewport has one.
class RectMask2D : public Component {
  QT_COMPONENT(RectMask2D, Component)
};

}  // namespace engine
