#include "engine/core/SceneLoader.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/AssetDatabase.h"
#include "engine/core/HexColor.h"
#include "engine/core/Lifecycle.h"
#include "engine/platform/FileService.h"

namespace engine {

using json = nlohmann::json;

namespace {

struct PendingRef {
  ObjectId* target;
  std::string value;
  RefType type;
  std::string objectPath;
  std::string field;
};

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (auto& p : parts) {
    if (p.empty()) continue;
    if (!s.empty() && p[0] != '[') s += '.';
    s += p;
  }
  return s;
}

class JsonFieldReader final : public FieldVisitor {
 public:
  JsonFieldReader(const std::string& file, std::string objectPath, std::vector<PendingRef>& pending)
      : _file(file), _objectPath(std::move(objectPath)), _pending(pending) {}

  /// Visits a component's fields from its JSON object; unknown keys are errors.
  void Run(const json& node, Component& c, const std::set<std::string>& ignoredKeys) {
    _stack.push_back({&node, false, 0, "", {}});
    c.Reflect(*this);
    CheckUnknown(_stack.back(), ignoredKeys);
    _stack.pop_back();
  }

  bool IsLoading() const override { return true; }

  void Visit(const char* name, bool& v) override {
    if (const json* j = Next(name)) {
      if (!j->is_boolean()) Fail("expected true or false");
      v = j->get<bool>();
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
      if (!j->is_string()) Fail("expected a string");
      v = j->get<std::string>();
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
      v = {a[0], a[1], a.size() > 2 ? a[2] : 0.0f};
      Done();
    }
  }
  void Visit(const char* name, Quaternion& v) override {
    if (const json* j = Next(name)) {
      if (j->is_number()) {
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
      if (j->is_string()) {
        v = ParseHex(j->get<std::string>());
      } else {
        auto a = Numbers(*j, 3, 4);
        v = {a[0], a[1], a[2], a.size() > 3 ? a[3] : 1.0f};
      }
      Done();
    }
  }
  void Visit(const char* name, Bounds& v) override {
    if (const json* j = Next(name)) {
      if (!j->is_object() || !j->contains("center") || !j->contains("size"))
        Fail("expected {\"center\": [..], \"size\": [..]}");
      auto c = Numbers((*j)["center"], 2, 3);
      auto s = Numbers((*j)["size"], 2, 3);
      v = Bounds({c[0], c[1], c.size() > 2 ? c[2] : 0.0f},
                 {s[0], s[1], s.size() > 2 ? s[2] : 0.0f});
      Done();
    }
  }
  void VisitEnum(const char* name, int64_t& v, const char* const* names, int count) override {
    if (const json* j = Next(name)) {
      if (j->is_number_integer()) {
        // Named values run from 0 without gaps; any other number would index past them.
        v = names ? Integer(*j, 0, count - 1) : Integer(*j, INT32_MIN, INT32_MAX);
      } else if (j->is_string() && names) {
        std::string s = j->get<std::string>();
        int found = -1;
        for (int i = 0; i < count; ++i)
          if (s == names[i]) found = i;
        if (found < 0) Fail("unknown value \"" + s + "\"");
        v = found;
      } else {
        Fail("expected an enumeration value");
      }
      Done();
    }
  }
  void VisitRef(const char* name, ObjectId& id, const RefType& type) override {
    if (const json* j = Next(name)) {
      if (j->is_null()) {
        id = {};
      } else if (j->is_string()) {
        _pending.push_back({&id, j->get<std::string>(), type, _objectPath, FieldPath()});
      } else {
        Fail("expected a path to an object or null");
      }
      Done();
    }
  }
  void VisitAsset(const char* name, AssetSlot& slot, const char* kind) override {
    if (const json* j = Next(name)) {
      if (j->is_null()) {
        slot = {};
      } else if (j->is_string()) {
        slot.path = j->get<std::string>();
        try {
          slot.ptr = AssetDatabase::Load(kind, slot.path);
        } catch (const AssetError& e) {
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
    if (!j) return false;
    if (!j->is_object()) Fail("expected an object");
    _stack.push_back({j, false, 0, name ? name : "", {}});
    return true;
  }
  void EndRecord() override {
    CheckUnknown(_stack.back(), {});
    _stack.pop_back();
    Done();
  }
  bool BeginArray(const char* name, size_t& count) override {
    const json* j = Next(name);
    if (!j) return false;
    if (!j->is_array()) Fail("expected an array");
    count = j->size();
    _stack.push_back({j, true, 0, name ? name : "", {}});
    return true;
  }
  void EndArray() override {
    _stack.pop_back();
    Done();
  }

 private:
  struct Frame {
    const json* node;
    bool isArray;
    size_t index;
    std::string name;
    std::set<std::string> consumed;
  };

  const json* Next(const char* name) {
    Frame& f = _stack.back();
    if (f.isArray) {
      if (f.index >= f.node->size()) return nullptr;
      _current = "[" + std::to_string(f.index) + "]";
      return &(*f.node)[f.index++];
    }
    if (!name) return nullptr;
    auto it = f.node->find(name);
    if (it == f.node->end()) return nullptr;
    f.consumed.insert(name);
    _current = name;
    return &*it;
  }
  void Done() { _current.clear(); }

  std::string FieldPath() const {
    std::vector<std::string> parts;
    for (size_t i = 1; i < _stack.size(); ++i) {
      parts.push_back(_stack[i].name);
      if (_stack[i].isArray && _stack[i].index > 0)
        parts.push_back("[" + std::to_string(_stack[i].index - 1) + "]");
    }
    if (!_current.empty() && (_stack.size() <= 1 || !_stack.back().isArray))
      parts.push_back(_current);
    return Join(parts);
  }

  [[noreturn]] void Fail(const std::string& what) {
    throw AssetError(_file, _objectPath, FieldPath(), what);
  }

  void CheckUnknown(const Frame& f, const std::set<std::string>& ignored) {
    for (auto it = f.node->begin(); it != f.node->end(); ++it) {
      if (f.consumed.count(it.key()) || ignored.count(it.key())) continue;
      std::vector<std::string> parts;
      for (size_t i = 1; i < _stack.size(); ++i) parts.push_back(_stack[i].name);
      parts.push_back(it.key());
      throw AssetError(_file, _objectPath, Join(parts), "unknown field");
    }
  }

  std::vector<float> Numbers(const json& j, size_t minN, size_t maxN) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN)
      Fail("expected an array of " + std::to_string(minN) +
           (maxN != minN ? " to " + std::to_string(maxN) : "") + " numbers");
    std::vector<float> out;
    for (auto& e : j) {
      if (!e.is_number()) Fail("expected numbers");
      out.push_back(Number(e));
    }
    return out;
  }

  /// An integer within [min, max]; a fraction, a text or a value the field cannot hold is
  /// refused rather than cut down to size.
  int64_t Integer(const json& j, int64_t min, int64_t max) {
    if (!j.is_number_integer()) Fail("expected an integer");
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
      Fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
    int64_t i = j.get<int64_t>();
    if (i < min || i > max)
      Fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
    return i;
  }

  /// A finite number a float holds (JSON allows 1e999, which would read as infinity).
  float Number(const json& j) {
    if (!j.is_number()) Fail("expected a number");
    double d = j.get<double>();
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
      Fail("number out of range: " + j.dump());
    return static_cast<float>(d);
  }

  static std::string Text(float f) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(f));
    return b;
  }

  Color ParseHex(const std::string& s) {
    Color c;
    if (!HexColor::Parse(s, c)) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
  }

  const std::string& _file;
  std::string _objectPath;
  std::vector<PendingRef>& _pending;
  std::vector<Frame> _stack;
  std::string _current;
};

const std::set<std::string> kObjectKeys = {"name",       "layer",    "active", "transform",
                                           "components", "children", "comment"};

class Builder {
 public:
  Builder(Scene& scene, std::string file) : _scene(scene), _file(std::move(file)) {}

  GameObject* BuildObject(const json& node, Transform* parent, const std::string& parentPath) {
    if (!node.is_object())
      throw AssetError(_file, parentPath, "", "an object must be a JSON object");
    auto named = node.find("name");
    if (named == node.end() || !named->is_string())
      throw AssetError(_file, parentPath, "name", "every object needs a name (a string)");
    std::string name = named->get<std::string>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    const ComponentType* ttype = &Transform::StaticType();
    if (node.contains("transform")) {
      if (!node["transform"].is_string())
        throw AssetError(_file, path, "transform", "expected a transform type name");
      ttype = ComponentRegistry::Find(node["transform"].get<std::string>());
      if (!ttype || !ttype->IsA(Transform::StaticType()) || !ttype->create)
        throw AssetError(_file, path, "transform", "unknown transform type");
    }
    GameObject* go = Lifecycle::NewGameObject(_scene, name, parent, ttype);
    if (!parent) _roots.push_back(go);

    if (node.contains("layer")) {
      const json& l = node["layer"];
      if (!l.is_number_integer() || l.get<int64_t>() < 0 || l.get<int64_t>() > 31)
        throw AssetError(_file, path, "layer", "expected an integer 0 to 31");
      go->SetLayer(static_cast<int>(l.get<int64_t>()));
    }
    if (node.contains("active")) {
      if (!node["active"].is_boolean())
        throw AssetError(_file, path, "active", "expected true or false");
      if (!node["active"].get<bool>()) go->SetActive(false);
    }

    // The transform reads its fields from the object itself.
    {
      JsonFieldReader r(_file, path, _pending);
      r.Run(node, *go->transform(), kObjectKeys);
    }

    if (node.contains("components")) {
      const json& comps = node["components"];
      if (!comps.is_array()) throw AssetError(_file, path, "components", "expected an array");
      for (size_t i = 0; i < comps.size(); ++i) {
        const json& cj = comps[i];
        std::string where = "components[" + std::to_string(i) + "]";
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          throw AssetError(_file, path, where, "a component needs a \"type\"");
        std::string tname = cj["type"].get<std::string>();
        const ComponentType* t = ComponentRegistry::Find(tname);
        if (!t) throw AssetError(_file, path, where, "unknown component type \"" + tname + "\"");
        if (!t->create) throw AssetError(_file, path, where, "\"" + tname + "\" cannot be made");
        if (t->IsA(Transform::StaticType()))
          throw AssetError(_file, path, where, "use \"transform\" for transform types");
        Component* c = Lifecycle::AttachComponent(go, t->create());
        if (cj.contains("enabled")) {
          if (!cj["enabled"].is_boolean())
            throw AssetError(_file, path, where + ".enabled", "expected true or false");
          c->SetEnabled(cj["enabled"].get<bool>());
        }
        JsonFieldReader r(_file, path + " (" + tname + ")", _pending);
        r.Run(cj, *c, {"type", "enabled", "comment"});
      }
    }
    if (node.contains("children")) {
      const json& ch = node["children"];
      if (!ch.is_array()) throw AssetError(_file, path, "children", "expected an array");
      for (const json& c : ch) BuildObject(c, go->transform(), path);
    }
    return go;
  }

  void ResolveRefs(GameObject* templateRoot) {
    for (PendingRef& p : _pending) {
      GameObject* target = nullptr;
      const std::string& v = p.value;
      if (!v.empty() && v[0] == '@') {
        std::string file = v.substr(1), sub;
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
        target = _scene.Find(v);
      }
      if (!target) throw AssetError(_file, p.objectPath, p.field, "no object at \"" + v + "\"");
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
    _pending.clear();
  }

  const std::vector<GameObject*>& roots() const { return _roots; }

  void RunValidators(const std::vector<SceneLoader::Validator>& validators) const {
    if (validators.empty()) return;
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

json ReadJson(const std::string& relPath) {
  std::string text = AssetDatabase::ReadFile(relPath, FileService::MAX_DOCUMENT_BYTES);
  try {
    return json::parse(text);
  } catch (const json::exception& e) {  // also a number too large for any type
    throw AssetError(relPath, "", "", std::string("not valid JSON: ") + e.what());
  }
}

std::vector<SceneLoader::Validator>& Validators() {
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
  Validators().push_back(validator);
}

void SceneLoader::LoadInto(Scene& scene, const std::string& relPath) {
  json doc = ReadJson(relPath);
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    throw AssetError(relPath, "", "objects", "a scene file needs an \"objects\" array");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "comment")
      throw AssetError(relPath, "", it.key(), "unknown field");
  Builder b(scene, relPath);
  try {
    for (const json& o : doc["objects"]) b.BuildObject(o, nullptr, "");
    b.ResolveRefs(nullptr);
    b.RunValidators(Validators());
  } catch (...) {
    DropUnfinished(b.roots());
    throw;
  }
}

GameObject* SceneLoader::LoadTemplateInto(Scene& scene, const std::string& relPath) {
  json doc = ReadJson(relPath);
  Builder b(scene, relPath);
  GameObject* root = nullptr;
  try {
    root = b.BuildObject(doc, nullptr, "");
    Lifecycle::MarkTemplate(root);
    b.ResolveRefs(root);
    b.RunValidators(Validators());
  } catch (...) {
    DropUnfinished(b.roots());
    throw;
  }
  return root;
}

}  // namespace engine
