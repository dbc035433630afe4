#pragma once

#include <map>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class ChamberManager;

/// How far the ninja has come along the chain, for the bot's search: each chamber's free space
/// on a grid of half units, with the walking distance from every cell to the way on (the exit
/// opening, or in a level's last chamber its finish strip). Distances ignore gravity: turning
/// the world makes any direction down, so the way through free space is what a run must cover.
/// It only reads the chambers' shapes; nothing in the world is changed.
class RouteMap {
 public:
  static constexpr float CELL = 0.5f;
  /// What a distance is worth where no cell is near (the ninja is inside a wall or lost).
  static constexpr float FAR = 1.0e4f;

  /// Adds the chambers that were placed since the last call, forgets those long behind.
  void Update(const ChamberManager& chambers);

  struct Where {
    int chamber = -1;       ///< chain number of the chamber the point is in; -1 outside all
    float toWayOn = FAR;    ///< distance left to the chamber's way on
    float progress = -FAR;  ///< distance covered along the chain from the first chamber's start
  };
  Where Locate(engine::Vector2 point) const;

  /// A chamber's grid, for pictures and tests: cells of `width` x `height` from `origin`
  /// (the lower left corner), distance per cell (FAR for a wall).
  struct Field {
    int number = -1;
    engine::Vector2 origin;
    int width = 0, height = 0;
    std::vector<float> distance;
    float length = 0;  ///< from the entrance to the way on
    bool finish = false;
    float At(int x, int y) const { return distance[static_cast<size_t>(y * width + x)]; }
    bool Contains(engine::Vector2 p) const;
    /// Distance at `p`, from the nearest open cell around it.
    float DistanceAt(engine::Vector2 p) const;
  };
  const Field* FieldOf(int number) const;

 private:
  std::map<int, Field> _fields;
  std::map<int, float> _covered;  ///< distance covered when entering chamber n (kept for all)
};

}  // namespace game
