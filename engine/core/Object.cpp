#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Lifecycle.h"

namespace engine {

namespace detail {
ObjectSlot* g_objectSlots = nullptr;
uint32_t g_objectSlotCount = 0;
}  // namespace detail

namespace {
using Slot = detail::ObjectSlot;
// Slots are reused through a free list; the generation makes stale ids resolve to nothing.
// The table outlives every static object (it is never freed), so an object destroyed during
// the program's exit still finds its slot, and so does a handle read then.
std::vector<Slot>& Slots() {
  static auto* slots = new std::vector<Slot>;
  return *slots;
}
std::vector<uint32_t>& FreeList() {
  static std::vector<uint32_t> free;
  return free;
}

ObjectId Allocate(Object* o) {
  auto& slots = Slots();
  auto& free = FreeList();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back({});
    detail::g_objectSlots = slots.data();
    detail::g_objectSlotCount = static_cast<uint32_t>(slots.size());
  }
  slots[index].object = o;
  return {index + 1, slots[index].generation};
}

uint64_t g_released = 0;

void Release(ObjectId id) {
  if (!id) return;
  ++g_released;
  auto& slot = Slots()[id.index - 1];
  slot.object = nullptr;
  ++slot.generation;
  FreeList().push_back(id.index - 1);
}
}  // namespace

Object::Object() : _id(Allocate(this)) {}
Object::Object(std::string name) : _name(std::move(name)), _id(Allocate(this)) {}
Object::Object(const Object& other) : _name(other._name), _id(Allocate(this)) {}
Object::~Object() {
  Release(_id);
}

uint64_t Object::releasedCount() {
  return g_released;
}

void Object::Destroy(Object* obj, float delaySec) {
  if (!obj) return;
  Lifecycle::QueueDestroy(obj, delaySec);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj) return;
  Lifecycle::DestroyNow(obj);
}

}  // namespace engine
