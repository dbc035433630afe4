/*
 * Turns a graph of records into an NRBF byte stream, breadth first. Run writes the header and then
 * drains a queue: a class writes its plain and string members in place, while the records and
 * arrays it holds get an id, a MemberReference and a queue entry, so their bodies follow later
 * without recursion. One id counter serves records, arrays, strings and libraries. A record is
 * known by its address, so one that is shared or part of a cycle is written once. The first fault
 * is kept in _error, ends the loop and makes Write empty the output.
 */
#include "engine/services/NrbfWriter.h"

#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/services/NrbfWire.h"

namespace engine {

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

const char* TypeName(NrbfType t) {
  switch (t) {
    case NrbfType::Boolean:
      return "Boolean";
    case NrbfType::Int32:
      return "Int32";
    case NrbfType::Single:
      return "Single";
    case NrbfType::String:
      return "String";
    case NrbfType::Object:
      return "Object";
    case NrbfType::SystemClass:
      return "SystemClass";
    case NrbfType::Class:
      return "Class";
    case NrbfType::BooleanArray:
      return "BooleanArray";
    case NrbfType::ClassArray:
      return "ClassArray";
  }
  return "?";
}

// Compares the declarations, not the values. A ClassWithId record carries no names or types of its
// own, so the values that follow it can only be read if they match the earlier layout, order
// included.
bool SameLayout(const NrbfRecord& a, const NrbfRecord& b) {
  if (a.members.size() != b.members.size()) return false;
  for (size_t i = 0; i < a.members.size(); ++i) {
    const NrbfMember& x = a.members[i];
    const NrbfMember& y = b.members[i];
    if (x.name != y.name || x.type != y.type || x.className != y.className ||
        x.libraryName != y.libraryName)
      return false;
  }
  return true;
}

// Good for one stream: Run clears the output but not the id tables or the queue. The graph is held
// by raw pointers and must stay alive and unchanged until Run returns.
class Emitter {
 public:
  explicit Emitter(std::vector<uint8_t>& out) : _out(out) {}

  bool Run(const NrbfRecord& root) {
    _out.clear();
    // The root takes id 1 before anything else, as in .NET's header (RootId 1, HeaderId -1).
    int32_t rootId = NewId();
    // Registered before any member is visited, so a member that points back at the root becomes a
    // reference to id 1, not a second copy.
    _recordIds[&root] = rootId;
    Byte(RecordType::SerializedStreamHeader);
    I32(rootId);
    I32(-1);
    I32(1);
    I32(0);
    _queue.push_back(Pending{rootId, &root, nullptr});
    // The write methods return nothing, so a fault shows only in _error and has to be tested
    // before each entry.
    while (!_queue.empty() && _error.empty()) {
      Pending p = _queue.front();
      _queue.pop_front();
      if (p.record)
        WriteClass(p.id, *p.record);
      else
        WriteArray(p.id, *p.array);
    }
    if (!_error.empty()) return false;
    Byte(RecordType::MessageEnd);
    return true;
  }

  const std::string& error() const { return _error; }

 private:
  struct Pending {
    int32_t id;
    const NrbfRecord* record;  ///< a class record, or
    const NrbfMember* array;   ///< the member whose array value is written
  };
  // The first instance of a class written in full: its layout is compared with later instances,
  // and they name its objectId instead of repeating the description.
  struct ClassSeen {
    const NrbfRecord* first;
    int32_t objectId;
  };

  // At the int32 maximum the counter stays put, which avoids signed overflow. The number returned
  // then may repeat, but the recorded error discards the stream.
  int32_t NewId() {
    if (_nextId == std::numeric_limits<int32_t>::max()) {
      Fail("too many objects");
      return _nextId;
    }
    return _nextId++;
  }

  // Keeps the first message, because writing can go on for a few steps after a fault and raise
  // others.
  void Fail(std::string message) {
    if (_error.empty()) _error = std::move(message);
  }

  void Byte(uint8_t b) { _out.push_back(b); }
  void Byte(RecordType t) { _out.push_back(static_cast<uint8_t>(t)); }
  void Byte(BinaryType t) { _out.push_back(static_cast<uint8_t>(t)); }
  void Byte(PrimitiveType t) { _out.push_back(static_cast<uint8_t>(t)); }
  // Little-endian on any host, since it shifts instead of copying memory: 258 goes out as 02 01 00
  // 00.
  void I32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) _out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  // Passes the bit pattern on unchanged: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    I32(static_cast<int32_t>(u));
  }
  // The prefix counts bytes, not characters, seven bits at a time from the lowest, with the high
  // bit set while more follow: 300 becomes AC 02. The do loop gives an empty string its single
  // zero byte.
  void Text(const std::string& s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      Fail("string too long");
      return;
    }
    auto n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      _out.push_back(b);
    } while (n);
    _out.insert(_out.end(), s.begin(), s.end());
  }

  // Strings are not shared: equal texts each get a new id and are written in full.
  void ObjectString(const std::string& s) {
    Byte(RecordType::BinaryObjectString);
    I32(NewId());
    Text(s);
  }

  void Null() { Byte(RecordType::ObjectNull); }

  // Picks the record by the length of the run: 1 takes ObjectNull, 2 to 255 a one-byte count, 256
  // and up a four-byte count. Zero writes nothing, so callers can flush without testing.
  void NullRun(int64_t n) {
    if (n <= 0) return;
    if (n == 1) {
      Byte(RecordType::ObjectNull);
    } else if (n <= 255) {
      Byte(RecordType::ObjectNullMultiple256);
      Byte(static_cast<uint8_t>(n));
    } else {
      Byte(RecordType::ObjectNullMultiple);
      I32(static_cast<int32_t>(n));
    }
  }

  // The id is stored when the record is queued, not when its body is written, so a second
  // reference met in between does not queue it again. Two equal records at different addresses
  // stay two objects.
  void Reference(const NrbfRecord& r) {
    auto it = _recordIds.find(&r);
    int32_t id;
    if (it != _recordIds.end()) {
      id = it->second;
    } else {
      id = NewId();
      _recordIds.emplace(&r, id);
      _queue.push_back(Pending{id, &r, nullptr});
    }
    Byte(RecordType::MemberReference);
    I32(id);
  }

  // An array is held by value in its member, so it has no identity to share and gets a fresh id.
  // The queue keeps a pointer to that member, which must not move before the array is written.
  void ArrayReference(const NrbfMember& m) {
    int32_t id = NewId();
    _queue.push_back(Pending{id, nullptr, &m});
    Byte(RecordType::MemberReference);
    I32(id);
  }

  /// Writes the library record on first use; returns its id.
  int32_t Library(const std::string& name) {
    auto it = _libraryIds.find(name);
    if (it != _libraryIds.end()) return it->second;
    int32_t id = NewId();
    _libraryIds.emplace(name, id);
    // Goes straight into the stream, so a library must be introduced before the record that names
    // it is begun, never halfway through.
    Byte(RecordType::BinaryLibrary);
    I32(id);
    Text(name);
    return id;
  }

  // Looks at the declaration alone; whether the value fits it is left to MemberValue.
  bool CheckDeclaration(const NrbfRecord& r, const NrbfMember& m) {
    bool needsClass = m.type == NrbfType::Class || m.type == NrbfType::ClassArray ||
                      m.type == NrbfType::SystemClass;
    bool needsLibrary = m.type == NrbfType::Class || m.type == NrbfType::ClassArray;
    if ((needsClass && m.className.empty()) || (needsLibrary && m.libraryName.empty())) {
      Fail(r.className + "." + m.name + ": " + TypeName(m.type) + " needs a class" +
           (needsLibrary ? " and a library" : ""));
      return false;
    }
    return true;
  }

  // Writes what the wire type alone does not tell; String and Object need nothing more. The at()
  // lookups would throw if WriteClass had not introduced the libraries first.
  void TypeInfo(const NrbfMember& m, const std::map<std::string, int32_t>& libs) {
    switch (m.type) {
      case NrbfType::Boolean:
        Byte(PrimitiveType::Boolean);
        break;
      case NrbfType::Int32:
        Byte(PrimitiveType::Int32);
        break;
      case NrbfType::Single:
        Byte(PrimitiveType::Single);
        break;
      case NrbfType::SystemClass:
        Text(m.className);
        break;
      case NrbfType::Class:
        Text(m.className);
        I32(libs.at(m.libraryName));
        break;
      case NrbfType::ClassArray:
        Text(m.className + nrbf::ARRAY_SUFFIX);
        I32(libs.at(m.libraryName));
        break;
      case NrbfType::BooleanArray:
        Byte(PrimitiveType::Boolean);
        break;
      case NrbfType::String:
      case NrbfType::Object:
        break;
    }
  }

  // Class and ClassArray share one wire type; the "[]" that TypeInfo adds to the name tells them
  // apart.
  static BinaryType WireType(NrbfType t) {
    switch (t) {
      case NrbfType::Boolean:
      case NrbfType::Int32:
      case NrbfType::Single:
        return BinaryType::Primitive;
      case NrbfType::String:
        return BinaryType::String;
      case NrbfType::Object:
        return BinaryType::Object;
      case NrbfType::SystemClass:
        return BinaryType::SystemClass;
      case NrbfType::Class:
      case NrbfType::ClassArray:
        return BinaryType::Class;
      case NrbfType::BooleanArray:
        return BinaryType::PrimitiveArray;
    }
    return BinaryType::Object;
  }

  void WriteClass(int32_t id, const NrbfRecord& r) {
    if (r.className.empty()) return Fail("a record without a class name");
    for (const NrbfMember& m : r.members)
      if (!CheckDeclaration(r, m)) return;
    // Libraries go out before the first record that names them, the record's own first.
    if (!r.libraryName.empty()) Library(r.libraryName);
    for (const NrbfMember& m : r.members)
      if (m.type == NrbfType::Class || m.type == NrbfType::ClassArray) Library(m.libraryName);

    // The library is part of the key, so classes of the same name in two libraries are described
    // separately.
    auto key = std::make_pair(r.className, r.libraryName);
    auto seen = _classes.find(key);
    if (seen != _classes.end()) {
      if (!SameLayout(*seen->second.first, r))
        return Fail("class " + r.className + " appears with two different member layouts");
      // With the class first written as object 1, a later instance with id 5 is just the type
      // byte, 5, 1 and its values.
      Byte(RecordType::ClassWithId);
      I32(id);
      I32(seen->second.objectId);
    } else {
      _classes.emplace(key, ClassSeen{&r, id});
      Byte(r.libraryName.empty() ? RecordType::SystemClassWithMembersAndTypes
                                 : RecordType::ClassWithMembersAndTypes);
      I32(id);
      Text(r.className);
      I32(static_cast<int32_t>(r.members.size()));
      // Names, wire types and extra type data are three separate runs in member order, not one
      // group per member.
      for (const NrbfMember& m : r.members) Text(m.name);
      for (const NrbfMember& m : r.members) Byte(WireType(m.type));
      for (const NrbfMember& m : r.members) TypeInfo(m, _libraryIds);
      if (!r.libraryName.empty()) I32(_libraryIds.at(r.libraryName));
    }
    for (const NrbfMember& m : r.members) {
      if (!MemberValue(r, m)) return;
    }
  }

  bool Mismatch(const NrbfRecord& r, const NrbfMember& m) {
    Fail(r.className + "." + m.name + ": the value does not fit the declared type " +
         TypeName(m.type));
    return false;
  }

  // Writes one value in the layout its declared type asks for. False means a mismatch; a fault
  // inside Text or NewId still returns true and is caught by Run through _error.
  bool MemberValue(const NrbfRecord& r, const NrbfMember& m) {
    const NrbfValue& v = m.value;
    // A null record pointer counts as null, so the cases below that dereference one have already
    // dealt with it.
    bool isNull = std::holds_alternative<std::monostate>(v) ||
                  (std::holds_alternative<NrbfRecordPtr>(v) && !std::get<NrbfRecordPtr>(v));
    switch (m.type) {
      case NrbfType::Boolean:
        // Numbers and booleans stand bare, without a record type byte, so there is no way to write
        // null here and it counts as a mismatch.
        if (!std::holds_alternative<bool>(v)) return Mismatch(r, m);
        Byte(std::get<bool>(v) ? 1 : 0);
        return true;
      case NrbfType::Int32:
        if (!std::holds_alternative<int32_t>(v)) return Mismatch(r, m);
        I32(std::get<int32_t>(v));
        return true;
      case NrbfType::Single:
        if (!std::holds_alternative<float>(v)) return Mismatch(r, m);
        F32(std::get<float>(v));
        return true;
      case NrbfType::String:
        if (isNull) return Null(), true;
        if (!std::holds_alternative<std::string>(v)) return Mismatch(r, m);
        ObjectString(std::get<std::string>(v));
        return true;
      case NrbfType::Object:
        if (isNull) return Null(), true;
        // The declaration says nothing about the content, so the held alternative picks the
        // record. A boxed value names its type: the int 7 is MemberPrimitiveTyped, Int32, 07 00 00
        // 00.
        if (const bool* b = std::get_if<bool>(&v)) {
          Byte(RecordType::MemberPrimitiveTyped);
          Byte(PrimitiveType::Boolean);
          Byte(*b ? 1 : 0);
        } else if (const int32_t* i = std::get_if<int32_t>(&v)) {
          Byte(RecordType::MemberPrimitiveTyped);
          Byte(PrimitiveType::Int32);
          I32(*i);
        } else if (const float* f = std::get_if<float>(&v)) {
          Byte(RecordType::MemberPrimitiveTyped);
          Byte(PrimitiveType::Single);
          F32(*f);
        } else if (const std::string* s = std::get_if<std::string>(&v)) {
          ObjectString(*s);
        } else if (const NrbfRecordPtr* p = std::get_if<NrbfRecordPtr>(&v)) {
          Reference(**p);
        } else if (std::holds_alternative<std::vector<bool>>(v)) {
          ArrayReference(m);
        } else {
          // An object[] of records would need an element type the model does not carry.
          return Mismatch(r, m);
        }
        return true;
      case NrbfType::SystemClass:
      case NrbfType::Class:
        if (isNull) return Null(), true;
        if (!std::holds_alternative<NrbfRecordPtr>(v)) return Mismatch(r, m);
        // A system class is declared without a library, so a record that has one cannot stand
        // here.
        if (m.type == NrbfType::SystemClass && !std::get<NrbfRecordPtr>(v)->libraryName.empty())
          return Mismatch(r, m);
        Reference(*std::get<NrbfRecordPtr>(v));
        return true;
      case NrbfType::BooleanArray:
        if (isNull) return Null(), true;
        if (!std::holds_alternative<std::vector<bool>>(v)) return Mismatch(r, m);
        ArrayReference(m);
        return true;
      case NrbfType::ClassArray:
        if (isNull) return Null(), true;
        if (!std::holds_alternative<std::vector<NrbfRecordPtr>>(v)) return Mismatch(r, m);
        ArrayReference(m);
        return true;
    }
    return Mismatch(r, m);
  }

  // The held vector decides the form. ArrayReference is called only after MemberValue has found
  // one of the two kinds, so the std::get below cannot throw.
  void WriteArray(int32_t id, const NrbfMember& m) {
    if (const auto* bools = std::get_if<std::vector<bool>>(&m.value)) {
      if (bools->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return Fail("array too long");
      Byte(RecordType::ArraySinglePrimitive);
      I32(id);
      I32(static_cast<int32_t>(bools->size()));
      Byte(PrimitiveType::Boolean);
      for (bool b : *bools) Byte(b ? 1 : 0);
      return;
    }
    const auto& items = std::get<std::vector<NrbfRecordPtr>>(m.value);
    if (items.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      return Fail("array too long");
    // WriteClass has already introduced this library for the declaring member, so this only
    // fetches its id.
    int32_t lib = Library(m.libraryName);
    Byte(RecordType::BinaryArray);
    I32(id);
    Byte(static_cast<uint8_t>(nrbf::BinaryArrayType::Single));
    I32(1);
    I32(static_cast<int32_t>(items.size()));
    Byte(BinaryType::Class);
    Text(m.className);
    I32(lib);
    // Nulls are counted and written as one run before the next record: {a, null, null, b} gives a
    // reference, a run of 2 and a reference. The runs and references together must fill the
    // declared length.
    int64_t nulls = 0;
    for (const NrbfRecordPtr& item : items) {
      if (!item) {
        ++nulls;
        continue;
      }
      NullRun(nulls);
      nulls = 0;
      Reference(*item);
    }
    // Nulls at the end have no later item to flush them.
    NullRun(nulls);
  }

  std::vector<uint8_t>& _out;
  int32_t _nextId = 1;
  // Holds queued records as well as written ones.
  std::unordered_map<const NrbfRecord*, int32_t> _recordIds;
  std::map<std::string, int32_t> _libraryIds;
  std::map<std::pair<std::string, std::string>, ClassSeen> _classes;
  std::deque<Pending> _queue;
  std::string _error;
};

}  // namespace

// Earlier contents of out are lost either way, and after a failure it is empty, not partly filled.
// The error pointer may be null and is left alone on success.
bool NrbfWriter::Write(const NrbfRecord& root, std::vector<uint8_t>& out, std::string* error) {
  Emitter e(out);
  if (e.Run(root)) return true;
  if (error) *error = e.error();
  out.clear();
  return false;
}

NrbfResult<std::vector<uint8_t>> NrbfWriter::Write(const NrbfRecord& root) {
  std::vector<uint8_t> out;
  std::string error;
  if (!Write(root, out, &error)) return NrbfResult<std::vector<uint8_t>>::Fail(std::move(error));
  return NrbfResult<std::vector<uint8_t>>::Ok(std::move(out));
}

}  // namespace engine
