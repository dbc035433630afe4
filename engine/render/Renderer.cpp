/*
 * Keeps the list of live renderers, their drawing order and the boxes the pipeline culls with.
 * Enabling adds a renderer to one shared list and disabling removes it; each remembers its slot,
 * so neither needs a search. The frame number decides whether a stored box still counts.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/VisibilitySystem.h"

namespace engine {

namespace {
std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> r;
  return r;
}
uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}
}  // namespace

QT_DEFINE_COMPONENT(Renderer)

Renderer::Renderer() : _sortingLayer(SortingLayers::DefaultIndex()), _serial(NextSerial()) {}

// The copy gets its own serial and starts outside the list: slot, visibility and stored box are
// not taken over.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      _sortingLayer(o._sortingLayer),
      _sortingOrder(o._sortingOrder),
      _visibilityWatched(o._visibilityWatched),
      _serial(NextSerial()) {}

Renderer::~Renderer() {
  if (_registryIndex >= 0) OnDisable();
}

void Renderer::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  v.VisitEnum("sortingLayer", _sortingLayer, SortingLayers::cnames(), SortingLayers::count());
  QT_FIELD_AS("sortingOrder", _sortingOrder);
}

void Renderer::OnEnable() {
  if (_registryIndex < 0) {
    auto& r = Registry();
    _registryIndex = static_cast<int>(r.size());
    r.push_back(this);
  }
  if (Scene* s = scene()) s->System<VisibilitySystem>();
}

void Renderer::OnDisable() {
  _visible = false;
  if (_registryIndex < 0) return;
  auto& r = Registry();
  // The last entry fills the freed slot, so removing B from A, B, C leaves A, C. This renderer's
  // index is reset at the end because it may itself be the last entry.
  Renderer* last = r.back();
  r[static_cast<size_t>(_registryIndex)] = last;
  last->_registryIndex = _registryIndex;
  r.pop_back();
  _registryIndex = -1;
}

std::string Renderer::sortingLayerName() const {
  const auto& n = SortingLayers::names();
  return _sortingLayer >= 0 && static_cast<size_t>(_sortingLayer) < n.size()
             ? n[static_cast<size_t>(_sortingLayer)]
             : std::string();
}

bool Renderer::SetSortingLayerName(const std::string& name) {
  int i = SortingLayers::IndexOf(name);
  if (i < 0) return false;
  _sortingLayer = i;
  return true;
}

Bounds Renderer::passBounds() const {
  return _passFrame == Time::frameCount() ? _passBounds : bounds();
}

// Works on raw bytes, so a value with padding may hash differently though its members are equal,
// and 0.0 differs from -0.0.
void Renderer::HashBytes(uint64_t& hash, const void* bytes, size_t size) {
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    hash ^= b[i];
    hash *= 1099511628211ull;
  }
}

const std::vector<Renderer*>& Renderer::all() {
  return Registry();
}

bool Renderer::DrawsBefore(const Renderer* a, const Renderer* b) {
  if (a->_sortingLayer != b->_sortingLayer) return a->_sortingLayer < b->_sortingLayer;
  if (a->_sortingOrder != b->_sortingOrder) return a->_sortingOrder < b->_sortingOrder;
  // Serials are unique, so different renderers never tie and the unstable std::sort still gives
  // the same order each frame.
  return a->_serial < b->_serial;
}

}  // namespace engine
