/*
 * Parses JSON text into a flat array of nodes, in which each container's children lie side by
 * side. Reader is the fast path; whenever it refuses the text, Parse hands the same text to
 * nlohmann and converts the result with FromNlohmann. Both paths store a container's children as
 * an index while the array grows, and Link turns the indexes into pointers at the end. Keys and
 * strings are views into the tree's own text or its decoded strings, so both must live as long as
 * the nodes.
 */
#include "engine/core/JsonTree.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace engine {

// Printing goes through nlohmann so that the text matches what the library would write; a node
// that is not a number gives an empty string.
std::string JsonTree::Node::DumpNumber() const {
  switch (_kind) {
    case Kind::Integer:
      return nlohmann::json(_value.i).dump();
    case Kind::Unsigned:
      return nlohmann::json(_value.u).dump();
    case Kind::Float:
      return nlohmann::json(_value.d).dump();
    default:
      return {};
  }
}

const JsonTree::Node* JsonTree::Node::find(std::string_view key) const {
  if (_kind != Kind::Object) return nullptr;
  // Readers mostly ask for the members in the file's order, so the search starts after the
  // one found last and wraps around; every member is still looked at once at most.
  uint32_t i = _findFrom < _count ? _findFrom : 0;
  for (uint32_t n = 0; n < _count; ++n) {
    if (_children[i]._key == key) {
      uint32_t next = i + 1;
      // With three members and the last hit at index 1, the next search looks at 2, 0, 1. The hint
      // has 16 bits, so a larger index restarts at 0; that costs time but does not change the
      // result.
      _findFrom = next < _count && next <= UINT16_MAX ? static_cast<uint16_t>(next) : 0;
      return &_children[i];
    }
    if (++i == _count) i = 0;
  }
  return nullptr;
}

/// One pass over the text with an explicit stack of open arrays and objects, so that deep
/// nesting cannot exhaust the call stack. Every step that meets something it does not read
/// exactly as nlohmann would returns false.
class JsonTree::Reader {
 public:
  Reader(const std::string& text, JsonTree& tree)
      : _p(text.data()), _end(text.data() + text.size()), _tree(tree) {}

  bool Run() {
    // nlohmann reads floats with the C library's strtod in the current locale's decimal point.
    const char* point = std::localeconv()->decimal_point;
    _plainPoint = point && point[0] == '.' && point[1] == '\0';
    // A rough guess of one node per twelve bytes, to save regrowth; a wrong guess does no harm.
    _tree._nodes.reserve(static_cast<size_t>(_end - _p) / 12);
    _stack.reserve(256);
    std::string_view key;
    for (;;) {
      SkipSpace();
      if (_p == _end) return false;
      // A value, or the end of the container it would be in.
      if (!_open.empty()) {
        Open& o = _open.back();
        if (*_p == (o.object ? '}' : ']')) {
          // An empty container passes, as its count is still 0: "[]" is read but "[1,]" is
          // refused.
          if (o.members > 0) return false;  // a comma before the closing bracket
          ++_p;
          if (!Close()) return false;
          if (!AfterValue()) return false;
          // The outermost container has just closed, so only white space may follow.
          if (_open.empty()) break;
          continue;
        }
        if (o.object) {
          if (*_p != '"' || !String(key)) return false;
          SkipSpace();
          if (_p == _end || *_p != ':') return false;
          ++_p;
          SkipSpace();
          if (_p == _end) return false;
        }
      }
      Node n;
      n._key = key;
      // Cleared so that an array element or the next value does not inherit this key.
      key = {};
      switch (*_p) {
        case '{':
        case '[':
          // No node is pushed yet. The key waits in Open until Close knows the child count, and
          // the stack size marks where the children will begin.
          _open.push_back({*_p == '{', _stack.size(), n._key, 0});
          ++_p;
          continue;
        case '"':
          n._kind = Kind::String;
          if (!String(n._text)) return false;
          break;
        case 't':
          if (!Word("true")) return false;
          n._kind = Kind::Boolean;
          n._value.b = true;
          break;
        case 'f':
          if (!Word("false")) return false;
          n._kind = Kind::Boolean;
          n._value.b = false;
          break;
        case 'n':
          // A new node already counts as null, so no kind is set.
          if (!Word("null")) return false;
          break;
        default:
          if (!Number(n)) return false;
      }
      _stack.push_back(n);
      if (!AfterValue()) return false;
      if (_open.empty()) break;
    }
    SkipSpace();
    // Text left over after the root value, as in "1 2", is refused here.
    if (_p != _end || _stack.size() != 1) return false;
    // The root has no container to move it into the tree, so it is added by hand and ends up as
    // the last node.
    _tree._nodes.push_back(_stack.back());
    return true;
  }

 private:
  struct Open {
    bool object;
    size_t start;  // where its children start on the stack
    std::string_view key;
    int members;  // 1 after a comma, while the next member is due
  };

  /// After a value: a comma (another member due) or the container's end, or the text's end.
  bool AfterValue() {
    // No container is open, so this was the root value; Run checks what follows it.
    if (_open.empty()) return true;
    SkipSpace();
    if (_p == _end) return false;
    Open& o = _open.back();
    if (*_p == ',') {
      ++_p;
      o.members = 1;
      return true;
    }
    o.members = 0;
    // The bracket is only looked at, not consumed, because the main loop closes the container.
    return *_p == (o.object ? '}' : ']');
  }

  /// Moves the innermost container's children into the tree and leaves it on the stack.
  bool Close() {
    // Copied, since pop_back destroys the original.
    Open o = _open.back();
    _open.pop_back();
    Node n;
    n._kind = o.object ? Kind::Object : Kind::Array;
    n._key = o.key;
    n._count = static_cast<uint32_t>(_stack.size() - o.start);
    // An index, because a pointer would dangle when _nodes grows. For [1,[2,3]] the inner array
    // closes first and puts 2 and 3 at 0 and 1; the outer one then puts 1 and the inner array at 2
    // and 3, and the root lands at 4.
    n._value.first = _tree._nodes.size();
    if (o.object && !UniqueKeys(o.start)) return false;
    _tree._nodes.insert(_tree._nodes.end(), _stack.begin() + static_cast<ptrdiff_t>(o.start),
                        _stack.end());
    // The children are replaced by their container, which is now a single value of the enclosing
    // one.
    _stack.resize(o.start);
    _stack.push_back(n);
    return true;
  }

  /// nlohmann keeps the last of two equal keys; such files are left to it.
  bool UniqueKeys(size_t start) const {
    size_t n = _stack.size() - start;
    // Small objects are compared pair by pair, at most 120 comparisons, which avoids an
    // allocation; larger ones are sorted so that equal keys become neighbours.
    if (n <= 16) {
      for (size_t i = start; i < _stack.size(); ++i)
        for (size_t j = i + 1; j < _stack.size(); ++j)
          if (_stack[i]._key == _stack[j]._key) return false;
      return true;
    }
    std::vector<std::string_view> keys;
    keys.reserve(n);
    for (size_t i = start; i < _stack.size(); ++i) keys.push_back(_stack[i]._key);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
  }

  void SkipSpace() {
    while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
  }

  // What comes after the word is not checked here: "truex" passes, and the stray x is refused by
  // AfterValue or by the end check in Run.
  bool Word(std::string_view w) {
    if (static_cast<size_t>(_end - _p) < w.size() || std::string_view(_p, w.size()) != w)
      return false;
    _p += w.size();
    return true;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // Checks the grammar by hand first, then converts. Whole numbers become Unsigned, or Integer
  // with a minus sign; a fraction or exponent makes a Float.
  bool Number(Node& n) {
    const char* start = _p;
    bool negative = false;
    if (_p != _end && *_p == '-') {
      negative = true;
      ++_p;
    }
    if (_p == _end) return false;
    // A leading zero stands alone, so "01" stops after the 0 and the 1 is refused as stray text.
    if (*_p == '0') {
      ++_p;
    } else if (*_p >= '1' && *_p <= '9') {
      while (_p != _end && Digit(*_p)) ++_p;
    } else {
      return false;
    }
    const char* intEnd = _p;
    bool fraction = false;
    if (_p != _end && *_p == '.') {
      ++_p;
      if (_p == _end || !Digit(*_p)) return false;
      while (_p != _end && Digit(*_p)) ++_p;
      fraction = true;
    }
    if (_p != _end && (*_p == 'e' || *_p == 'E')) {
      ++_p;
      if (_p != _end && (*_p == '+' || *_p == '-')) ++_p;
      if (_p == _end || !Digit(*_p)) return false;
      while (_p != _end && Digit(*_p)) ++_p;
      fraction = true;
    }
    if (!fraction) {
      uint64_t m = 0;
      for (const char* d = start + (negative ? 1 : 0); d != intEnd; ++d) {
        uint64_t digit = static_cast<uint64_t>(*d - '0');
        // Tests for overflow before it happens. The largest value, 18446744073709551615, still
        // passes, while a final 6 in place of the 5 does not.
        if (m > (UINT64_MAX - digit) / 10) return false;  // nlohmann reads it as a float
        m = m * 10 + digit;
      }
      if (negative) {
        if (m > static_cast<uint64_t>(INT64_MAX) + 1) return false;
        n._kind = Kind::Integer;
        // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be cast and negated
        // like the others.
        n._value.i =
            m == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(m);
      } else {
        n._kind = Kind::Unsigned;
        n._value.u = m;
      }
      return true;
    }
    // With another decimal point strtod would stop at the '.', so the text is left to nlohmann.
    if (!_plainPoint) return false;
    // The text ends in a NUL (std::string), and strtod stops where the number's grammar does.
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    double d = std::strtod(start, &stop);
    if (stop != _p || errno == ERANGE || !std::isfinite(d)) return false;
    n._kind = Kind::Float;
    n._value.d = d;
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads four hex digits, so "00e9" gives 233. The position moves only on success.
  bool Hex4(unsigned& out) {
    if (_end - _p < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      int h = Hex(_p[i]);
      if (h < 0) return false;
      out = out * 16 + static_cast<unsigned>(h);
    }
    _p += 4;
    return true;
  }

  /// One well-formed UTF-8 sequence of two to four bytes (the ranges nlohmann accepts).
  bool Utf8() {
    // Tests the end before reading, so a sequence cut off by the end of the text fails.
    auto in = [this](const char* q, unsigned lo, unsigned hi) {
      if (q >= _end) return false;
      unsigned c = static_cast<unsigned char>(*q);
      return c >= lo && c <= hi;
    };
    unsigned c = static_cast<unsigned char>(*_p);
    int tail;
    // Some lead bytes narrow the second byte: 0xE0 and 0xF0 raise the lower bound to refuse
    // overlong forms, 0xED lowers the upper one to refuse surrogates, and 0xF4 lowers it to stay
    // within U+10FFFF.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      tail = 1;
    } else if (c == 0xE0) {
      tail = 2, lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      tail = 2;
    } else if (c == 0xED) {
      tail = 2, hi = 0x9F;
    } else if (c == 0xF0) {
      tail = 3, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      tail = 3;
    } else if (c == 0xF4) {
      tail = 3, hi = 0x8F;
    } else {
      return false;
    }
    if (!in(_p + 1, lo, hi)) return false;
    for (int i = 2; i <= tail; ++i)
      if (!in(_p + i, 0x80, 0xBF)) return false;
    _p += 1 + tail;
    return true;
  }

  // Writes a code point as UTF-8: 0xE9 becomes the two bytes 0xC3 0xA9. Surrogate pairs must be
  // joined beforehand.
  static void Append(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  /// A string at the opening quote: a view into the text, or into a decoded copy when it has
  /// escapes.
  bool String(std::string_view& out) {
    ++_p;
    const char* start = _p;
    std::string* decoded = nullptr;
    const char* run = start;  // not yet copied into `decoded`
    for (;;) {
      if (_p == _end) return false;
      unsigned char c = static_cast<unsigned char>(*_p);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!Utf8()) return false;
        continue;
      }
      // Plain characters are only stepped over; they are copied in one run at the next escape or
      // at the closing quote.
      if (c != '\\') {
        ++_p;
        continue;
      }
      // Created at the first escape, so strings without one need no copy. Views into these strings
      // are handed out, so _decoded must keep its elements in place as it grows.
      if (!decoded) decoded = &_tree._decoded.emplace_back();
      decoded->append(run, _p);
      ++_p;
      if (_p == _end) return false;
      char e = *_p++;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          *decoded += e;
          break;
        case 'b':
          *decoded += '\b';
          break;
        case 'f':
          *decoded += '\f';
          break;
        case 'n':
          *decoded += '\n';
          break;
        case 'r':
          *decoded += '\r';
          break;
        case 't':
          *decoded += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          // A low surrogate may only follow a high one, which the next branch consumes together
          // with it.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') return false;
            _p += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          Append(*decoded, cp);
          break;
        }
        default:
          return false;
      }
      // The next run starts after the escape, which has already been written in decoded form.
      run = _p;
    }
    if (decoded) {
      decoded->append(run, _p);
      out = *decoded;
    } else {
      out = std::string_view(start, static_cast<size_t>(_p - start));
    }
    ++_p;
    return true;
  }

  const char* _p;
  const char* _end;
  JsonTree& _tree;
  bool _plainPoint = true;
  std::vector<Node> _stack;  // values whose container is still open
  std::vector<Open> _open;
};

// Must run after the last node is added, since growing _nodes would move the children. Moving the
// tree afterwards keeps the pointers valid, because a moved vector hands over its buffer.
void JsonTree::Link() {
  for (Node& n : _nodes)
    if (n._kind == Kind::Array || n._kind == Kind::Object)
      n._children = n._count ? &_nodes[n._value.first] : nullptr;
}

bool JsonTree::ParseFast(std::string text, JsonTree& out) {
  JsonTree tree;
  // Held through a pointer so that the characters stay put when the tree is moved; the nodes'
  // views point at them.
  tree._text = std::make_unique<std::string>(std::move(text));
  if (!Reader(*tree._text, tree).Run()) return false;
  tree.Link();
  // Reached only on success, so a refusal leaves `out` as it was.
  out = std::move(tree);
  return true;
}

JsonTree JsonTree::Parse(std::string text) {
  JsonTree tree;
  // The text is only copied on the rare way to nlohmann.
  auto kept = std::make_unique<std::string>(std::move(text));
  tree._text = std::move(kept);
  if (Reader(*tree._text, tree).Run()) {
    tree.Link();
    return tree;
  }
  // The half-filled tree is abandoned and a new one built. Text that is not valid JSON makes
  // nlohmann throw from here.
  return FromNlohmann(nlohmann::json::parse(*tree._text));
}

// Builds the same layout as Reader, copying keys and strings into the tree so that `doc` may be
// destroyed afterwards.
JsonTree JsonTree::FromNlohmann(const nlohmann::json& doc) {
  using json = nlohmann::json;
  JsonTree tree;
  // Post-order without recursion: a container's children are placed before it.
  struct Frame {
    const json* j;
    std::string_view key;
    std::vector<Node> done;  // its finished children
    json::const_iterator next;
  };
  auto leaf = [&tree](const json& j, std::string_view key) {
    Node n;
    n._key = key;
    switch (j.type()) {
      case json::value_t::boolean:
        n._kind = Kind::Boolean;
        n._value.b = j.get<bool>();
        break;
      case json::value_t::number_integer:
        n._kind = Kind::Integer;
        n._value.i = j.get<int64_t>();
        break;
      case json::value_t::number_unsigned:
        n._kind = Kind::Unsigned;
        n._value.u = j.get<uint64_t>();
        break;
      case json::value_t::number_float:
        n._kind = Kind::Float;
        n._value.d = j.get<double>();
        break;
      case json::value_t::string:
        n._kind = Kind::String;
        n._text = tree._decoded.emplace_back(j.get_ref<const std::string&>());
        break;
      default:  // null, and nothing else a parse makes
        break;
    }
    return n;
  };
  auto keyOf = [&tree](const json& parent, const json::const_iterator& it) {
    if (!parent.is_object()) return std::string_view();
    return std::string_view(tree._decoded.emplace_back(it.key()));
  };
  // A lone value has no children to place or link.
  if (!doc.is_array() && !doc.is_object()) {
    tree._nodes.push_back(leaf(doc, {}));
    return tree;
  }
  std::vector<Frame> stack;
  stack.push_back({&doc, {}, {}, doc.begin()});
  for (;;) {
    Frame& f = stack.back();
    if (f.next != f.j->end()) {
      const json& child = *f.next;
      std::string_view key = keyOf(*f.j, f.next);
      // Advanced before the push below, which may move the frames and leave `f` dangling.
      ++f.next;
      if (child.is_array() || child.is_object()) {
        stack.push_back({&child, key, {}, child.begin()});
      } else {
        f.done.push_back(leaf(child, key));
      }
      continue;
    }
    Node n;
    n._kind = f.j->is_object() ? Kind::Object : Kind::Array;
    n._key = f.key;
    n._count = static_cast<uint32_t>(f.done.size());
    n._value.first = tree._nodes.size();
    tree._nodes.insert(tree._nodes.end(), f.done.begin(), f.done.end());
    stack.pop_back();
    if (stack.empty()) {
      tree._nodes.push_back(n);
      break;
    }
    // The parent has not moved on to its next child yet, so the finished container keeps its place
    // in the order.
    stack.back().done.push_back(n);
  }
  tree.Link();
  return tree;
}

// Compares kinds strictly, so 1 and 1.0 differ. Arrays must match in order, objects in any order.
bool JsonTree::Equal(const Node& a, const Node& b) {
  if (a._kind != b._kind || a._count != b._count) return false;
  switch (a._kind) {
    case Kind::Null:
      return true;
    case Kind::Boolean:
      return a._value.b == b._value.b;
    case Kind::Integer:
      return a._value.i == b._value.i;
    case Kind::Unsigned:
      return a._value.u == b._value.u;
    case Kind::Float:
      // Compared by bits: 0.0 and -0.0 differ, while a NaN equals one with the same bits.
      return std::memcmp(&a._value.d, &b._value.d, sizeof(double)) == 0;
    case Kind::String:
      return a._text == b._text;
    case Kind::Array:
      for (size_t i = 0; i < a.size(); ++i)
        if (!Equal(a[i], b[i])) return false;
      return true;
    case Kind::Object:
      // Looking up one side's members is enough, since the counts match and keys within an object
      // are unique.
      for (const Node& m : a) {
        const Node* other = b.find(m._key);
        if (!other || !Equal(m, *other)) return false;
      }
      return true;
  }
  return false;
}

}  // namespace engine
