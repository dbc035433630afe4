#pragma once

// The object graph that NrbfWriter writes and NrbfReader reads: class records with ordered,
// typed members. Only the shapes the save file needs are modelled; anything else in a stream
// is rejected by the reader rather than half understood.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct NrbfRecord;
using NrbfRecordPtr = std::shared_ptr<NrbfRecord>;

/// Declared type of a member; it decides how the value is laid out on the wire.
enum class NrbfType : uint8_t {
  Boolean = 0,
  Int32 = 1,
  Single = 2,
  String = 3,       ///< a string or null
  Object = 4,       ///< System.Object: null, a boxed bool/int/float, a string, a record or a bool[]
  SystemClass = 5,  ///< a record of a system class (empty library name), or null
  Class = 6,        ///< a record of `className` in `libraryName`, or null
  BooleanArray = 7,  ///< bool[], or null
  ClassArray = 8,    ///< `className`[] of `libraryName`: records or null entries; or null
};

/// A member value. std::monostate is null; a null NrbfRecordPtr is null too (in arrays, a
/// null entry).
using NrbfValue = std::variant<std::monostate, bool, int32_t, float, std::string, NrbfRecordPtr,
                               std::vector<bool>, std::vector<NrbfRecordPtr>>;

struct NrbfMember {
  std::string name;
  NrbfType type = NrbfType::Object;
  /// For Class and SystemClass: the class; for ClassArray: the element class (without "[]").
  std::string className;
  /// For Class and ClassArray: the library of `className`.
  std::string libraryName;
  NrbfValue value;
};

/// One class instance. An empty library name makes it a system class (mscorlib).
struct NrbfRecord {
  std::string className;
  std::string libraryName;
  std::vector<NrbfMember> members;

  /// The first member with this name, or null.
  const NrbfMember* Find(std::string_view name) const;
  NrbfMember* Find(std::string_view name);

  /// Appends a member and returns *this, so records read as their layout.
  NrbfRecord& Add(std::string name, NrbfType type, NrbfValue value, std::string className = {},
                  std::string libraryName = {});
};

/// The value of a call that can fail on outside data: the value, or an error text.
template <class T>
struct NrbfResult {
  std::optional<T> value;
  std::string error;

  static NrbfResult Ok(T v) { return NrbfResult{std::move(v), {}}; }
  static NrbfResult Fail(std::string e) { return NrbfResult{std::nullopt, std::move(e)}; }
  explicit operator bool() const { return value.has_value(); }
};

}  // namespace engine
