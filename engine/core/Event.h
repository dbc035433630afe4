#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// Multicast event. Handlers run in registration order on a snapshot taken when the raise
/// starts: adding or removing during a raise changes only later raises. A handler is identified
/// by its target object and member function, so it can be removed the way it was added.
/// Copying an event yields one with no handlers (subscriptions belong to the original).
template <class... Args>
class Event {
 public:
  Event() = default;
  Event(const Event&) : Event() {}
  Event& operator=(const Event&) { return *this; }

  template <class T>
  void Add(T* target, void (T::*method)(Args...)) {
    Entry e;
    e.target = target;
    StoreKey(e, method);
    e.fn = [target, method](Args... a) { (target->*method)(a...); };
    Mutate().push_back(std::move(e));
  }
  template <class T>
  void Remove(T* target, void (T::*method)(Args...)) {
    Entry probe;
    probe.target = target;
    StoreKey(probe, method);
    RemoveMatching(probe);
  }
  /// A free handler identified by `key` (any address the caller owns).
  void Add(const void* key, std::function<void(Args...)> fn) {
    Entry e;
    e.target = key;
    e.fn = std::move(fn);
    Mutate().push_back(std::move(e));
  }
  void Remove(const void* key) {
    Entry probe;
    probe.target = key;
    RemoveMatching(probe);
  }

  void Invoke(Args... args) const {
    auto snapshot = _handlers;  // shared, so later changes make a new list
    if (!snapshot) return;
    for (const Entry& e : *snapshot) e.fn(args...);
  }
  size_t Count() const { return _handlers ? _handlers->size() : 0; }
  bool HasHandlers() const { return Count() > 0; }
  void Clear() { _handlers.reset(); }

 private:
  struct Entry {
    const void* target = nullptr;
    unsigned char key[16] = {};
    std::function<void(Args...)> fn;
  };
  template <class M>
  static void StoreKey(Entry& e, M method) {
    static_assert(sizeof(M) <= sizeof(e.key), "member pointer too large");
    std::memcpy(e.key, &method, sizeof(M));
  }
  std::vector<Entry>& Mutate() {
    auto copy = _handlers ? std::make_shared<std::vector<Entry>>(*_handlers)
                          : std::make_shared<std::vector<Entry>>();
    _handlers = copy;
    return *copy;
  }
  void RemoveMatching(const Entry& probe) {
    if (!_handlers) return;
    // Like delegate removal: the most recent matching registration goes.
    for (size_t i = _handlers->size(); i-- > 0;) {
      const Entry& e = (*_handlers)[i];
      if (e.target == probe.target && std::memcmp(e.key, probe.key, sizeof(e.key)) == 0) {
        auto& v = Mutate();
        v.erase(v.begin() + static_cast<long>(i));
        return;
      }
    }
  }
  std::shared_ptr<std::vector<Entry>> _handlers;
};

}  // namespace engine
