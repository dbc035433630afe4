#pragma once

// One field list per class drives loading from JSON, reference remapping on Instantiate and
// dumping. A class lists its authored fields once:
//
//   void Reflect(engine::FieldVisitor& v) override {
//     Super::Reflect(v);
//     QT_FIELD(_speed);
//     QT_FIELD(_target);  // Handle<Biped>: a path in the file, remapped on copy
//   }
//
// Plain records (nested structs) use the same form without `override`/`Super`.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class AnimationCurve;
class Gradient;
struct ComponentType;

/// What a reference field may point at: a game object (component == nullptr) or a component
/// of the given type (or a type derived from it).
struct RefType {
  const ComponentType* component = nullptr;
};

/// A shared asset (sprite, sound, font, material, ...) loaded by kind from a path under assets/.
struct AssetSlot {
  std::string path;
  std::shared_ptr<void> ptr;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  /// Loading visitors fill values; the others only read them.
  virtual bool IsLoading() const { return false; }

  virtual void Visit(const char* name, bool& v) = 0;
  virtual void Visit(const char* name, int64_t& v) = 0;  ///< every integer type goes through here
  virtual void Visit(const char* name, float& v) = 0;
  virtual void Visit(const char* name, std::string& v) = 0;
  virtual void Visit(const char* name, Vector2& v) = 0;
  virtual void Visit(const char* name, Vector3& v) = 0;
  virtual void Visit(const char* name, Quaternion& v) = 0;  ///< authored as Euler degrees [x, y, z]
  virtual void Visit(const char* name, Color& v) = 0;       ///< [r, g, b, a] in 0..1
  virtual void Visit(const char* name, Bounds& v) = 0;      ///< {"center": [..], "size": [..]}
  virtual void VisitRef(const char* name, ObjectId& id, const RefType& type) = 0;
  virtual void VisitAsset(const char* name, AssetSlot& slot, const char* kind) = 0;
  /// Enumerations: an integer, or one of `names` (index = value) when the file writes a name.
  virtual void VisitEnum(const char* name, int64_t& v, const char* const* names, int count) {
    (void)names;
    (void)count;
    Visit(name, v);
  }
  /// An integer field with the values it can hold (its type's range, or a range the class
  /// gives): loading visitors refuse or skip a value outside, so nothing wraps on the way in.
  virtual void VisitInt(const char* name, int64_t& v, int64_t min, int64_t max) {
    (void)min;
    (void)max;
    Visit(name, v);
  }
  /// A float field that only makes sense within [min, max] (sizes, counts, rates).
  virtual void VisitFloat(const char* name, float& v, float min, float max) {
    (void)min;
    (void)max;
    Visit(name, v);
  }

  /// Returns false when a loading visitor finds no such record (the record keeps its values).
  virtual bool BeginRecord(const char* name) = 0;
  virtual void EndRecord() = 0;
  /// A loading visitor sets `count` to the file's length; others leave it as the current size.
  virtual bool BeginArray(const char* name, size_t& count) = 0;
  virtual void EndArray() = 0;
};

/// A visitor that does nothing with any field: derive from it and override only the fields
/// looked for (a test setting one field, a pass that only follows references). Records and
/// arrays are entered when `descend`, skipped otherwise.
class IgnoringFieldVisitor : public FieldVisitor {
 public:
  explicit IgnoringFieldVisitor(bool descend = false) : _descend(descend) {}
  void Visit(const char*, bool&) override {}
  void Visit(const char*, int64_t&) override {}
  void Visit(const char*, float&) override {}
  void Visit(const char*, std::string&) override {}
  void Visit(const char*, Vector2&) override {}
  void Visit(const char*, Vector3&) override {}
  void Visit(const char*, Quaternion&) override {}
  void Visit(const char*, Color&) override {}
  void Visit(const char*, Bounds&) override {}
  void VisitRef(const char*, ObjectId&, const RefType&) override {}
  void VisitAsset(const char*, AssetSlot&, const char*) override {}
  bool BeginRecord(const char*) override { return _descend; }
  void EndRecord() override {}
  bool BeginArray(const char*, size_t&) override { return _descend; }
  void EndArray() override {}

 private:
  bool _descend;
};

/// Names for an enumeration in files; specialise with QT_ENUM_NAMES.
template <class E>
struct EnumNames {
  static constexpr const char* const* names = nullptr;
  static constexpr int count = 0;
};

#define QT_ENUM_NAMES(Enum, ...)                                                   \
  template <>                                                                      \
  struct engine::EnumNames<Enum> {                                                 \
    static constexpr const char* list[] = {__VA_ARGS__};                           \
    static constexpr const char* const* names = list;                              \
    static constexpr int count = static_cast<int>(sizeof(list) / sizeof(list[0])); \
  };

template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  explicit AssetRef(std::shared_ptr<T> p, std::string path = {}) {
    _slot.ptr = std::move(p);
    _slot.path = std::move(path);
  }
  T* get() const { return static_cast<T*>(_slot.ptr.get()); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return _slot.ptr != nullptr; }
  std::shared_ptr<T> shared() const { return std::static_pointer_cast<T>(_slot.ptr); }
  const std::string& path() const { return _slot.path; }
  AssetSlot& slot() { return _slot; }
  bool operator==(const AssetRef& o) const { return _slot.ptr == o._slot.ptr; }

 private:
  AssetSlot _slot;
};

template <class T>
const ComponentType* RefTypeOf();

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};
template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) {
  t.Reflect(v);
};
}  // namespace detail

namespace detail {
/// The integers a field of type T can hold, as the int64 every integer is visited as.
template <class T>
constexpr int64_t IntMin() {
  return static_cast<int64_t>(std::numeric_limits<T>::min());
}
template <class T>
constexpr int64_t IntMax() {
  if constexpr (std::numeric_limits<T>::max() > static_cast<uint64_t>(INT64_MAX))
    return INT64_MAX;
  else
    return static_cast<int64_t>(std::numeric_limits<T>::max());
}
}  // namespace detail

template <class T>
void Field(FieldVisitor& v, const char* name, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    v.Visit(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    int64_t i = static_cast<int64_t>(value);
    if constexpr (EnumNames<T>::count > 0)
      v.VisitEnum(name, i, EnumNames<T>::names, EnumNames<T>::count);
    else
      v.VisitInt(name, i, detail::IntMin<U>(), detail::IntMax<U>());
    value = static_cast<T>(i);
  } else if constexpr (std::is_integral_v<T>) {
    int64_t i = static_cast<int64_t>(value);
    v.VisitInt(name, i, detail::IntMin<T>(), detail::IntMax<T>());
    value = static_cast<T>(i);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::string> ||
                       std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                       std::is_same_v<T, Quaternion> || std::is_same_v<T, Color> ||
                       std::is_same_v<T, Bounds>) {
    v.Visit(name, value);
  } else if constexpr (std::is_same_v<T, double>) {
    float f = static_cast<float>(value);
    v.Visit(name, f);
    value = f;
  } else if constexpr (detail::IsHandle<T>::value) {
    using Target = std::remove_cvref_t<decltype(*value.Get())>;
    RefType rt{RefTypeOf<Target>()};
    v.VisitRef(name, value.id(), rt);
  } else if constexpr (detail::IsAssetRef<T>::value) {
    using Target = std::remove_cvref_t<decltype(*value.get())>;
    v.VisitAsset(name, value.slot(), Target::AssetKind);
  } else if constexpr (detail::IsVector<T>::value) {
    size_t n = value.size();
    if (!v.BeginArray(name, n)) return;
    if (v.IsLoading()) value.resize(n);
    for (size_t i = 0; i < value.size(); ++i) Field(v, nullptr, value[i]);
    v.EndArray();
  } else if constexpr (detail::Reflectable<T>) {
    if (!v.BeginRecord(name)) return;
    value.Reflect(v);
    v.EndRecord();
  } else {
    static_assert(sizeof(T) == 0, "type has no field visitor support");
  }
}

/// A number field that only makes sense within [min, max]; loading refuses anything outside.
template <class T>
void FieldInRange(FieldVisitor& v, const char* name, T& value, double min, double max) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    int64_t lo = std::max(static_cast<int64_t>(min), detail::IntMin<T>());
    int64_t hi = std::min(static_cast<int64_t>(max), detail::IntMax<T>());
    int64_t i = static_cast<int64_t>(value);
    v.VisitInt(name, i, lo, hi);
    value = static_cast<T>(i);
  } else if constexpr (std::is_same_v<T, float>) {
    v.VisitFloat(name, value, static_cast<float>(min), static_cast<float>(max));
  } else {
    static_assert(sizeof(T) == 0, "a range fits integer and float fields only");
  }
}

#define QT_FIELD(member) ::engine::Field(v, #member, member)
#define QT_FIELD_AS(fileName, member) ::engine::Field(v, fileName, member)
#define QT_FIELD_RANGE(member, min, max) ::engine::FieldInRange(v, #member, member, min, max)
#define QT_FIELD_AS_RANGE(fileName, member, min, max) \
  ::engine::FieldInRange(v, fileName, member, min, max)

// ---------------------------------------------------------------------------------------------
// Component types and their registry.

class Component;

enum Hook : uint32_t {
  HOOK_FIXED_UPDATE = 1u << 0,
  HOOK_UPDATE = 1u << 1,
  HOOK_LATE_UPDATE = 1u << 2,
  HOOK_GUI = 1u << 3,
  /// Not a step list: the type answers a trigger or collision report (contact reports skip the
  /// components that do not).
  HOOK_CONTACTS = 1u << 4,
};

struct ComponentType {
  const char* name = "";
  const ComponentType* base = nullptr;
  std::unique_ptr<Component> (*create)() = nullptr;  ///< null for abstract types
  std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
  Component* (*cast)(Component*) = nullptr;  ///< dynamic cast to this type, or null
  uint32_t hooks = 0;
  bool IsA(const ComponentType& t) const {
    for (const ComponentType* p = this; p; p = p->base)
      if (p == &t) return true;
    return false;
  }
};

/// Component types by the name scene files give them. Filled by the registration lists.
class ComponentRegistry {
 public:
  /// False (and nothing changes) when a type of that name is already registered.
  static bool Register(const ComponentType* type);
  static const ComponentType* Find(const std::string& name);
  static std::vector<const ComponentType*> All();
};

template <class T>
const ComponentType* RefTypeOf() {
  if constexpr (std::is_same_v<T, GameObject>) {
    return nullptr;
  } else {
    return &T::StaticType();
  }
}

}  // namespace engine

/// In the class body of every component.
#define QT_COMPONENT(Class, Base)                           \
 public:                                                    \
  using Super = Base;                                       \
  using RegisteredClass = Class;                            \
  static const ::engine::ComponentType& StaticType();       \
  const ::engine::ComponentType& GetType() const override { \
    return Class::StaticType();                             \
  }                                                         \
                                                            \
 private:

/// Once per component in its .cpp file: defines its type record. The type becomes known to
/// scene files when the library's registration list names it (engine/runtime/Registry.h).
#define QT_DEFINE_COMPONENT(Class)                                                       \
  const ::engine::ComponentType& Class::StaticType() {                                   \
    static const ::engine::ComponentType t = ::engine::MakeComponentType<Class>(#Class); \
    return t;                                                                            \
  }
