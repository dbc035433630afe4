/*
 * Builds a flat JSON object out of text. Each setter turns its value into finished JSON at once
 * and passes it to SetRaw, so ToJson has only to join the stored pairs. Setting a key again
 * replaces its text but keeps its first position.
 */
#include "engine/runtime/Report.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {
std::string Escape(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        o += "\\\"";
        break;
      case '\\':
        o += "\\\\";
        break;
      case '\n':
        o += "\\n";
        break;
      case '\t':
        o += "\\t";
        break;
      default:
        if (c < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", c);
          o += b;
        } else {
          o += static_cast<char>(c);
        }
    }
  }
  return o + "\"";
}
}  // namespace

void Report::SetRaw(const std::string& key, std::string raw) {
  for (auto& f : _fields)
    if (f.first == key) {
      f.second = std::move(raw);
      return;
    }
  _fields.emplace_back(key, std::move(raw));
}

void Report::SetInt(const std::string& key, long long v) {
  SetRaw(key, std::to_string(v));
}
void Report::SetFloat(const std::string& key, double v) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(v)) return SetNull(key);
  char b[32];
  // Six significant digits: 1234567.0 is written as 1.23457e+06.
  std::snprintf(b, sizeof b, "%.6g", v);
  SetRaw(key, b);
}
void Report::SetBool(const std::string& key, bool v) {
  SetRaw(key, v ? "true" : "false");
}
void Report::SetString(const std::string& key, const std::string& v) {
  SetRaw(key, Escape(v));
}
void Report::SetNull(const std::string& key) {
  SetRaw(key, "null");
}
// Unlike SetNull, this leaves an existing value alone, so it may run before or after the real
// setter.
void Report::Default(const std::string& key) {
  for (auto& f : _fields)
    if (f.first == key) return;
  _fields.emplace_back(key, "null");
}

std::string Report::Get(const std::string& key) const {
  for (auto& f : _fields)
    if (f.first == key) return f.second;
  return {};
}

std::string Report::ToJson() const {
  std::string o = "{";
  for (size_t i = 0; i < _fields.size(); ++i) {
    if (i) o += ", ";
    o += Escape(_fields[i].first) + ": " + _fields[i].second;
  }
  return o + "}";
}

}  // namespace engine
