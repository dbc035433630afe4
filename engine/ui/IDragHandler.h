#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components that follow a held pointer (scroll views, scroll bars). The
/// nearest handler above the pressed element gets the drag once the pointer has moved past the
/// drag threshold; from then on the pressed element gets its up at once and no click.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) { (void)e; }
  virtual void OnDrag(const PointerEventData& e) { (void)e; }
  virtual void OnEndDrag(const PointerEventData& e) { (void)e; }
  /// False starts the drag on the first movement (a scroll bar's handle follows at once).
  virtual bool useDragThreshold() const { return true; }
};

}  // namespace engine
