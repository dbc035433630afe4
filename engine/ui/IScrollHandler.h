#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components that take the mouse wheel; the nearest handler above the element
/// under the mouse gets it.
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& e) { (void)e; }
};

}  // namespace engine
