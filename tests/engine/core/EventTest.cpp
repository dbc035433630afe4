/*
 * Tests events whose subscriptions are owned by connection objects. Add returns a connection, and
 * the handler stays registered until that connection is disconnected or destroyed. Invoke calls
 * the handlers in the order they were added, working on a snapshot taken for that raise, so
 * changes made by a handler meet a list already fixed.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::Connection;
using engine::Event;

namespace {

// Owns its own connection, so destroying a listener also ends its subscription. The event is given
// the listener's address, so a listener must stay where it is once added; the log is borrowed.
struct Listener {
  std::vector<std::string>* log = nullptr;
  std::string name;
  Connection connection;
  void OnValue(int v) { log->push_back(name + std::to_string(v)); }
};

TEST(EventTest, HandlersRunInRegistrationOrderWhileTheirConnectionsLive) {
  std::vector<std::string> log;
  Event<int> ev;
  Listener a{&log, "a"}, b{&log, "b"};
  a.connection = ev.Add(&a, &Listener::OnValue);
  b.connection = ev.Add(&b, &Listener::OnValue);
  // The connection is kept in a local because dropping it would unsubscribe the lambda.
  Connection free = ev.Add([&log](int v) { log.push_back("f" + std::to_string(v)); });
  ev.Invoke(1);
  a.connection.Disconnect();
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "f1", "b2", "f2"}));
  EXPECT_EQ(ev.Count(), 2u);
  EXPECT_FALSE(a.connection.connected());
  EXPECT_TRUE(free.connected());
}

TEST(EventTest, DisconnectingDuringARaiseTakesEffectOnlyForLaterRaises) {
  std::vector<std::string> log;
  Event<int> ev;
  Listener victim{&log, "v"};
  // Added before the victim so that it runs first; in the other order v1 would appear whatever
  // Disconnect did.
  Connection remover = ev.Add([&](int v) {
    log.push_back("r" + std::to_string(v));
    victim.connection.Disconnect();
  });
  victim.connection = ev.Add(&victim, &Listener::OnValue);
  ev.Invoke(1);  // the victim still runs on this raise's snapshot
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"r1", "v1", "r2"}));
}

TEST(EventTest, ADestroyedListenerIsNeverCalledNotEvenInTheRaiseThatDestroyedIt) {
  std::vector<std::string> log;
  Event<int> ev;
  auto victim = std::make_unique<Listener>(Listener{&log, "v"});
  // Also runs ahead of its victim. Unlike an explicit Disconnect, destroying the connection must
  // suppress the call even in the current snapshot, so no v1 is logged.
  Connection killer = ev.Add([&](int v) {
    log.push_back("k" + std::to_string(v));
    victim.reset();
  });
  victim->connection = ev.Add(victim.get(), &Listener::OnValue);
  ev.Invoke(1);
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(ev.Count(), 1u);
}

TEST(EventTest, ConnectionsMoveOutliveTheirEventAndCopyAsNothing) {
  std::vector<std::string> log;
  // Declared outside the block so that it outlives the event it is connected to.
  Connection kept;
  {
    Event<int> ev;
    Listener a{&log, "a"};
    Connection first = ev.Add(&a, &Listener::OnValue);
    kept = std::move(first);
    Connection copy(kept);  // what a copied component gets
    EXPECT_FALSE(copy.connected());
    EXPECT_TRUE(kept.connected());
    ev.Invoke(1);
    Event<int> copied = ev;
    EXPECT_FALSE(copied.HasHandlers()) << "subscriptions belong to the original";
  }
  kept.Disconnect();  // the event is gone: nothing to do, nothing touched
  EXPECT_EQ(log, std::vector<std::string>{"a1"});
}

TEST(EventTest, ConnectionsReleaseTogether) {
  int calls = 0;
  Event<> ev;
  engine::Connections all;
  all += ev.Add([&] { ++calls; });
  all += ev.Add([&] { ++calls; });
  ev.Invoke();
  all.Clear();
  ev.Invoke();
  // Two handlers ran in the first raise and none in the second.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(all.empty());
  EXPECT_FALSE(ev.HasHandlers());
}

}  // namespace
