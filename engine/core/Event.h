#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

/// Shared by one handler's entry in its event and the connection that owns it.
struct ConnectionState {
  /// False once the connection's owner is gone: the handler never runs again, not even in a
  /// raise that is under way.
  bool alive = true;
  /// Takes the entry out of its event's list; empty once done or when the event is gone.
  std::function<void()> detach;
};

}  // namespace detail

/// The subscription of one handler to one event. Destroying it (with the object that holds it)
/// removes the handler, so a destroyed listener is never called; hold it as a member of the
/// listener. A copy holds nothing (the subscription belongs to the original), so components
/// that hold connections stay copyable for Instantiate. An empty connection (default-made,
/// copied, moved from, disconnected) holds nothing.
class [[nodiscard]] Connection {
 public:
  Connection() = default;
  explicit Connection(std::shared_ptr<detail::ConnectionState> state) : _state(std::move(state)) {}
  Connection(Connection&& o) noexcept : _state(std::move(o._state)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Release();
      _state = std::move(o._state);
    }
    return *this;
  }
  Connection(const Connection&) {}
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Release(); }

  /// Removes the handler from later raises. A raise already under way still calls it, as it
  /// runs on the handler list taken when it started.
  void Disconnect() {
    if (!_state) return;
    Detach(*_state);
    _state.reset();
  }
  /// True while the handler is subscribed.
  bool connected() const { return _state && static_cast<bool>(_state->detach); }

 private:
  static void Detach(detail::ConnectionState& s) {
    std::function<void()> detach = std::move(s.detach);
    s.detach = nullptr;
    if (detach) detach();
  }
  /// The owner is going: the handler must not run again, in any raise.
  void Release() {
    if (!_state) return;
    _state->alive = false;
    Detach(*_state);
    _state.reset();
  }
  std::shared_ptr<detail::ConnectionState> _state;
};

/// Connections of one listener to many events, released together.
class Connections {
 public:
  Connections() = default;
  /// A copy holds nothing, as a copied Connection does.
  Connections(const Connections&) {}
  Connections& operator=(const Connections&) = delete;
  Connections(Connections&&) = default;
  Connections& operator=(Connections&&) = default;
  Connections& operator+=(Connection c) {
    _list.push_back(std::move(c));
    return *this;
  }
  /// Disconnects every handler (later raises do not call them).
  void Clear() {
    for (Connection& c : _list) c.Disconnect();
    _list.clear();
  }
  size_t size() const { return _list.size(); }
  bool empty() const { return _list.empty(); }

 private:
  std::vector<Connection> _list;
};

/// Multicast event. Handlers run in registration order on a snapshot taken when the raise
/// starts: adding or disconnecting during a raise changes only later raises, except that a
/// handler whose connection was destroyed never runs again. Every Add returns the Connection
/// that keeps the handler subscribed; there is no other way to remove one.
/// Copying an event yields one with no handlers (subscriptions belong to the original).
template <class... Args>
class Event {
 public:
  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  /// `target->method(args...)` on every raise while the connection lives.
  template <class T>
  Connection Add(T* target, void (T::*method)(Args...)) {
    return Add([target, method](Args... a) { (target->*method)(a...); });
  }
  Connection Add(std::function<void(Args...)> fn) {
    if (!_core) _core = std::make_shared<Core>();
    auto state = std::make_shared<detail::ConnectionState>();
    std::weak_ptr<Core> core = _core;
    const detail::ConnectionState* key = state.get();
    state->detach = [core, key] {
      if (std::shared_ptr<Core> c = core.lock()) c->Erase(key);
    };
    _core->Append({std::move(fn), state});
    return Connection(std::move(state));
  }

  void Invoke(Args... args) const {
    if (!_core) return;
    auto snapshot = _core->handlers;  // shared, so later changes make a new list
    if (!snapshot) return;
    for (const Entry& e : *snapshot)
      if (e.state->alive) e.fn(args...);
  }
  size_t Count() const { return _core && _core->handlers ? _core->handlers->size() : 0; }
  bool HasHandlers() const { return Count() > 0; }

 private:
  struct Entry {
    std::function<void(Args...)> fn;
    std::shared_ptr<detail::ConnectionState> state;
  };
  struct Core {
    std::shared_ptr<const std::vector<Entry>> handlers;
    void Append(Entry e) {
      auto copy = handlers ? std::make_shared<std::vector<Entry>>(*handlers)
                           : std::make_shared<std::vector<Entry>>();
      copy->push_back(std::move(e));
      handlers = std::move(copy);
    }
    void Erase(const detail::ConnectionState* key) {
      if (!handlers) return;
      auto copy = std::make_shared<std::vector<Entry>>(*handlers);
      std::erase_if(*copy, [key](const Entry& e) { return e.state.get() == key; });
      handlers = std::move(copy);
    }
  };
  /// Made by the first Add; connections reach it weakly, so an event may go before them.
  std::shared_ptr<Core> _core;
};

}  // namespace engine
