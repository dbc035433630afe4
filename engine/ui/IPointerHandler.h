#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components that take pointer events from the EventSystem. Enter and exit go
/// to every handler between the hit element and the canvas; down, up and click go to the
/// nearest element (the hit or an ancestor) that has a handler. Up goes to the element that
/// got the down wherever the pointer is released; click follows only when it is released over
/// that same element. A pointer that leaves while held gets exit (and no click, unless it comes
/// back before release). Touches enter on down and exit on release.
class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) { (void)e; }
  virtual void OnPointerExit(const PointerEventData& e) { (void)e; }
  virtual void OnPointerDown(const PointerEventData& e) { (void)e; }
  virtual void OnPointerUp(const PointerEventData& e) { (void)e; }
  virtual void OnPointerClick(const PointerEventData& e) { (void)e; }
};

}  // namespace engine
