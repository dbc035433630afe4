/*
 * Turns a scene or template JSON file into objects in a Scene, or throws and removes the ones it
 * made. The text is parsed into a tree, then objects are built parent first, and each component
 * pulls its own fields through Reflect. References to other objects are queued during the build
 * and resolved once the whole file is built, because a path may name an object further down.
 * Validators run last, when references are already filled in. Activation is not done here, so it
 * is left to the caller.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "engine/core/AssetDatabase.h"
#include "engine/core/HexColor.h"
#include "engine/core/JsonTree.h"
#include "engine/core/Lifecycle.h"
#include "engine/platform/FileService.h"

namespace engine {

using json = JsonTree::Node;

namespace {

// A reference read as text, waiting for its object to exist. The target points straight into the
// component's field, so the component must stay where it is until ResolveRefs has written the id.
// The two paths are kept for error messages.
struct PendingRef {
  ObjectId* target;
  std::string value;
  RefType type;
  std::string objectPath;
  std::string field;
};

// Puts a dot between names but attaches an index directly: "items", "[2]", "x" becomes
// "items[2].x". Empty parts, such as a record without a name, add nothing.
std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (auto& p : parts) {
    if (p.empty()) continue;
    if (!s.empty() && p[0] != '[') s += '.';
    s += p;
  }
  return s;
}

// Walks the JSON tree in step with a component's Reflect calls. Each visit asks Next for its
// value, converts it and calls Done; BeginRecord and BeginArray push a level that the matching End
// call pops, so the two must stay paired.
class JsonFieldReader final : public FieldVisitor {
 public:
  JsonFieldReader(const std::string& file, std::string objectPath, std::vector<PendingRef>& pending)
      : _file(file), _objectPath(std::move(objectPath)), _pending(pending) {}

  /// Visits a component's fields from its JSON object; unknown keys are errors.
  void Run(const json& node, Component& c, std::span<const std::string_view> ignoredKeys) {
    // The bottom frame has an empty name because error paths start at the frame above it.
    _stack.push_back({&node, false, 0, "", 0, {}, KeyLengths(node)});
    c.Reflect(*this);
    CheckUnknown(_stack.back(), ignoredKeys);
    _stack.pop_back();
  }

  bool IsLoading() const override { return true; }

  // Here and in the visits below, a missing key leaves the value untouched, so the component's own
  // default stands.
  void Visit(const char* name, bool& v) override {
    if (const json* j = Next(name)) {
      if (!j->isBoolean()) Fail("expected true or false");
      v = j->boolean();
      Done();
    }
  }
  void Visit(const char* name, int64_t& v) override { VisitInt(name, v, INT64_MIN, INT64_MAX); }
  void VisitInt(const char* name, int64_t& v, int64_t min, int64_t max) override {
    if (const json* j = Next(name)) {
      v = Integer(*j, min, max);
      Done();
    }
  }
  void Visit(const char* name, float& v) override {
    if (const json* j = Next(name)) {
      v = Number(*j);
      Done();
    }
  }
  void VisitFloat(const char* name, float& v, float min, float max) override {
    if (const json* j = Next(name)) {
      float f = Number(*j);
      if (!(f >= min && f <= max)) Fail("expected a number from " + Text(min) + " to " + Text(max));
      v = f;
      Done();
    }
  }
  void Visit(const char* name, std::string& v) override {
    if (const json* j = Next(name)) {
      if (!j->isString()) Fail("expected a string");
      v = j->string();
      Done();
    }
  }
  void Visit(const char* name, Vector2& v) override {
    if (const json* j = Next(name)) {
      auto a = Numbers(*j, 2, 2);
      v = {a[0], a[1]};
      Done();
    }
  }
  void Visit(const char* name, Vector3& v) override {
    if (const json* j = Next(name)) {
      auto a = Numbers(*j, 2, 3);
      // Two numbers are enough for a flat position: [3, 4] reads as (3, 4, 0).
      v = {a[0], a[1], a.size() > 2 ? a[2] : 0.0f};
      Done();
    }
  }
  void Visit(const char* name, Quaternion& v) override {
    if (const json* j = Next(name)) {
      // A lone number is a roll in degrees; an array must hold all three Euler angles.
      if (j->isNumber()) {
        v = Quaternion::RollDeg(Number(*j));
      } else {
        auto a = Numbers(*j, 3, 3);
        v = Quaternion::Euler(a[0], a[1], a[2]);
      }
      Done();
    }
  }
  void Visit(const char* name, Color& v) override {
    if (const json* j = Next(name)) {
      if (j->isString()) {
        v = ParseHex(j->string());
      } else {
        auto a = Numbers(*j, 3, 4);
        // Alpha may be left out and is then 1, fully opaque.
        v = {a[0], a[1], a[2], a.size() > 3 ? a[3] : 1.0f};
      }
      Done();
    }
  }
  void Visit(const char* name, Bounds& v) override {
    if (const json* j = Next(name)) {
      const json* center = j->find("center");
      const json* size = j->find("size");
      if (!j->isObject() || !center || !size) Fail("expected {\"center\": [..], \"size\": [..]}");
      auto c = Numbers(*center, 2, 3);
      auto s = Numbers(*size, 2, 3);
      v = Bounds({c[0], c[1], c.size() > 2 ? c[2] : 0.0f},
                 {s[0], s[1], s.size() > 2 ? s[2] : 0.0f});
      Done();
    }
  }
  void VisitEnum(const char* name, int64_t& v, const char* const* names, int count) override {
    if (const json* j = Next(name)) {
      if (j->isInteger()) {
        // Named values run from 0 without gaps; any other number would index past them.
        v = names ? Integer(*j, 0, count - 1) : Integer(*j, INT32_MIN, INT32_MAX);
      } else if (j->isString() && names) {
        std::string_view s = j->string();
        // The text must match a name exactly, case included. The index of the match becomes the
        // value, so reordering the names changes what numbers in files mean.
        int found = -1;
        for (int i = 0; i < count; ++i)
          if (s == names[i]) found = i;
        if (found < 0) Fail("unknown value \"" + std::string(s) + "\"");
        v = found;
      } else {
        Fail("expected an enumeration value");
      }
      Done();
    }
  }
  void VisitRef(const char* name, ObjectId& id, const RefType& type) override {
    if (const json* j = Next(name)) {
      if (j->isNull()) {
        id = {};
      } else if (j->isString()) {
        // The id keeps its old value until ResolveRefs runs. The field path has to be written out
        // now, since the stack it comes from is gone by then.
        _pending.push_back({&id, std::string(j->string()), type, _objectPath, FieldPath()});
      } else {
        Fail("expected a path to an object or null");
      }
      Done();
    }
  }
  void VisitAsset(const char* name, AssetSlot& slot, const char* kind) override {
    if (const json* j = Next(name)) {
      if (j->isNull()) {
        slot = {};
      } else if (j->isString()) {
        slot.path = j->string();
        try {
          slot.ptr = AssetDatabase::Load(kind, slot.path);
        } catch (const AssetError& e) {
          // The load error is thrown again with this file, object and field, so the message shows
          // who asked for the asset.
          Fail(std::string("cannot load ") + kind + ": " + e.what());
        }
      } else {
        Fail("expected an asset path or null");
      }
      Done();
    }
  }
  bool BeginRecord(const char* name) override {
    const json* j = Next(name);
    // On false nothing was pushed, so the caller must not call EndRecord. The same goes for
    // BeginArray and EndArray.
    if (!j) return false;
    if (!j->isObject()) Fail("expected an object");
    _stack.push_back({j, false, 0, name ? name : "", 0, {}, KeyLengths(*j)});
    return true;
  }
  void EndRecord() override {
    // Must come before the pop: it needs this record's marks of what was read, and its name for
    // the error path.
    CheckUnknown(_stack.back(), std::span<const std::string_view>());
    _stack.pop_back();
    Done();
  }
  bool BeginArray(const char* name, size_t& count) override {
    const json* j = Next(name);
    if (!j) return false;
    if (!j->isArray()) Fail("expected an array");
    count = j->size();
    // Elements are taken by position, so an array frame needs no key mask.
    _stack.push_back({j, true, 0, name ? name : "", 0, {}, 0});
    return true;
  }
  void EndArray() override {
    _stack.pop_back();
    Done();
  }

 private:
  // One open object or array. For an array, index counts the elements already handed out, so the
  // one being read is index - 1.
  struct Frame {
    const json* node;
    bool isArray;
    size_t index;
    std::string name;
    // Which members were read: the first 64 in a mask, the rest (rare) beside it.
    uint64_t consumed;
    std::vector<bool> consumedPast64;
    // Bit n set when a member's key is n characters long (modulo 64): most fields a class
    // reflects are absent from its object, and this turns most of those misses away without
    // comparing against every key.
    uint64_t keyLengths;

    void Consume(size_t member) {
      if (member < 64) {
        consumed |= uint64_t{1} << member;
        return;
      }
      // Grows just far enough for this member: number 70 needs slot 6, so the size becomes 7.
      if (consumedPast64.size() <= member - 64) consumedPast64.resize(member - 63);
      consumedPast64[member - 64] = true;
    }
    bool Consumed(size_t member) const {
      if (member < 64) return (consumed >> member) & 1;
      // A slot past the end was never set, which means the member was not read.
      return member - 64 < consumedPast64.size() && consumedPast64[member - 64];
    }
  };

  // Gives the value for the next field, or nullptr when there is none. In an array the name is
  // ignored and each call moves on one element; in an object the member is looked up by key and
  // marked as read, which CheckUnknown relies on.
  const json* Next(const char* name) {
    Frame& f = _stack.back();
    if (f.isArray) {
      if (f.index >= f.node->size()) return nullptr;
      // Its text is only made when a message or a reference needs the field's path.
      _currentIndex = f.index;
      _current = Current::Index;
      return &(*f.node)[f.index++];
    }
    if (!name) return nullptr;
    const std::string_view key(name);
    // A clear bit proves the key is absent; a set bit proves nothing, since lengths 5 and 69 share
    // bit 5, so find still decides.
    if (!((f.keyLengths >> (key.size() & 63)) & 1)) return nullptr;
    const json* member = f.node->find(key);
    if (!member) return nullptr;
    // The distance from the first member is the member's position, the same numbering CheckUnknown
    // counts by.
    f.Consume(static_cast<size_t>(member - f.node->begin()));
    _currentName = name;
    _current = Current::Name;
    return member;
  }
  void Done() { _current = Current::None; }

  // Spells out where reading stands. With three elements of "items" handed out and member "x"
  // being read in the third, the frames give "items" and "[2]", and the current name completes
  // "items[2].x".
  std::string FieldPath() const {
    std::vector<std::string> parts;
    for (size_t i = 1; i < _stack.size(); ++i) {
      parts.push_back(_stack[i].name);
      if (_stack[i].isArray && _stack[i].index > 0)
        parts.push_back("[" + std::to_string(_stack[i].index - 1) + "]");
    }
    // When the top frame is an array, the loop has already added its index, so adding the current
    // one would repeat it.
    if (_current != Current::None && (_stack.size() <= 1 || !_stack.back().isArray))
      parts.push_back(_current == Current::Name ? std::string(_currentName)
                                                : "[" + std::to_string(_currentIndex) + "]");
    return Join(parts);
  }

  static uint64_t KeyLengths(const json& object) {
    uint64_t mask = 0;
    for (const json& member : object) mask |= uint64_t{1} << (member.key().size() & 63);
    return mask;
  }

  [[noreturn]] void Fail(const std::string& what) {
    throw AssetError(_file, _objectPath, FieldPath(), what);
  }

  /// Of several unknown keys the first by key order is named, whatever the file's order.
  void CheckUnknown(const Frame& f, std::span<const std::string_view> ignored) {
    const json* unknown = nullptr;
    for (size_t m = 0; m < f.node->size(); ++m) {
      const json& member = (*f.node)[m];
      // Ignored keys are those the Builder handles itself; without them, "name" or "type" would
      // count as unknown.
      if (f.Consumed(m) || std::find(ignored.begin(), ignored.end(), member.key()) != ignored.end())
        continue;
      if (!unknown || member.key() < unknown->key()) unknown = &member;
    }
    if (!unknown) return;
    // An unknown key never went through Next, so FieldPath can't name it and the path is put
    // together here.
    std::vector<std::string> parts;
    for (size_t i = 1; i < _stack.size(); ++i) parts.push_back(_stack[i].name);
    parts.push_back(std::string(unknown->key()));
    throw AssetError(_file, _objectPath, Join(parts), "unknown field");
  }

  /// Up to four numbers (vectors, rotations, colours), kept off the heap.
  struct Floats {
    // Four slots is a hard limit: Numbers fills them without a check of its own, so its maxN must
    // not exceed 4.
    float v[4];
    size_t n = 0;
    float operator[](size_t i) const { return v[i]; }
    size_t size() const { return n; }
  };

  Floats Numbers(const json& j, size_t minN, size_t maxN) {
    if (!j.isArray() || j.size() < minN || j.size() > maxN)
      Fail("expected an array of " + std::to_string(minN) +
           (maxN != minN ? " to " + std::to_string(maxN) : "") + " numbers");
    Floats out;
    for (auto& e : j) {
      if (!e.isNumber()) Fail("expected numbers");
      out.v[out.n++] = Number(e);
    }
    return out;
  }

  /// An integer within [min, max]; a fraction, a text or a value the field cannot hold is
  /// refused rather than cut down to size.
  int64_t Integer(const json& j, int64_t min, int64_t max) {
    if (!j.isInteger()) Fail("expected an integer");
    // Has to come before asInt64: 9223372036854775808 is a valid unsigned value but one more than
    // int64_t holds.
    if (j.isUnsigned() && j.asUint64() > static_cast<uint64_t>(INT64_MAX))
      Fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
    int64_t i = j.asInt64();
    if (i < min || i > max)
      Fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
    return i;
  }

  /// A finite number a float holds (JSON allows 1e999, which would read as infinity).
  float Number(const json& j) {
    if (!j.isNumber()) Fail("expected a number");
    double d = j.asDouble();
    // Compared as a double, before narrowing: 1e39 is finite here but beyond the float maximum of
    // about 3.4e38. Written as a negated test so that NaN is refused too.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
      Fail("number out of range: " + j.DumpNumber());
    return static_cast<float>(d);
  }

  static std::string Text(float f) {
    char b[32];
    // %g keeps limits short in messages: 0.5 prints as "0.5", where std::to_string would give
    // "0.500000".
    std::snprintf(b, sizeof b, "%g", static_cast<double>(f));
    return b;
  }

  Color ParseHex(std::string_view s) {
    Color c;
    if (!HexColor::Parse(s, c)) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
  }

  // Held by reference, so the file name must outlive the reader; the Builder's own member does.
  const std::string& _file;
  std::string _objectPath;
  std::vector<PendingRef>& _pending;
  std::vector<Frame> _stack;
  // The field being read: a member's name or an array's index.
  enum class Current { None, Name, Index } _current = Current::None;
  // Borrowed from the visiting call, not copied, so it must stay valid until Done.
  const char* _currentName = nullptr;
  size_t _currentIndex = 0;
};

// The transform reads its fields from the same JSON object as these keys, so they must be excused
// from its unknown-field check. A new object-level key has to be added here too, or files using it
// fail to load.
constexpr std::string_view kObjectKeys[] = {"name",       "layer",    "active", "transform",
                                            "components", "children", "comment"};
constexpr std::string_view kComponentKeys[] = {"type", "enabled", "comment"};

// Holds the state of one file's load. The order is fixed: BuildObject for every root, then
// ResolveRefs, then RunValidators.
class Builder {
 public:
  Builder(Scene& scene, std::string file) : _scene(scene), _file(std::move(file)) {}

  // Builds one object and, by recursion, everything below it: first the object and its transform,
  // then components, then children. The parent path serves error messages only, growing like
  // "Canvas/Menu/Play".
  GameObject* BuildObject(const json& node, Transform* parent, const std::string& parentPath) {
    if (!node.isObject())
      throw AssetError(_file, parentPath, "", "an object must be a JSON object");
    const json* named = node.find("name");
    if (!named || !named->isString())
      throw AssetError(_file, parentPath, "name", "every object needs a name (a string)");
    std::string name(named->string());
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    // A plain Transform is used unless the file names a type derived from it, which must also be
    // one that can be created.
    const ComponentType* ttype = &Transform::StaticType();
    if (const json* tj = node.find("transform")) {
      if (!tj->isString())
        throw AssetError(_file, path, "transform", "expected a transform type name");
      ttype = ComponentRegistry::Find(std::string(tj->string()));
      if (!ttype || !ttype->IsA(Transform::StaticType()) || !ttype->create)
        throw AssetError(_file, path, "transform", "unknown transform type");
    }
    // Calls Lifecycle directly because Scene::CreateGameObject would activate the object at once,
    // before its fields and references are filled in.
    GameObject* go = Lifecycle::NewGameObject(_scene, name, parent, ttype);
    // Recorded before anything else can throw, so a failure later in this same object still gets
    // it removed.
    if (!parent) _roots.push_back(go);

    if (const json* l = node.find("layer")) {
      if (!l->isInteger() || l->asInt64() < 0 || l->asInt64() > 31)
        throw AssetError(_file, path, "layer", "expected an integer 0 to 31");
      go->SetLayer(static_cast<int>(l->asInt64()));
    }
    if (const json* a = node.find("active")) {
      if (!a->isBoolean()) throw AssetError(_file, path, "active", "expected true or false");
      // New objects start active, so only false needs a call.
      if (!a->boolean()) go->SetActive(false);
    }

    // The transform reads its fields from the object itself.
    {
      JsonFieldReader r(_file, path, _pending);
      r.Run(node, *go->transform(), kObjectKeys);
    }

    if (const json* comps = node.find("components")) {
      if (!comps->isArray()) throw AssetError(_file, path, "components", "expected an array");
      for (size_t i = 0; i < comps->size(); ++i) {
        const json& cj = (*comps)[i];
        const json* typed = cj.find("type");
        if (!cj.isObject() || !typed || !typed->isString())
          throw AssetError(_file, path, "components[" + std::to_string(i) + "]",
                           "a component needs a \"type\"");
        std::string tname(typed->string());
        const ComponentType* t = ComponentRegistry::Find(tname);
        auto where = [i] { return "components[" + std::to_string(i) + "]"; };
        if (!t) throw AssetError(_file, path, where(), "unknown component type \"" + tname + "\"");
        if (!t->create) throw AssetError(_file, path, where(), "\"" + tname + "\" cannot be made");
        // The object already got its transform above, so a second one is not accepted as a
        // component.
        if (t->IsA(Transform::StaticType()))
          throw AssetError(_file, path, where(), "use \"transform\" for transform types");
        // Attached before its fields are read, so the addresses queued for references belong to
        // the component in its final place.
        Component* c = Lifecycle::AttachComponent(go, t->create());
        if (const json* enabled = cj.find("enabled")) {
          if (!enabled->isBoolean())
            throw AssetError(_file, path, where() + ".enabled", "expected true or false");
          c->SetEnabled(enabled->boolean());
        }
        // The type name is added to the path so that messages tell apart components on the same
        // object.
        JsonFieldReader r(_file, path + " (" + tname + ")", _pending);
        r.Run(cj, *c, kComponentKeys);
      }
    }
    if (const json* ch = node.find("children")) {
      if (!ch->isArray()) throw AssetError(_file, path, "children", "expected an array");
      // Children come last, so a parent has all its components before any child is made.
      for (const json& child : *ch) BuildObject(child, go->transform(), path);
    }
    return go;
  }

  // Turns queued paths into ids. A leading '@' names another template file, with an optional '#'
  // and a path inside it. Otherwise a template's paths start below its own root, with "." for the
  // root itself, while a scene's paths start at the scene roots.
  void ResolveRefs(GameObject* templateRoot) {
    for (PendingRef& p : _pending) {
      GameObject* target = nullptr;
      const std::string& v = p.value;
      if (!v.empty() && v[0] == '@') {
        std::string file = v.substr(1), sub;
        // "@ui/box.json#Panel/Title" splits into file "ui/box.json" and sub-path "Panel/Title";
        // with no '#', or nothing after it, the template's root is meant.
        size_t hash = file.find('#');
        if (hash != std::string::npos) {
          sub = file.substr(hash + 1);
          file = file.substr(0, hash);
        }
        GameObject* root = nullptr;
        try {
          root = AssetDatabase::LoadTemplate(file);
        } catch (const AssetError& e) {
          throw AssetError(_file, p.objectPath, p.field, std::string("in template: ") + e.what());
        }
        if (sub.empty()) {
          target = root;
        } else if (Transform* t = root->transform()->Find(sub)) {
          target = t->gameObject();
        }
      } else if (templateRoot) {
        if (v == ".")
          target = templateRoot;
        else if (Transform* t = templateRoot->transform()->Find(v))
          target = t->gameObject();
      } else {
        // Searches the whole scene, including objects that were there before this load; the first
        // match wins if names repeat.
        target = _scene.Find(v);
      }
      if (!target) throw AssetError(_file, p.objectPath, p.field, "no object at \"" + v + "\"");
      // A field typed as a component stores that component's id, not the object's, so the object
      // must really have one.
      if (p.type.component) {
        Component* c = target->GetComponent(*p.type.component);
        if (!c)
          throw AssetError(_file, p.objectPath, p.field,
                           "\"" + v + "\" has no " + p.type.component->name + " component");
        *p.target = c->GetInstanceID();
      } else {
        *p.target = target->GetInstanceID();
      }
    }
    // Drops the raw field pointers, so a second call would have nothing to write.
    _pending.clear();
  }

  const std::vector<GameObject*>& roots() const { return _roots; }

  // Shows every component built from this file to every validator, in the order the validators
  // were added. A validator that throws makes the whole load fail.
  void RunValidators(const std::vector<SceneLoader::Validator>& validators) const {
    if (validators.empty()) return;
    // The stack pops from its end, so roots and children are pushed last to first; children A and
    // B go in as B, A and come out in file order.
    std::vector<GameObject*> stack(_roots.rbegin(), _roots.rend());
    while (!stack.empty()) {
      GameObject* go = stack.back();
      stack.pop_back();
      std::string path = go->Path();
      for (size_t i = 0; i < go->components().size(); ++i)
        for (SceneLoader::Validator v : validators) v(_file, path, *go->components()[i]);
      Transform* t = go->transform();
      for (size_t i = t->childCount(); i-- > 0;) stack.push_back(t->GetChild(i)->gameObject());
    }
  }

 private:
  Scene& _scene;
  std::string _file;
  std::vector<PendingRef> _pending;
  std::vector<GameObject*> _roots;
};

// Shared by all loads, of scenes and templates alike.
bool gThroughNlohmann = false;

JsonTree ReadJson(const std::string& relPath) {
  std::string text = AssetDatabase::ReadFile(relPath, FileService::MAX_DOCUMENT_BYTES);
  try {
    // Both routes end in the same JsonTree type, so everything after this point is unaware of
    // which parser ran.
    if (gThroughNlohmann) return JsonTree::FromNlohmann(nlohmann::json::parse(text));
    return JsonTree::Parse(std::move(text));
  } catch (const nlohmann::json::exception& e) {  // also a number too large for any type
    throw AssetError(relPath, "", "", std::string("not valid JSON: ") + e.what());
  }
}

std::vector<SceneLoader::Validator>& Validators() {
  // Created on the first call, so validators can be added even while other files' static objects
  // are still being set up.
  static std::vector<SceneLoader::Validator> validators;
  return validators;
}

void DropUnfinished(const std::vector<GameObject*>& roots) {
  // Nothing of a failed file stays: the objects never ran a step, so just remove them.
  for (GameObject* r : roots)
    if (Object::Resolve(r->GetInstanceID())) Lifecycle::DestroyNow(r);
}

}  // namespace

void SceneLoader::AddValidator(Validator validator) {
  // The list lasts as long as the program and is not checked for duplicates: a validator added
  // twice runs twice.
  Validators().push_back(validator);
}

void SceneLoader::ReadThroughNlohmannForTests(bool on) {
  gThroughNlohmann = on;
}

void SceneLoader::LoadInto(Scene& scene, const std::string& relPath) {
  JsonTree tree = ReadJson(relPath);
  const json& doc = tree.root();
  const json* objects = doc.find("objects");
  if (!doc.isObject() || !objects || !objects->isArray())
    throw AssetError(relPath, "", "objects", "a scene file needs an \"objects\" array");
  // Of several unknown keys the alphabetically first is reported, as for component fields.
  const json* unknown = nullptr;
  for (const json& m : doc)
    if (m.key() != "objects" && m.key() != "comment" && (!unknown || m.key() < unknown->key()))
      unknown = &m;
  if (unknown) throw AssetError(relPath, "", std::string(unknown->key()), "unknown field");
  Builder b(scene, relPath);
  try {
    // All roots are built before any reference is resolved, so the first object may refer to the
    // last.
    for (const json& o : *objects) b.BuildObject(o, nullptr, "");
    b.ResolveRefs(nullptr);
    b.RunValidators(Validators());
  } catch (...) {
    // Removes only the roots this load made; objects already in the scene stay. The original
    // exception then goes on to the caller.
    DropUnfinished(b.roots());
    throw;
  }
}

// A template file is a single object at the top level, without the "objects" array of a scene
// file. The scene given here owns the result.
GameObject* SceneLoader::LoadTemplateInto(Scene& scene, const std::string& relPath) {
  JsonTree tree = ReadJson(relPath);
  Builder b(scene, relPath);
  GameObject* root = nullptr;
  try {
    root = b.BuildObject(tree.root(), nullptr, "");
    // Marked ahead of the next two steps, so references and validators already meet the object as
    // a template.
    Lifecycle::MarkTemplate(root);
    // Passing the root makes plain paths relative to it, so they can't reach other objects in the
    // same scene.
    b.ResolveRefs(root);
    b.RunValidators(Validators());
  } catch (...) {
    DropUnfinished(b.roots());
    throw;
  }
  return root;
}

}  // namespace engine
