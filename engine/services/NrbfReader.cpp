// The bounded reader of the MS-NRBF record grammar (shared/formats: record after record, each
// checked against what is left of the input). One grammar read top to bottom: split over files
// it would only be harder to check against the format.

#include "engine/services/NrbfReader.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/services/NrbfWire.h"

namespace engine {

namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;
using nrbf::RecordType;

// What is filled depends on the type: `primitive` for primitives and primitive arrays, `className`
// for system and library classes, `libraryId` for library classes.
struct MemberMeta {
  std::string name;
  BinaryType type = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Int32;
  std::string className;
  int32_t libraryId = 0;
};

// One class layout, shared by all records that refer back to the object which first carried it.
struct ClassMeta {
  std::string name;
  int32_t libraryId = 0;  ///< 0 for system classes
  std::vector<MemberMeta> members;
};

// A member value as read. References stay ids, since their target may come later in the input.
struct RawValue {
  enum class Tag : uint8_t { Null, Bool, Int32, Float, Ref };
  Tag tag = Tag::Null;
  bool b = false;
  int32_t i = 0;  ///< the integer, or the referenced id
  float f = 0;
};

// One object before resolution; `kind` tells which fields count. For a class, `values` runs
// parallel to the members of the layout at index `meta`.
struct RawObject {
  enum class Kind : uint8_t { Class, String, BoolArray, ClassArray };
  Kind kind = Kind::Class;
  size_t meta = 0;
  std::vector<RawValue> values;
  std::string text;
  std::vector<bool> bools;
  std::string itemClass;
  int32_t itemLibrary = 0;
  std::vector<int32_t> items;  ///< referenced ids; 0 is a null slot
};

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Works in two passes. Records reads the input into flat objects linked by id, then Resolve builds
// the record graph from the root, when every id that exists is known. State is not reset, so one
// parser serves one input.
class Parser {
 public:
  Parser(std::span<const uint8_t> in, const NrbfReader::Limits& limits)
      : _in(in), _limits(limits) {}

  NrbfResult<NrbfRecordPtr> Run() {
    // Objects the root does not reach are still read and checked by the first pass, but are not
    // built by the second.
    if (!Header() || !Records()) return NrbfResult<NrbfRecordPtr>::Fail(_error);
    NrbfRecordPtr root = Resolve(_rootId, 0);
    if (!root) return NrbfResult<NrbfRecordPtr>::Fail(_error);
    return NrbfResult<NrbfRecordPtr>::Ok(std::move(root));
  }

 private:
  // ---- bytes ------------------------------------------------------------------------------

  bool Fail(const std::string& what) {
    // The first message wins, so the innermost reason survives the way out. The offset is where
    // reading stood, past the bytes already taken: a wrong first byte is reported at offset 1.
    if (_error.empty()) _error = "offset " + std::to_string(_pos) + ": " + what;
    return false;
  }
  size_t Left() const { return _in.size() - _pos; }
  // Compares with what is left instead of adding to the position, so a huge `n` cannot overflow
  // the sum.
  bool Need(size_t n) { return n <= Left() || Fail("truncated"); }
  bool U8(uint8_t& v) {
    if (!Need(1)) return false;
    v = _in[_pos++];
    return true;
  }
  bool I32(int32_t& v) {
    if (!Need(4)) return false;
    uint32_t u = 0;
    // Shifts build the little-endian number the same way on any host: bytes 01 02 00 00 give 513.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(_in[_pos + i]) << (8 * i);
    _pos += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool F32(float& v) {
    int32_t i;
    if (!I32(i)) return false;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&v, &i, sizeof v);
    return true;
  }
  bool Bool(bool& v) {
    uint8_t b;
    if (!U8(b)) return false;
    // Anything but 0 or 1 would not survive a rewrite unchanged.
    if (b > 1) return Fail("boolean byte " + std::to_string(b));
    v = b == 1;
    return true;
  }
  bool Text(std::string& s) {
    // The length comes in groups of seven bits, lowest first, with the top bit set while more
    // follow: AC 02 gives 44 + 256 = 300.
    uint32_t n = 0;
    for (int i = 0;; ++i) {
      uint8_t b;
      if (!U8(b)) return false;
      // The fifth byte starts at bit 28, so it may add three bits at most; this keeps the length
      // within 2^31 - 1.
      if (i == 4 && b > 0x07) return Fail("string length out of range");
      n |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
      if (i == 4) return Fail("string length out of range");
    }
    // Checked before the copy, so a false length fails without allocating for it.
    if (!Need(n)) return false;
    s.assign(reinterpret_cast<const char*>(_in.data() + _pos), n);
    _pos += n;
    return true;
  }
  bool Count(int32_t& n, const char* what) {
    if (!I32(n)) return false;
    if (n < 0) return Fail(std::string("negative ") + what);
    return true;
  }

  // ---- ids --------------------------------------------------------------------------------

  bool NewObjectId(int32_t id) {
    // Objects and libraries share one id space, so an id taken by either is refused. This only
    // checks and counts; the id becomes known through Register.
    if (id <= 0) return Fail("object id " + std::to_string(id));
    if (_objectIndex.count(id) || _libraries.count(id))
      return Fail("object id " + std::to_string(id) + " used twice");
    if (++_records > _limits.maxObjects) return Fail("too many records");
    return true;
  }
  bool KnownLibrary(int32_t id) {
    return _libraries.count(id) || Fail("library " + std::to_string(id) + " not declared");
  }
  size_t Register(int32_t id, RawObject obj) {
    // Objects are addressed by index, because growth of the vector moves them and would leave
    // references dangling.
    _objects.push_back(std::move(obj));
    _objectIndex.emplace(id, _objects.size() - 1);
    return _objects.size() - 1;
  }

  // ---- records ----------------------------------------------------------------------------

  bool Header() {
    uint8_t type;
    int32_t headerId, major, minor;
    if (!U8(type)) return false;
    if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
      return Fail("no serialization header");
    // The header is 17 bytes: the type and four integers. The header id must be present, but its
    // value is not checked.
    if (!I32(_rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
    if (major != 1 || minor != 0) return Fail("format version not 1.0");
    if (_rootId <= 0) return Fail("root id " + std::to_string(_rootId));
    return true;
  }

  bool Records() {
    for (;;) {
      uint8_t t;
      // Running out of input is an error even between whole records; success needs an explicit
      // MessageEnd as the last byte.
      if (Left() == 0) return Fail("missing MessageEnd");
      if (!U8(t)) return false;
      auto type = static_cast<RecordType>(t);
      if (type == RecordType::MessageEnd) {
        if (Left() != 0) return Fail("bytes after MessageEnd");
        return true;
      }
      if (type == RecordType::BinaryLibrary) {
        if (!Library()) return false;
        continue;
      }
      int32_t id;
      if (!IsObjectRecord(type)) return Fail("unexpected record type " + std::to_string(t));
      // The id is not needed here, as the object is found again through _objectIndex.
      if (!Object(type, 0, id)) return false;
    }
  }

  static bool IsObjectRecord(RecordType t) {
    // Records that define an object with an id of its own. Nulls, references and library
    // declarations are handled by the loops that meet them.
    switch (t) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
        return true;
      default:
        return false;
    }
  }

  // Reads a declaration, which may stand at the top level, before a member value or between array
  // items. It must come before the class layout or array that names it.
  bool Library() {
    int32_t id;
    std::string name;
    if (!I32(id) || !Text(name)) return false;
    if (id <= 0) return Fail("library id " + std::to_string(id));
    if (_objectIndex.count(id) || _libraries.count(id))
      return Fail("library id " + std::to_string(id) + " used twice");
    // Libraries draw on the same record budget as objects.
    if (++_records > _limits.maxObjects) return Fail("too many records");
    _libraries.emplace(id, std::move(name));
    return true;
  }

  /// One object record whose type byte has been read; `depth` counts records it sits in.
  bool Object(RecordType type, int depth, int32_t& id) {
    // Types other than strings and arrays go to Class, which itself refuses what is not a class
    // record.
    switch (type) {
      case RecordType::BinaryObjectString: {
        RawObject o;
        o.kind = RawObject::Kind::String;
        if (!I32(id) || !NewObjectId(id) || !Text(o.text)) return false;
        Register(id, std::move(o));
        return true;
      }
      case RecordType::ArraySinglePrimitive:
        return BoolArray(id);
      case RecordType::BinaryArray:
        return ClassArray(depth, id);
      default:
        return Class(type, depth, id);
    }
  }

  bool BoolArray(int32_t& id) {
    int32_t length;
    uint8_t primitive;
    if (!I32(id) || !NewObjectId(id) || !Count(length, "array length") || !U8(primitive))
      return false;
    if (primitive != static_cast<uint8_t>(PrimitiveType::Boolean))
      return Fail("primitive array of type " + std::to_string(primitive));
    // A boolean takes one byte, so the input left bounds the length before anything is resized.
    if (!Need(static_cast<size_t>(length)) || !Slots(static_cast<size_t>(length))) return false;
    RawObject o;
    o.kind = RawObject::Kind::BoolArray;
    o.bools.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
      bool b;
      if (!Bool(b)) return false;
      o.bools[static_cast<size_t>(i)] = b;
    }
    Register(id, std::move(o));
    return true;
  }

  bool Slots(size_t n) {
    // The budget covers all arrays of the input together. _slots never passes the limit, so the
    // subtraction cannot wrap around.
    if (n > _limits.maxArraySlots - _slots) return Fail("too many array slots");
    _slots += n;
    return true;
  }

  bool ClassArray(int depth, int32_t& id) {
    uint8_t arrayType, itemType;
    int32_t rank, length;
    RawObject o;
    o.kind = RawObject::Kind::ClassArray;
    if (!I32(id) || !NewObjectId(id) || !U8(arrayType) || !I32(rank)) return false;
    if (arrayType != static_cast<uint8_t>(nrbf::BinaryArrayType::Single) || rank != 1)
      return Fail("only single-dimension arrays are read");
    if (!Count(length, "array length") || !U8(itemType)) return false;
    if (itemType != static_cast<uint8_t>(BinaryType::Class))
      return Fail("array item type " + std::to_string(itemType));
    if (!Text(o.itemClass) || !I32(o.itemLibrary) || !KnownLibrary(o.itemLibrary)) return false;
    // Null runs let a few bytes stand for many slots, so the slot budget bounds the array.
    if (!Slots(static_cast<size_t>(length))) return false;
    auto want = static_cast<size_t>(length);
    // A declared length may far exceed the bytes left because of null runs, so the reservation
    // follows the smaller of the two.
    o.items.reserve(std::min(want, Left()));
    // Runs until the slots are full, not for a fixed number of records: a null run fills several
    // slots and a library declaration none.
    while (o.items.size() < want) {
      uint8_t t;
      if (!U8(t)) return false;
      auto type = static_cast<RecordType>(t);
      // Set by the null records, which go on to the shared check after the switch; the other
      // accepted records continue the loop directly.
      size_t run = 0;
      switch (type) {
        case RecordType::BinaryLibrary:
          if (!Library()) return false;
          continue;
        case RecordType::ObjectNull:
          run = 1;
          break;
        case RecordType::ObjectNullMultiple256: {
          uint8_t n;
          if (!U8(n)) return false;
          run = n;
          break;
        }
        case RecordType::ObjectNullMultiple: {
          int32_t n;
          if (!I32(n)) return false;
          // A negative count would turn into a huge size, so it becomes 0 and is refused below.
          run = n > 0 ? static_cast<size_t>(n) : 0;
          break;
        }
        case RecordType::MemberReference: {
          int32_t ref;
          if (!I32(ref)) return false;
          if (ref <= 0) return Fail("reference to id " + std::to_string(ref));
          // Whether the id exists and names a class record is left to Resolve, as the target may
          // follow later.
          o.items.push_back(ref);
          continue;
        }
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes: {
          int32_t inner;
          // Nested records recurse through Class, so this limit also bounds the call stack.
          if (depth + 1 > _limits.maxDepth) return Fail("records nested too deep");
          if (!Class(type, depth + 1, inner)) return false;
          o.items.push_back(inner);
          continue;
        }
        default:
          return Fail("unexpected record type " + std::to_string(t) + " in an array");
      }
      // With 5 slots and 3 filled, a run of 3 is refused. An empty run is refused too, though it
      // would change nothing.
      if (run == 0 || run > want - o.items.size()) return Fail("null run outside the array");
      o.items.insert(o.items.end(), run, 0);
    }
    Register(id, std::move(o));
    return true;
  }

  bool MemberTypes(ClassMeta& meta) {
    // The input lists the type bytes of all members first and the details afterwards, hence two
    // loops. A primitive, a string and a class member give three type bytes, then the primitive's
    // kind, then the class name and library id.
    for (MemberMeta& m : meta.members) {
      uint8_t t;
      if (!U8(t)) return false;
      m.type = static_cast<BinaryType>(t);
      switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::String:
        case BinaryType::Object:
        case BinaryType::SystemClass:
        case BinaryType::Class:
        case BinaryType::PrimitiveArray:
          break;
        default:
          return Fail("member type " + std::to_string(t));
      }
    }
    for (MemberMeta& m : meta.members) {
      uint8_t p;
      switch (m.type) {
        case BinaryType::Primitive:
          if (!U8(p)) return false;
          m.primitive = static_cast<PrimitiveType>(p);
          // RawValue has room for these three kinds and no others.
          if (m.primitive != PrimitiveType::Boolean && m.primitive != PrimitiveType::Int32 &&
              m.primitive != PrimitiveType::Single)
            return Fail("primitive member of type " + std::to_string(p));
          break;
        case BinaryType::PrimitiveArray:
          if (!U8(p)) return false;
          m.primitive = static_cast<PrimitiveType>(p);
          if (m.primitive != PrimitiveType::Boolean)
            return Fail("primitive array member of type " + std::to_string(p));
          break;
        case BinaryType::SystemClass:
          if (!Text(m.className)) return false;
          break;
        case BinaryType::Class:
          if (!Text(m.className) || !I32(m.libraryId) || !KnownLibrary(m.libraryId)) return false;
          break;
        // String and object members carry no further detail.
        default:
          break;
      }
    }
    return true;
  }

  // Reads a class record with its own layout, or one that borrows the layout of an earlier object,
  // followed in both cases by one value per member.
  bool Class(RecordType type, int depth, int32_t& id) {
    size_t metaIndex;
    if (type == RecordType::ClassWithId) {
      int32_t metadataId;
      if (!I32(id) || !NewObjectId(id) || !I32(metadataId)) return false;
      // The id must be that of the object which carried the layout; an object that borrowed it is
      // not listed here.
      auto it = _metaByObject.find(metadataId);
      if (it == _metaByObject.end())
        return Fail("class layout of id " + std::to_string(metadataId) + " not seen yet");
      metaIndex = it->second;
    } else if (type == RecordType::SystemClassWithMembersAndTypes ||
               type == RecordType::ClassWithMembersAndTypes) {
      ClassMeta meta;
      int32_t count;
      if (!I32(id) || !NewObjectId(id) || !Text(meta.name) || !Count(count, "member count"))
        return false;
      // Every member takes at least a name byte and a type byte.
      auto n = static_cast<size_t>(count);
      // Guards the resize below: with 10 bytes left, at most 5 members are believed.
      if (n > _limits.maxMembers || n > Left() / 2)
        return Fail("member count " + std::to_string(n));
      meta.members.resize(n);
      for (MemberMeta& m : meta.members)
        if (!Text(m.name)) return false;
      if (!MemberTypes(meta)) return false;
      if (type == RecordType::ClassWithMembersAndTypes) {
        // The library id follows the member details. System classes have none and keep 0.
        if (!I32(meta.libraryId) || !KnownLibrary(meta.libraryId)) return false;
      }
      _metas.push_back(std::move(meta));
      metaIndex = _metas.size() - 1;
      // Entered before the values are read, so a nested record of the same class can already
      // borrow this layout.
      _metaByObject.emplace(id, metaIndex);
    } else {
      return Fail("unexpected record type " + std::to_string(static_cast<int>(type)));
    }

    // Reserve the id now so that a nested record cannot take it.
    size_t index = Register(id, RawObject{});
    // Collected outside _objects, since nested records add to that vector while the values are
    // read.
    std::vector<RawValue> values(_metas[metaIndex].members.size());
    for (size_t i = 0; i < values.size(); ++i) {
      // _metas may grow while nested records are read: copy what this member needs.
      BinaryType mtype = _metas[metaIndex].members[i].type;
      PrimitiveType prim = _metas[metaIndex].members[i].primitive;
      if (!MemberValue(mtype, prim, depth, values[i])) return false;
    }
    // Taken only now that no more objects are added by this record's members, so the reference
    // stays valid while it is filled.
    RawObject& o = _objects[index];
    o.kind = RawObject::Kind::Class;
    o.meta = metaIndex;
    o.values = std::move(values);
    return true;
  }

  // Reads a bare value; the caller already knows its kind from the layout or from the byte before
  // it.
  bool Primitive(PrimitiveType p, RawValue& v) {
    switch (p) {
      case PrimitiveType::Boolean:
        v.tag = RawValue::Tag::Bool;
        return Bool(v.b);
      case PrimitiveType::Int32:
        v.tag = RawValue::Tag::Int32;
        return I32(v.i);
      case PrimitiveType::Single:
        v.tag = RawValue::Tag::Float;
        return F32(v.f);
    }
    return Fail("primitive type " + std::to_string(static_cast<int>(p)));
  }

  bool MemberValue(BinaryType type, PrimitiveType prim, int depth, RawValue& v) {
    // Primitive members are written without a record type byte, unlike all others.
    if (type == BinaryType::Primitive) return Primitive(prim, v);
    // Loops just to pass over library declarations in front of the value; anything else returns.
    for (;;) {
      uint8_t t;
      if (!U8(t)) return false;
      auto rt = static_cast<RecordType>(t);
      switch (rt) {
        case RecordType::BinaryLibrary:
          if (!Library()) return false;
          continue;
        case RecordType::ObjectNull:
          v.tag = RawValue::Tag::Null;
          return true;
        case RecordType::MemberReference:
          v.tag = RawValue::Tag::Ref;
          if (!I32(v.i)) return false;
          return v.i > 0 || Fail("reference to id " + std::to_string(v.i));
        case RecordType::MemberPrimitiveTyped: {
          // A boxed value is accepted only where the layout declares a plain object, so members of
          // string, class and array types hold null or a reference after this pass.
          if (type != BinaryType::Object) return Fail("boxed value in a typed member");
          uint8_t p;
          if (!U8(p)) return false;
          auto pt = static_cast<PrimitiveType>(p);
          if (pt != PrimitiveType::Boolean && pt != PrimitiveType::Int32 &&
              pt != PrimitiveType::Single)
            return Fail("boxed primitive of type " + std::to_string(p));
          return Primitive(pt, v);
        }
        default: {
          if (!IsObjectRecord(rt)) return Fail("unexpected record type " + std::to_string(t));
          if (depth + 1 > _limits.maxDepth) return Fail("records nested too deep");
          // An object written in place becomes a reference to its own id, so resolution treats it
          // like one defined elsewhere. Whether its kind suits the member is checked there.
          v.tag = RawValue::Tag::Ref;
          return Object(rt, depth + 1, v.i);
        }
      }
    }
  }

  // ---- resolution -------------------------------------------------------------------------

  bool Spend(size_t bytes) {
    // Bounds the memory of the result, which can outgrow the input: a string of 1000 bytes that 50
    // members refer to is copied, and paid for, 50 times. Errors from here on carry no offset, as
    // reading is over.
    if (bytes > _limits.maxResolvedBytes - _resolvedBytes) {
      _error = "resolved graph too large";
      return false;
    }
    _resolvedBytes += bytes;
    return true;
  }

  /// The object an id names, of the expected kind, or null with the error set.
  const RawObject* Target(int32_t id, RawObject::Kind kind, const char* what) {
    auto it = _objectIndex.find(id);
    // A missing target shows up only in this pass, because forward references are legal while
    // reading.
    if (it == _objectIndex.end()) {
      _error = "reference to missing id " + std::to_string(id);
      return nullptr;
    }
    const RawObject& o = _objects[it->second];
    if (o.kind != kind) {
      _error = "id " + std::to_string(id) + " is not " + what;
      return nullptr;
    }
    return &o;
  }

  const std::string& LibraryName(int32_t id) const {
    // A static, so that a reference can be returned when the id is unknown.
    static const std::string NONE;
    auto it = _libraries.find(id);
    return it == _libraries.end() ? NONE : it->second;
  }

  /// A boxed primitive written as a system class record ("System.Int32" with `m_value`).
  static bool Unbox(const ClassMeta& meta, const RawObject& o, NrbfValue& out) {
    // False means "not a boxed primitive" and is no error; the caller then treats the object as an
    // ordinary record.
    if (meta.libraryId != 0 || meta.members.size() != 1 || meta.members[0].name != "m_value" ||
        meta.members[0].type != BinaryType::Primitive)
      return false;
    // Exists because the layout has exactly one member and the values run parallel to it.
    const RawValue& v = o.values[0];
    if (meta.name == "System.Int32" && v.tag == RawValue::Tag::Int32)
      out = v.i;
    else if (meta.name == "System.Single" && v.tag == RawValue::Tag::Float)
      out = v.f;
    else if (meta.name == "System.Boolean" && v.tag == RawValue::Tag::Bool)
      out = v.b;
    else
      return false;
    return true;
  }

  // Builds the record for an id, depth first, and returns null with the error set on failure.
  NrbfRecordPtr Resolve(int32_t id, int depth) {
    const RawObject* o = Target(id, RawObject::Kind::Class, "a class record");
    if (!o) return nullptr;
    size_t index = _objectIndex[id];
    // An object referred to twice yields the same shared record and is paid for once. A null entry
    // means the object is still being built, so meeting it closes a cycle: A holds B, and B holds
    // A.
    if (auto it = _resolved.find(index); it != _resolved.end()) {
      if (!it->second) _error = "reference cycle through id " + std::to_string(id);
      return it->second;
    }
    // Comes after the lookup, so a record already built can be shared at any depth.
    if (depth > _limits.maxDepth) {
      _error = "object graph nested too deep";
      return nullptr;
    }
    // The first pass is over and _metas no longer grows, so this reference survives the recursion
    // below.
    const ClassMeta& meta = _metas[o->meta];
    if (!Spend(sizeof(NrbfRecord) + meta.members.size() * sizeof(NrbfMember))) return nullptr;
    _resolved.emplace(index, nullptr);  // marks "in progress" for the cycle check

    auto record = std::make_shared<NrbfRecord>();
    record->className = meta.name;
    record->libraryName = meta.libraryId ? LibraryName(meta.libraryId) : std::string();
    record->members.resize(meta.members.size());
    for (size_t i = 0; i < meta.members.size(); ++i) {
      // Leaves the null entry behind on failure, which does no harm as the whole read then fails.
      if (!Member(meta.members[i], o->values[i], depth, record->members[i])) return nullptr;
    }
    // Replaces the "in progress" mark once all members are complete.
    _resolved[index] = record;
    return record;
  }

  // Turns one raw value into the member the caller sees, checked against the declared type. A null
  // keeps the type and leaves the value at its default.
  bool Member(const MemberMeta& m, const RawValue& v, int depth, NrbfMember& out) {
    out.name = m.name;
    switch (m.type) {
      case BinaryType::Primitive:
        out.type = m.primitive == PrimitiveType::Boolean ? NrbfType::Boolean
                   : m.primitive == PrimitiveType::Int32 ? NrbfType::Int32
                                                         : NrbfType::Single;
        // Primitive has set the tag from the same declared kind, so type and value agree and
        // neither null nor a reference can occur.
        if (v.tag == RawValue::Tag::Bool)
          out.value = v.b;
        else if (v.tag == RawValue::Tag::Int32)
          out.value = v.i;
        else
          out.value = v.f;
        return true;
      case BinaryType::String: {
        out.type = NrbfType::String;
        if (v.tag == RawValue::Tag::Null) return true;
        // A value that is not null is a reference here, so `v.i` holds an id and not a number.
        const RawObject* s = Target(v.i, RawObject::Kind::String, "a string");
        if (!s || !Spend(s->text.size())) return false;
        out.value = s->text;
        return true;
      }
      case BinaryType::Object:
        return ObjectMember(v, depth, out);
      case BinaryType::SystemClass:
      case BinaryType::Class: {
        out.className = m.className;
        out.libraryName = m.type == BinaryType::Class ? LibraryName(m.libraryId) : std::string();
        // An array of a library class is declared as a class member whose name ends in the array
        // suffix; it needs its own path, since the target is no class record.
        if (m.type == BinaryType::Class && EndsWith(m.className, nrbf::ARRAY_SUFFIX))
          return ClassArrayMember(v, depth, out);
        out.type = m.type == BinaryType::Class ? NrbfType::Class : NrbfType::SystemClass;
        if (v.tag == RawValue::Tag::Null) return true;
        NrbfRecordPtr r = Resolve(v.i, depth + 1);
        if (!r) return false;
        // Just the library is compared for a system member. The record's class name may differ
        // from the declared one; both are kept, in the record and in the member.
        if (m.type == BinaryType::SystemClass && !r->libraryName.empty()) {
          _error = "member " + m.name + " holds a non-system class";
          return false;
        }
        out.value = std::move(r);
        return true;
      }
      case BinaryType::PrimitiveArray: {
        out.type = NrbfType::BooleanArray;
        if (v.tag == RawValue::Tag::Null) return true;
        const RawObject* a = Target(v.i, RawObject::Kind::BoolArray, "a bool array");
        // The result packs eight booleans to a byte, so 16 of them cost 3, counting the extra one.
        if (!a || !Spend(a->bools.size() / 8 + 1)) return false;
        out.value = a->bools;
        return true;
      }
      default:
        break;
    }
    _error = "member " + m.name + " of an unsupported type";
    return false;
  }

  bool ObjectMember(const RawValue& v, int depth, NrbfMember& out) {
    // The declared type stays Object whatever is inside; the actual kind is seen from the value
    // held.
    out.type = NrbfType::Object;
    switch (v.tag) {
      case RawValue::Tag::Null:
        return true;
      case RawValue::Tag::Bool:
        out.value = v.b;
        return true;
      case RawValue::Tag::Int32:
        out.value = v.i;
        return true;
      case RawValue::Tag::Float:
        out.value = v.f;
        return true;
      case RawValue::Tag::Ref:
        break;
    }
    // Looks the id up directly instead of through Target, as several kinds are acceptable here.
    auto it = _objectIndex.find(v.i);
    if (it == _objectIndex.end()) {
      _error = "reference to missing id " + std::to_string(v.i);
      return false;
    }
    const RawObject& o = _objects[it->second];
    switch (o.kind) {
      case RawObject::Kind::String:
        if (!Spend(o.text.size())) return false;
        out.value = o.text;
        return true;
      case RawObject::Kind::BoolArray:
        if (!Spend(o.bools.size() / 8 + 1)) return false;
        out.value = o.bools;
        return true;
      case RawObject::Kind::Class: {
        // Tried before Resolve, so a boxed number becomes a plain value and not a record with one
        // member.
        if (Unbox(_metas[o.meta], o, out.value)) return true;
        NrbfRecordPtr r = Resolve(v.i, depth + 1);
        if (!r) return false;
        out.value = std::move(r);
        return true;
      }
      case RawObject::Kind::ClassArray:
        break;
    }
    _error = "an object member holds an array of records";
    return false;
  }

  bool ClassArrayMember(const RawValue& v, int depth, NrbfMember& out) {
    out.type = NrbfType::ClassArray;
    // Drops the suffix, so the member names the class of its elements, which the check below
    // compares with the array's own.
    out.className.resize(out.className.size() - std::strlen(nrbf::ARRAY_SUFFIX));
    if (v.tag == RawValue::Tag::Null) return true;
    const RawObject* a = Target(v.i, RawObject::Kind::ClassArray, "an array of records");
    if (!a) return false;
    // Libraries are compared by name, so two ids declared with the same name count as equal.
    if (a->itemClass != out.className || LibraryName(a->itemLibrary) != out.libraryName) {
      _error = "array items of class " + a->itemClass + " in a member of " + out.className + "[]";
      return false;
    }
    // Pays for the pointers before they are allocated; the records behind them are paid for in
    // Resolve.
    if (!Spend(a->items.size() * sizeof(NrbfRecordPtr))) return false;
    std::vector<NrbfRecordPtr> items(a->items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      // Id 0 marks a null slot, which stays a null pointer and so keeps its place in the array.
      if (a->items[i] == 0) continue;
      items[i] = Resolve(a->items[i], depth + 1);
      if (!items[i]) return false;
    }
    out.value = std::move(items);
    return true;
  }

  // A view, not a copy: the caller's bytes must stay alive and unchanged while the parser runs.
  std::span<const uint8_t> _in;
  size_t _pos = 0;
  NrbfReader::Limits _limits;
  std::string _error;
  int32_t _rootId = 0;
  // Counts objects and libraries together against maxObjects.
  size_t _records = 0;
  size_t _slots = 0;
  size_t _resolvedBytes = 0;
  std::vector<RawObject> _objects;
  std::unordered_map<int32_t, size_t> _objectIndex;
  std::unordered_map<int32_t, std::string> _libraries;
  std::vector<ClassMeta> _metas;
  // From the id of an object that carried a full layout to its index in _metas.
  std::unordered_map<int32_t, size_t> _metaByObject;
  // Keyed by index in _objects; null while the record is being built.
  std::unordered_map<size_t, NrbfRecordPtr> _resolved;
};

}  // namespace

NrbfResult<NrbfRecordPtr> NrbfReader::Read(std::span<const uint8_t> bytes) {
  return Read(bytes, Limits{});
}

NrbfResult<NrbfRecordPtr> NrbfReader::Read(std::span<const uint8_t> bytes, const Limits& limits) {
  // A fresh parser for each call, so neither ids nor budgets carry over from one input to the
  // next.
  Parser p(bytes, limits);
  return p.Run();
}

}  // namespace engine
