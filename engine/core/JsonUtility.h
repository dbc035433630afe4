#pragma once

#include <string>

#include "engine/core/Reflection.h"

namespace engine {

/// Plain-record JSON: the record's reflected fields, in declared order, compact (no spaces or
/// line breaks). Integers are written in decimal with a leading minus when negative; floats
/// in the shortest form that reads back to the same value.
class JsonUtility {
 public:
  template <class T>
  static std::string ToJson(T& record) {
    Writer w;
    record.Reflect(w.visitor());
    return w.Finish();
  }
  /// Overwrites the record's fields that the text names; returns false (record untouched
  /// where unread) when the text is not a JSON object.
  template <class T>
  static bool FromJsonOverwrite(const std::string& json, T& record) {
    return ReadInto(json, [&record](FieldVisitor& v) { record.Reflect(v); });
  }

  class Writer {
   public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    FieldVisitor& visitor();
    std::string Finish();

   private:
    struct Impl;
    Impl* _impl;
  };

 private:
  template <class F>
  static bool ReadInto(const std::string& json, F&& f) {
    struct Thunk : Reader {
      F* f;
      void Run(FieldVisitor& v) override { (*f)(v); }
    } t;
    t.f = &f;
    return Read(json, t);
  }
  struct Reader {
    virtual ~Reader() = default;
    virtual void Run(FieldVisitor& v) = 0;
  };
  static bool Read(const std::string& json, Reader& r);
};

}  // namespace engine
