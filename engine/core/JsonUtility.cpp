#include "engine/core/JsonUtility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace engine {

namespace {

using nlohmann::json;

void AppendEscaped(std::string& out, std::string_view s) {
  static const char* HEX = "0123456789abcdef";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += HEX[(c >> 4) & 0xF];
          out += HEX[c & 0xF];
        } else {
          out += c;
        }
    }
  }
}

// Shortest %g text that reads back to the same float (at most 9 significant digits).
void AppendFloat(std::string& out, float f) {
  if (!std::isfinite(f)) {
    out += "null";  // JSON has no infinities or NaN
    return;
  }
  char buf[32];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  out += buf;
}

class WritingVisitor final : public FieldVisitor {
 public:
  WritingVisitor() { Open('{'); }

  std::string Finish() {
    while (!_first.empty()) Close(_closers.back());
    return std::move(_out);
  }

  void Visit(const char* name, bool& v) override {
    Key(name);
    _out += v ? "true" : "false";
  }
  void Visit(const char* name, int64_t& v) override {
    Key(name);
    _out += std::to_string(v);
  }
  void Visit(const char* name, float& v) override {
    Key(name);
    AppendFloat(_out, v);
  }
  void Visit(const char* name, std::string& v) override {
    Key(name);
    _out += '"';
    AppendEscaped(_out, v);
    _out += '"';
  }
  void Visit(const char* name, Vector2& v) override {
    Key(name);
    Floats({{"x", v.x}, {"y", v.y}});
  }
  void Visit(const char* name, Vector3& v) override {
    Key(name);
    Floats({{"x", v.x}, {"y", v.y}, {"z", v.z}});
  }
  void Visit(const char* name, Quaternion& v) override {
    Key(name);
    Floats({{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
  }
  void Visit(const char* name, Color& v) override {
    Key(name);
    Floats({{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}});
  }
  void Visit(const char* name, Bounds& v) override {
    Key(name);
    Vector3 size = v.size();
    _out += "{\"center\":";
    Floats({{"x", v.center.x}, {"y", v.center.y}, {"z", v.center.z}});
    _out += ",\"size\":";
    Floats({{"x", size.x}, {"y", size.y}, {"z", size.z}});
    _out += '}';
  }
  // Plain records hold no references or assets; a path here would mean nothing on reading.
  void VisitRef(const char* name, ObjectId&, const RefType&) override {
    Key(name);
    _out += "null";
  }
  void VisitAsset(const char* name, AssetSlot&, const char*) override {
    Key(name);
    _out += "null";
  }

  bool BeginRecord(const char* name) override {
    Key(name);
    Open('{');
    return true;
  }
  void EndRecord() override { Close('}'); }
  bool BeginArray(const char* name, size_t&) override {
    Key(name);
    Open('[');
    return true;
  }
  void EndArray() override { Close(']'); }

 private:
  struct Component {
    const char* key;
    float value;
  };

  void Floats(std::initializer_list<Component> parts) {
    _out += '{';
    bool first = true;
    for (const Component& c : parts) {
      if (!first) _out += ',';
      first = false;
      _out += '"';
      _out += c.key;
      _out += "\":";
      AppendFloat(_out, c.value);
    }
    _out += '}';
  }

  // Array elements come without a name.
  void Key(const char* name) {
    if (!_first.back()) _out += ',';
    _first.back() = false;
    if (name) {
      _out += '"';
      AppendEscaped(_out, name);
      _out += "\":";
    }
  }
  void Open(char c) {
    _out += c;
    _first.push_back(true);
    _closers.push_back(c == '{' ? '}' : ']');
  }
  void Close(char c) {
    _out += c;
    _first.pop_back();
    _closers.pop_back();
  }

  std::string _out;
  std::vector<bool> _first;
  std::vector<char> _closers;
};

// Values beyond the float range round to the largest float or to infinity, as a float parse
// of the same text would (a plain cast would be undefined).
float ToFloat(double d) {
  constexpr double HALFWAY_PAST_MAX = 0x1.ffffffp+127;
  if (std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
  float big = std::fabs(d) < HALFWAY_PAST_MAX ? std::numeric_limits<float>::max()
                                              : std::numeric_limits<float>::infinity();
  return d < 0 ? -big : big;
}

// Integers only: a fraction or an out-of-range value leaves the field as it was.
void ReadInt(const json* j, int64_t& out) {
  if (!j) return;
  if (j->is_number_unsigned()) {
    auto u = j->get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      out = static_cast<int64_t>(u);
  } else if (j->is_number_integer()) {
    out = j->get<int64_t>();
  }
}

void ReadFloat(const json* j, float& out) {
  if (j && j->is_number()) out = ToFloat(j->get<double>());
}

class ReadingVisitor final : public FieldVisitor {
 public:
  explicit ReadingVisitor(const json& root) { _stack.push_back({&root, 0}); }

  bool IsLoading() const override { return true; }

  void Visit(const char* name, bool& v) override {
    const json* j = Next(name);
    if (j && j->is_boolean()) v = j->get<bool>();
  }
  void Visit(const char* name, int64_t& v) override { ReadInt(Next(name), v); }
  void Visit(const char* name, float& v) override { ReadFloat(Next(name), v); }
  void Visit(const char* name, std::string& v) override {
    const json* j = Next(name);
    if (j && j->is_string()) v = j->get<std::string>();
  }
  void Visit(const char* name, Vector2& v) override {
    if (const json* j = AsObject(Next(name))) {
      ReadFloat(Member(*j, "x"), v.x);
      ReadFloat(Member(*j, "y"), v.y);
    }
  }
  void Visit(const char* name, Vector3& v) override {
    if (const json* j = AsObject(Next(name))) ReadVector3(*j, v);
  }
  void Visit(const char* name, Quaternion& v) override {
    if (const json* j = AsObject(Next(name))) {
      ReadFloat(Member(*j, "x"), v.x);
      ReadFloat(Member(*j, "y"), v.y);
      ReadFloat(Member(*j, "z"), v.z);
      ReadFloat(Member(*j, "w"), v.w);
    }
  }
  void Visit(const char* name, Color& v) override {
    if (const json* j = AsObject(Next(name))) {
      ReadFloat(Member(*j, "r"), v.r);
      ReadFloat(Member(*j, "g"), v.g);
      ReadFloat(Member(*j, "b"), v.b);
      ReadFloat(Member(*j, "a"), v.a);
    }
  }
  void Visit(const char* name, Bounds& v) override {
    const json* j = AsObject(Next(name));
    if (!j) return;
    if (const json* c = AsObject(Member(*j, "center"))) ReadVector3(*c, v.center);
    if (const json* s = AsObject(Member(*j, "size"))) {
      Vector3 size = v.size();
      ReadVector3(*s, size);
      v.SetSize(size);
    }
  }
  void VisitRef(const char* name, ObjectId&, const RefType&) override { Next(name); }
  void VisitAsset(const char* name, AssetSlot&, const char*) override { Next(name); }
  void VisitEnum(const char* name, int64_t& v, const char* const* names, int count) override {
    const json* j = Next(name);
    if (!j) return;
    if (j->is_string()) {
      const std::string& s = j->get_ref<const std::string&>();
      for (int i = 0; i < count; ++i)
        if (s == names[i]) v = i;
    } else {
      ReadInt(j, v);
    }
  }

  bool BeginRecord(const char* name) override {
    const json* j = AsObject(Next(name));
    if (!j) return false;
    _stack.push_back({j, 0});
    return true;
  }
  void EndRecord() override { _stack.pop_back(); }
  bool BeginArray(const char* name, size_t& count) override {
    const json* j = Next(name);
    if (!j || !j->is_array()) return false;
    count = j->size();
    _stack.push_back({j, 0});
    return true;
  }
  void EndArray() override { _stack.pop_back(); }

 private:
  struct Frame {
    const json* node;
    size_t index;  ///< next element when node is an array
  };

  // The value for the next visited field: a named member in an object, the next element in an
  // array. Every visit consumes one element so array positions stay in step.
  const json* Next(const char* name) {
    Frame& f = _stack.back();
    if (f.node->is_array()) {
      size_t i = f.index++;
      return i < f.node->size() ? &(*f.node)[i] : nullptr;
    }
    return name ? Member(*f.node, name) : nullptr;
  }
  static const json* Member(const json& obj, const char* name) {
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
  }
  static const json* AsObject(const json* j) { return j && j->is_object() ? j : nullptr; }
  static void ReadVector3(const json& j, Vector3& v) {
    ReadFloat(Member(j, "x"), v.x);
    ReadFloat(Member(j, "y"), v.y);
    ReadFloat(Member(j, "z"), v.z);
  }
  std::vector<Frame> _stack;
};

}  // namespace

struct JsonUtility::Writer::Impl {
  WritingVisitor visitor;
};

JsonUtility::Writer::Writer() : _impl(new Impl()) {}
JsonUtility::Writer::~Writer() {
  delete _impl;
}
FieldVisitor& JsonUtility::Writer::visitor() {
  return _impl->visitor;
}
std::string JsonUtility::Writer::Finish() {
  return _impl->visitor.Finish();
}

bool JsonUtility::Read(const std::string& json, Reader& r) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  ReadingVisitor v(doc);
  r.Run(v);
  return true;
}

}  // namespace engine
