#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Generation-checked identity of a live object. An id whose object was destroyed never
/// resolves again, even when its slot is reused.
struct ObjectId {
  uint32_t index = 0;  ///< slot + 1; 0 means none
  uint32_t generation = 0;
  constexpr explicit operator bool() const { return index != 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class GameObject;
class Component;
class Transform;
class Object;

namespace detail {
/// One slot of the id table: the object living there and the generation its ids must carry.
struct ObjectSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
/// The id table as Object.cpp keeps it (its storage moves when it grows). Read inline:
/// handles and the hook lists resolve ids hundreds of times a frame.
extern ObjectSlot* g_objectSlots;
extern uint32_t g_objectSlotCount;
}  // namespace detail

/// Base of every engine object (game objects and components): a name and an identity.
class Object {
 public:
  Object();
  explicit Object(std::string name);
  /// A copy is a new object: same name, fresh identity.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return _name; }
  void SetName(std::string n) { _name = std::move(n); }
  ObjectId GetInstanceID() const { return _id; }

  /// The live object with this id, or nullptr once it has been destroyed.
  static Object* Resolve(ObjectId id) {
    if (!id || id.index > detail::g_objectSlotCount) return nullptr;
    const detail::ObjectSlot& s = detail::g_objectSlots[id.index - 1];
    return s.generation == id.generation ? s.object : nullptr;
  }
  /// Counts the objects ever destroyed (their ids stop resolving); while it stays, every id
  /// that resolved before still does.
  static uint64_t releasedCount();

  /// Destroys at the end of the frame (or `delaySec` seconds of game time later).
  static void Destroy(Object* obj, float delaySec = 0.0f);
  /// Destroys at once: disable and destroy steps run now, handles read as none afterwards.
  static void DestroyImmediate(Object* obj);

  /// True once Destroy was asked for (the object still exists until the frame ends).
  bool IsDestroyRequested() const { return _destroyRequested; }

 protected:
  std::string _name;

 private:
  friend class Lifecycle;
  ObjectId _id;
  bool _destroyRequested = false;
};

/// Weak reference to an object that may be destroyed; reads as none afterwards.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : _id(p ? static_cast<const Object*>(p)->GetInstanceID() : ObjectId{}) {}
  T* Get() const { return static_cast<T*>(Object::Resolve(_id)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  /// True when a reference was ever set, even if its object is gone.
  bool IsSet() const { return static_cast<bool>(_id); }
  void Reset() { _id = {}; }
  bool operator==(const Handle& o) const { return _id == o._id; }
  bool operator==(const T* p) const { return Get() == p; }
  ObjectId& id() { return _id; }
  ObjectId id() const { return _id; }

 private:
  ObjectId _id;
};

}  // namespace engine
