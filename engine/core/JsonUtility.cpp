/*
 * Turns a record's reflected fields into compact JSON text and back, with the record's own Reflect
 * calling one visit per field. Writing appends straight to a string; reading parses the text into
 * an nlohmann document and walks it beside the record. Both directions keep a stack that mirrors
 * the open objects and arrays, so a Begin call that returned true needs its End call, and one that
 * returned false must not get one. The lenient reader skips what does not fit a field, while the
 * strict one stops at the first mismatch and reports its path.
 */
#include "engine/core/JsonUtility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace engine {

namespace {

using nlohmann::json;

// Appends `s` as the inside of a JSON string; the caller adds the quotes. Bytes from 0x80 up pass
// through unchanged, so UTF-8 text stays as it is.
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
  // The readers do not take null for a number: the lenient one leaves the field as it was, the
  // strict one refuses it.
  if (!std::isfinite(f)) {
    out += "null";  // JSON has no infinities or NaN
    return;
  }
  char buf[32];
  // Tries one more digit each round until the text reads back equal. 0.1f stops at once with
  // "0.1"; 16777216 needs precision 8, since 7 digits give 1.677722e+07, which is 16777220. Nine
  // digits are enough for any finite float, so the last round always leaves usable text in `buf`.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  out += buf;
}

// Builds the text in one pass. Each value must be preceded by exactly one call to Key, which
// places the comma and the name.
class WritingVisitor final : public FieldVisitor {
 public:
  WritingVisitor() { Open('{'); }

  // Closes whatever is still open, innermost first, ending with the object the constructor opened.
  // The text is moved out, so this is the last call on the visitor.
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
  // Written as center and full size, the two members both readers look for, with the size taken
  // from size() and restored through SetSize.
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
    // The null also holds the element's place in an array, so the elements after it keep their
    // index.
    Key(name);
    _out += "null";
  }
  void VisitAsset(const char* name, AssetSlot&, const char*) override {
    Key(name);
    _out += "null";
  }

  // Key must run before Open: it settles the comma in the enclosing level, and Open then makes the
  // new level the current one.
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

  // Writes a small object in one go. It keeps its own comma flag and leaves `_first` alone,
  // because the object is complete on return. Keys are not escaped, so they must be plain
  // literals.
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
    // The flag belongs to the innermost open level: the first item finds it true and gets no
    // comma, later items find it false. Fields a and b give {"a":1,"b":2}.
    if (!_first.back()) _out += ',';
    _first.back() = false;
    if (name) {
      _out += '"';
      AppendEscaped(_out, name);
      _out += "\":";
    }
  }
  // Pushes to both stacks, as Close pops both; they must stay the same length, since Finish loops
  // on one and reads the other.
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
  // One entry per open object or array: true until its first item is written.
  std::vector<bool> _first;
  // The closing character for each open level, so that Finish knows how to end it.
  std::vector<char> _closers;
};

// Values beyond the float range round to the largest float or to infinity, as a float parse
// of the same text would (a plain cast would be undefined).
float ToFloat(double d) {
  // The midpoint between the largest float and 2^128, the next step of the float grid. Below it a
  // value rounds down to the largest float; at or above it, to infinity. So 3.4028235e+38,
  // slightly more than the largest float, still reads as that float, while 1e39 becomes infinity.
  constexpr double HALFWAY_PAST_MAX = 0x1.ffffffp+127;
  if (std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
  float big = std::fabs(d) < HALFWAY_PAST_MAX ? std::numeric_limits<float>::max()
                                              : std::numeric_limits<float>::infinity();
  return d < 0 ? -big : big;
}

// Integers only: a fraction or an out-of-range value leaves the field as it was.
void ReadInt(const json* j, int64_t& out) {
  if (!j) return;
  // Tested first because is_number_integer is true for unsigned values too. Without the range
  // check 9223372036854775808, one past the int64 maximum, would wrap to a negative number.
  if (j->is_number_unsigned()) {
    auto u = j->get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      out = static_cast<int64_t>(u);
  } else if (j->is_number_integer()) {
    out = j->get<int64_t>();
  }
}

void ReadFloat(const json* j, float& out) {
  // Integers count as numbers here, so 1 reads as 1.0. A missing member or another type leaves
  // `out` unchanged.
  if (j && j->is_number()) out = ToFloat(j->get<double>());
}

// The lenient reader: a field whose value is missing or of the wrong type keeps what it held. It
// stores pointers into the parsed document, which must outlive it.
class ReadingVisitor final : public FieldVisitor {
 public:
  explicit ReadingVisitor(const json& root) { _stack.push_back({&root, 0}); }

  bool IsLoading() const override { return true; }

  void Visit(const char* name, bool& v) override {
    const json* j = Next(name);
    if (j && j->is_boolean()) v = j->get<bool>();
  }
  void Visit(const char* name, int64_t& v) override { ReadInt(Next(name), v); }
  void VisitInt(const char* name, int64_t& v, int64_t min, int64_t max) override {
    // Starts from the current value, so an unreadable member changes nothing. An out-of-range
    // value is dropped, not clamped: with a range of 0 to 255, 300 leaves `v` alone.
    int64_t read = v;
    ReadInt(Next(name), read);
    if (read >= min && read <= max) v = read;
  }
  void Visit(const char* name, float& v) override { ReadFloat(Next(name), v); }
  void Visit(const char* name, std::string& v) override {
    const json* j = Next(name);
    if (j && j->is_string()) v = j->get<std::string>();
  }
  void Visit(const char* name, Vector2& v) override {
    // Components are read one by one, so {"x":1} sets x and keeps y.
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
      // Starts from the present size, so a text that gives only some of the components keeps the
      // others.
      Vector3 size = v.size();
      ReadVector3(*s, size);
      v.SetSize(size);
    }
  }
  // The value is ignored, but Next must still run to step past it when the parent is an array.
  void VisitRef(const char* name, ObjectId&, const RefType&) override { Next(name); }
  void VisitAsset(const char* name, AssetSlot&, const char*) override { Next(name); }
  // Takes either a name from the list or its index. A name not in the list leaves the field as it
  // was.
  void VisitEnum(const char* name, int64_t& v, const char* const* names, int count) override {
    const json* j = Next(name);
    if (!j) return;
    if (j->is_string()) {
      const std::string& s = j->get_ref<const std::string&>();
      for (int i = 0; i < count; ++i)
        if (s == names[i]) v = i;
    } else {
      int64_t read = v;
      ReadInt(j, read);
      // With a list of names the number must be an index into it: for three names 2 is taken and 3
      // is not. Without a list any int64 is accepted.
      if (!names || (read >= 0 && read < count)) v = read;
    }
  }

  // Pushes a frame only when it returns true; EndRecord pops without checking, so calling it after
  // false would drop the parent's frame.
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
    // Set only on success; otherwise the caller's count stays as it was.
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
      // The index moves on even when the element has the wrong type or lies past the end, so one
      // bad element does not shift the ones after it.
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
  // The bottom frame is the root object; balanced Begin and End calls never pop it.
  std::vector<Frame> _stack;
};

/// The reader for text from outside (tools, the command line): every member the text holds
/// must be a field of the record, of the field's type and within its range. The first
/// mismatch stops reading and is kept with its field path.
class StrictReadingVisitor final : public FieldVisitor {
 public:
  // The root's label is empty because it has no field name; Fail leaves it out of the path.
  explicit StrictReadingVisitor(const json& root) { _stack.push_back({&root, 0, "", {}}); }

  bool IsLoading() const override { return true; }
  bool failed() const { return !_error.empty(); }
  const std::string& error() const { return _error; }
  /// Called once the record's fields were visited: members left over are unknown fields.
  void Finish() { CheckUnknown(); }

  void Visit(const char* name, bool& v) override {
    // An absent member is no mismatch: the field keeps its value and reading goes on.
    if (const json* j = Next(name)) {
      if (!j->is_boolean()) return Fail(name, "expected true or false");
      v = j->get<bool>();
    }
  }
  void Visit(const char* name, int64_t& v) override { VisitInt(name, v, INT64_MIN, INT64_MAX); }
  void VisitInt(const char* name, int64_t& v, int64_t min, int64_t max) override {
    if (const json* j = Next(name)) Integer(name, *j, min, max, v);
  }
  void Visit(const char* name, float& v) override {
    if (const json* j = Next(name)) Number(name, *j, v);
  }
  void VisitFloat(const char* name, float& v, float min, float max) override {
    if (const json* j = Next(name)) {
      // Read into a copy first, so a number outside the field's limits never reaches the record.
      // Both limits are inclusive.
      float f = v;
      if (!Number(name, *j, f)) return;
      if (!(f >= min && f <= max)) return Fail(name, "number out of range");
      v = f;
    }
  }
  void Visit(const char* name, std::string& v) override {
    if (const json* j = Next(name)) {
      if (!j->is_string()) return Fail(name, "expected a string");
      v = j->get<std::string>();
    }
  }
  void Visit(const char* name, Vector2& v) override { Floats(name, {{"x", &v.x}, {"y", &v.y}}); }
  void Visit(const char* name, Vector3& v) override {
    Floats(name, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
  }
  void Visit(const char* name, Quaternion& v) override {
    Floats(name, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}, {"w", &v.w}});
  }
  void Visit(const char* name, Color& v) override {
    Floats(name, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}});
  }
  void Visit(const char* name, Bounds& v) override {
    const json* j = Next(name);
    if (!j) return;
    if (!j->is_object()) return Fail(name, "expected {\"center\": .., \"size\": ..}");
    // Both parts are gathered in locals and stored only once the whole object was accepted, so a
    // bad size does not leave a new center behind. A part the text omits keeps its current value.
    Vector3 center = v.center, size = v.size();
    // Walks the text's members rather than the expected ones, which is how an unknown one is
    // found: no frame is pushed here, so CheckUnknown never sees this object.
    for (auto it = j->begin(); it != j->end() && !failed(); ++it) {
      Vector3* target = it.key() == "center" ? &center : it.key() == "size" ? &size : nullptr;
      if (!target) return Fail(name, it.key() + ": unknown field");
      ReadFloats(name, *it, {{"x", &target->x}, {"y", &target->y}, {"z", &target->z}});
    }
    if (failed()) return;
    v.center = center;
    v.SetSize(size);
  }
  // Plain records hold no references or assets; the writer puts null in their place.
  void VisitRef(const char* name, ObjectId&, const RefType&) override { NullOnly(name); }
  void VisitAsset(const char* name, AssetSlot&, const char*) override { NullOnly(name); }
  void VisitEnum(const char* name, int64_t& v, const char* const* names, int count) override {
    const json* j = Next(name);
    if (!j) return;
    if (j->is_string() && names) {
      const std::string& s = j->get_ref<const std::string&>();
      for (int i = 0; i < count; ++i)
        if (s == names[i]) {
          v = i;
          return;
        }
      return Fail(name, "unknown value \"" + s + "\"");
    }
    // Reached by numbers, by other types and by strings when there are no names; Integer refuses
    // all but integers in range. Three names allow 0 to 2.
    Integer(name, *j, 0, names ? count - 1 : INT32_MAX, v);
  }

  bool BeginRecord(const char* name) override {
    const json* j = Next(name);
    if (!j) return false;
    if (!j->is_object()) {
      Fail(name, "expected an object");
      return false;
    }
    // Label reads the top frame, so it has to be worked out while the parent is still on top, as
    // it is here.
    _stack.push_back({j, 0, Label(name), {}});
    return true;
  }
  void EndRecord() override {
    // Must come before the pop: the check looks at the top frame, and the error path needs its
    // label. After a failure the check does nothing, but the pop still keeps the stack balanced.
    CheckUnknown();
    _stack.pop_back();
  }
  bool BeginArray(const char* name, size_t& count) override {
    const json* j = Next(name);
    if (!j) return false;
    if (!j->is_array()) {
      Fail(name, "expected an array");
      return false;
    }
    count = j->size();
    _stack.push_back({j, 0, Label(name), {}});
    return true;
  }
  void EndArray() override { _stack.pop_back(); }

 private:
  struct Frame {
    const json* node;
    size_t index;  ///< next element when node is an array
    // This level's part of an error path: a field name or an index such as "[2]".
    std::string label;
    // Members of this object that a visit has asked for and found; the rest count as unknown when
    // the object ends.
    std::set<std::string> consumed;
  };
  struct Part {
    const char* key;
    float* value;
  };

  // Once something failed, nothing more is read: every visit finds no value.
  const json* Next(const char* name) {
    if (failed()) return nullptr;
    Frame& f = _stack.back();
    if (f.node->is_array()) {
      size_t i = f.index++;
      return i < f.node->size() ? &(*f.node)[i] : nullptr;
    }
    if (!name) return nullptr;
    auto it = f.node->find(name);
    if (it == f.node->end()) return nullptr;
    // Marked as soon as it is found, whether or not its value then turns out to fit.
    f.consumed.insert(name);
    return &*it;
  }

  /// The field's name, or its index in the array being read.
  std::string Label(const char* name) const {
    const Frame& f = _stack.back();
    // Next has already moved the index on, hence the minus one: after the third element is fetched
    // the index is 3 and the label "[2]". Label must therefore come after Next.
    if (f.node->is_array()) return "[" + std::to_string(f.index - 1) + "]";
    return name ? name : "";
  }

  // Keeps the first error only. The path joins the labels of the open levels and the field itself,
  // with a dot before names but not before indexes: levels "items" and "[2]" with field "speed"
  // give "items[2].speed: expected a number".
  void Fail(const char* name, const std::string& what) {
    if (failed()) return;
    std::string path;
    // Starts at 1 to pass over the root.
    for (size_t i = 1; i < _stack.size(); ++i) {
      if (!path.empty() && _stack[i].label[0] != '[') path += '.';
      path += _stack[i].label;
    }
    std::string last = Label(name);
    if (!path.empty() && !last.empty() && last[0] != '[') path += '.';
    path += last;
    _error = path.empty() ? what : path + ": " + what;
  }

  // Reports the first member of the current object that no visit consumed, so it must run after
  // all fields of that object were visited.
  void CheckUnknown() {
    if (failed()) return;
    const Frame& f = _stack.back();
    if (!f.node->is_object()) return;
    for (auto it = f.node->begin(); it != f.node->end(); ++it)
      if (!f.consumed.count(it.key())) {
        std::string key = it.key();
        // The name of an unknown member is the field to report.
        _stack.push_back({f.node, 0, key, {}});
        // The null name adds nothing to the path, as the frame just pushed already carries the
        // key. That push may have moved the stack's storage, so `f` must not be used from here on.
        Fail(nullptr, "unknown field");
        _stack.pop_back();
        return;
      }
  }

  bool Integer(const char* name, const json& j, int64_t min, int64_t max, int64_t& out) {
    // Values above the int64 maximum are ruled out before the conversion, which would wrap them. A
    // number written with a fraction, such as 3.0, is a float to nlohmann and is refused too.
    bool fits = j.is_number_integer() &&
                !(j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX));
    int64_t i = fits ? j.get<int64_t>() : 0;
    if (!fits || i < min || i > max) {
      Fail(name, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
      return false;
    }
    out = i;
    return true;
  }

  // Writes `out` only on success, so a caller's value survives a refusal.
  bool Number(const char* name, const json& j, float& out) {
    if (!j.is_number()) {
      Fail(name, "expected a number");
      return false;
    }
    double d = j.get<double>();
    // A float cannot hold it: refused, not rounded to infinity.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
      Fail(name, "number out of range for a float");
      return false;
    }
    out = static_cast<float>(d);
    return true;
  }

  void Floats(const char* name, std::initializer_list<Part> parts) {
    if (const json* j = Next(name)) ReadFloats(name, *j, parts);
  }
  // Also used for the two parts of Bounds, whose values do not come from Next. Components are
  // stored as they are read, so those accepted before a failure stay changed; absent ones keep
  // their value.
  void ReadFloats(const char* name, const json& j, std::initializer_list<Part> parts) {
    if (!j.is_object()) return Fail(name, "expected an object");
    for (auto it = j.begin(); it != j.end() && !failed(); ++it) {
      float* target = nullptr;
      for (const Part& p : parts)
        if (it.key() == p.key) target = p.value;
      if (!target) return Fail(name, it.key() + ": unknown field");
      float f = *target;
      if (Number(name, *it, f)) *target = f;
    }
  }

  void NullOnly(const char* name) {
    const json* j = Next(name);
    // An absent member is accepted as well as null.
    if (j && !j->is_null()) Fail(name, "expected null");
  }

  std::vector<Frame> _stack;
  // Empty until the first mismatch; failed() relies on this, so a message must never be empty.
  std::string _error;
};

}  // namespace

// Lets the header declare Writer without knowing the visitor's type.
struct JsonUtility::Writer::Impl {
  WritingVisitor visitor;
};

JsonUtility::Writer::Writer() : _impl(new Impl()) {}
JsonUtility::Writer::~Writer() {
  // The Writer is the sole owner, since the header deletes its copy operations. The reference from
  // visitor() ends with it.
  delete _impl;
}
FieldVisitor& JsonUtility::Writer::visitor() {
  return _impl->visitor;
}
std::string JsonUtility::Writer::Finish() {
  return _impl->visitor.Finish();
}

bool JsonUtility::Read(const std::string& json, Reader& r) {
  // The parameter `json` hides the alias of that name, so the type is spelled out. With exceptions
  // turned off, bad text yields a discarded value instead of a throw.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  ReadingVisitor v(doc);
  r.Run(v);
  // True means only that the text was a JSON object; fields that did not fit were passed over
  // silently.
  return true;
}

bool JsonUtility::ReadStrict(const std::string& json, Reader& r, std::string& error) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  StrictReadingVisitor v(doc);
  r.Run(v);
  // The root has no EndRecord call, so its unknown members are checked here, after Run has visited
  // the fields.
  v.Finish();
  // Assigned on success too, which clears any earlier text in `error`.
  error = v.error();
  return !v.failed();
}

}  // namespace engine
