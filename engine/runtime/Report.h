#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

/// The JSON summary written by --report: one object, fields in the order they were set.
class Report {
 public:
  void SetInt(const std::string& key, long long v);
  void SetFloat(const std::string& key, double v);
  void SetBool(const std::string& key, bool v);
  void SetString(const std::string& key, const std::string& v);
  void SetNull(const std::string& key);
  /// Marks a field as not applying to this run unless something sets it later.
  void Default(const std::string& key);
  std::string ToJson() const;
  /// The raw JSON text of a field, or empty when unset.
  std::string Get(const std::string& key) const;

 private:
  void SetRaw(const std::string& key, std::string raw);
  std::vector<std::pair<std::string, std::string>> _fields;
};

}  // namespace engine
