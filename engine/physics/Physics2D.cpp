/*
 * Keeps one process-wide set of physics settings and passes circle queries on to the physics world
 * of each loaded scene. Setters push nothing to a world: PhysicsWorld::FixedStep compares gravity
 * and the matrix version with what it holds and adapts when they differ. The layer matrix stays
 * symmetric, so a pair may be asked about in either order.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

struct Settings {
  Vector2 gravity = Physics2D::DEFAULT_GRAVITY;
  uint32_t collides[32];  // bit j of row i: layers i and j collide
  bool queriesHitTriggers = true;
  uint64_t matrixVersion = 1;
  Settings() { std::fill(std::begin(collides), std::end(collides), 0xffffffffu); }
};

Settings& S() {
  static Settings s;
  return s;
}

bool ValidLayer(int layer) {
  return layer >= 0 && layer < 32;
}

}  // namespace

Vector2 Physics2D::gravity() {
  return S().gravity;
}

void Physics2D::SetGravity(Vector2 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
    Log::Warning("physics", "refused non-finite gravity (" + std::to_string(g.x) + ", " +
                                std::to_string(g.y) + ")");
    return;
  }
  S().gravity = g;
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
    Log::Error("physics", "layer out of range in IgnoreLayerCollision(" + std::to_string(layerA) +
                              ", " + std::to_string(layerB) + ")");
    return;
  }
  // Both rows change together: ignoring layers 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
  auto& c = S().collides;
  uint32_t rowA = c[layerA], rowB = c[layerB];
  if (ignore) {
    c[layerA] &= ~(1u << layerB);
    c[layerB] &= ~(1u << layerA);
  } else {
    c[layerA] |= 1u << layerB;
    c[layerB] |= 1u << layerA;
  }
  // Repeating a setting leaves the version alone, because a new version makes a world refilter its
  // fixtures and wake its dynamic bodies.
  if (rowA != c[layerA] || rowB != c[layerB]) ++S().matrixVersion;
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  return (S().collides[layerA] & (1u << layerB)) == 0;
}

int Physics2D::GetLayerCollisionMask(int layer) {
  if (!ValidLayer(layer)) return 0;
  // A full row comes out as -1, equal to ALL_LAYERS.
  return static_cast<int>(S().collides[layer]);
}

bool Physics2D::LayersCollide(int layerA, int layerB) {
  // Out-of-range layers collide, matching GetIgnoreLayerCollision, which returns false for them.
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return true;
  return (S().collides[layerA] & (1u << layerB)) != 0;
}

uint64_t Physics2D::collisionMatrixVersion() {
  return S().matrixVersion;
}

bool Physics2D::queriesHitTriggers() {
  return S().queriesHitTriggers;
}
void Physics2D::SetQueriesHitTriggers(bool hit) {
  S().queriesHitTriggers = hit;
}

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, int layerMask) {
  for (Scene* s : Lifecycle::LoadedScenes())
    if (PhysicsWorld* w = s->FindSystem<PhysicsWorld>())
      if (Collider2D* c = w->OverlapCircle(point, radius, layerMask)) return c;
  return nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius, int layerMask) {
  std::vector<Collider2D*> out;
  for (Scene* s : Lifecycle::LoadedScenes())
    if (PhysicsWorld* w = s->FindSystem<PhysicsWorld>())
      w->OverlapCircleAll(point, radius, layerMask, out);
  return out;
}

void Physics2D::ResetSettings() {
  // Carried over because a fresh Settings starts at version 1, which a world may already hold and
  // so miss the reset. Version 5 becomes 6.
  uint64_t version = S().matrixVersion;
  S() = Settings();
  S().matrixVersion = version + 1;
}

}  // namespace engine
