#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A read-only JSON document for the scene loader: one flat array of values, strings viewed in
/// the file's own text. The title menu's half a megabyte read through nlohmann's DOM cost a
/// map node and a string per key and as much again to free; this reads it in a fraction.
///
/// `Parse` accepts exactly the JSON that `nlohmann::json::parse` accepts and gives each value
/// the same kind and the same bits (numbers through the same strtod): whatever it is not sure
/// of (a byte order mark, a number beyond 64 bits or at the edge of a double, a key twice, any
/// fault) it hands to nlohmann, which then reads the file or throws its own error.
class JsonTree {
 public:
  enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  class Node {
   public:
    Kind kind() const { return _kind; }
    bool isNull() const { return _kind == Kind::Null; }
    bool isBoolean() const { return _kind == Kind::Boolean; }
    /// Signed or unsigned, as nlohmann's is_number_integer.
    bool isInteger() const { return _kind == Kind::Integer || _kind == Kind::Unsigned; }
    bool isUnsigned() const { return _kind == Kind::Unsigned; }
    bool isNumber() const { return isInteger() || _kind == Kind::Float; }
    bool isString() const { return _kind == Kind::String; }
    bool isArray() const { return _kind == Kind::Array; }
    bool isObject() const { return _kind == Kind::Object; }

    bool boolean() const { return _value.b; }
    /// Numbers converted as nlohmann's get<T>() converts them.
    int64_t asInt64() const { return As<int64_t>(); }
    uint64_t asUint64() const { return As<uint64_t>(); }
    double asDouble() const { return As<double>(); }
    std::string_view string() const { return _text; }
    /// A number as nlohmann's dump() writes it (for messages).
    std::string DumpNumber() const;

    /// Members of an object or elements of an array.
    size_t size() const { return _count; }
    const Node& operator[](size_t i) const { return _children[i]; }
    const Node* begin() const { return _children; }
    const Node* end() const { return _children + _count; }
    /// The member's key, when this node is a member of an object.
    std::string_view key() const { return _key; }
    /// The member named `key`, or null (keys are unique).
    const Node* find(std::string_view key) const;

   private:
    friend class JsonTree;
    template <class T>
    T As() const {
      switch (_kind) {
        case Kind::Integer:
          return static_cast<T>(_value.i);
        case Kind::Unsigned:
          return static_cast<T>(_value.u);
        case Kind::Float:
          return static_cast<T>(_value.d);
        case Kind::Boolean:
          return static_cast<T>(_value.b ? 1 : 0);
        default:
          return T{};
      }
    }
    Kind _kind = Kind::Null;
    // Where find starts looking next: just after the member it found last. A tree is read by
    // one load on one thread, so this hint needs no guard.
    mutable uint16_t _findFrom = 0;
    uint32_t _count = 0;
    union {
      bool b;
      int64_t i;
      uint64_t u;
      double d;
      size_t first;  // while parsing: where the children start in the tree's array
    } _value{};
    std::string_view _text;  // a string's value
    std::string_view _key;
    const Node* _children = nullptr;
  };

  /// Reads `text`; throws nlohmann's parse error for text that is not JSON.
  static JsonTree Parse(std::string text);
  /// The same tree built from nlohmann's DOM (members in its order: by key).
  static JsonTree FromNlohmann(const nlohmann::json& doc);
  /// The fast reader alone: false where it leaves the text to nlohmann (tests).
  static bool ParseFast(std::string text, JsonTree& out);

  const Node& root() const { return _nodes.back(); }

  /// Same values, kinds and keys; members compared by key whatever their order.
  static bool Equal(const Node& a, const Node& b);

 private:
  class Reader;
  void Link();

  std::unique_ptr<std::string> _text;  // what string views point into
  std::deque<std::string> _decoded;    // strings with escapes, after decoding
  std::vector<Node> _nodes;            // children before parents; the root last
};

}  // namespace engine
