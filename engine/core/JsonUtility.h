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
  /// For text from outside the program: like FromJsonOverwrite, but a member the record does
  /// not have, a value of the wrong type or one its field cannot hold (a float beyond the
  /// float range, an integer beyond the field's) is refused: false, with "field: what" in
  /// `error`. The record may then hold part of the text; callers read into a copy.
  template <class T>
  static bool FromJsonStrict(const std::string& json, T& record, std::string& error) {
    return ReadInto(
        json, [&record](FieldVisitor& v) { record.Reflect(v); }, &error);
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
  static bool ReadInto(const std::string& json, F&& f, std::string* strictError = nullptr) {
    struct Thunk : Reader {
      F* f;
      void Run(FieldVisitor& v) override { (*f)(v); }
    } t;
    t.f = &f;
    return strictError ? ReadStrict(json, t, *strictError) : Read(json, t);
  }
  struct Reader {
    virtual ~Reader() = default;
    virtual void Run(FieldVisitor& v) = 0;
  };
  static bool Read(const std::string& json, Reader& r);
  static bool ReadStrict(const std::string& json, Reader& r, std::string& error);
};

}  // namespace engine
