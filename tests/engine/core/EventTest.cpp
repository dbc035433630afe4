#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

using engine::Event;

namespace {

struct Listener {
  std::vector<std::string>* log = nullptr;
  std::string name;
  Event<int>* ev = nullptr;
  Listener* victim = nullptr;
  void OnValue(int v) { log->push_back(name + std::to_string(v)); }
  void RemoveVictim(int v) {
    log->push_back(name + std::to_string(v));
    ev->Remove(victim, &Listener::OnValue);
  }
};

TEST(EventTest, HandlersRunInRegistrationOrder) {
  std::vector<std::string> log;
  Event<int> ev;
  Listener a{&log, "a"}, b{&log, "b"};
  ev.Add(&a, &Listener::OnValue);
  ev.Add(&b, &Listener::OnValue);
  ev.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
}

TEST(EventTest, RemovalDuringARaiseTakesEffectOnlyForLaterRaises) {
  std::vector<std::string> log;
  Event<int> ev;
  Listener victim{&log, "v"};
  Listener remover{&log, "r", &ev, &victim};
  ev.Add(&remover, &Listener::RemoveVictim);
  ev.Add(&victim, &Listener::OnValue);
  ev.Invoke(1);  // the victim still runs on this raise's snapshot
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"r1", "v1", "r2"}));
}

TEST(EventTest, RemovalIsByIdentityAndTakesTheLatestRegistration) {
  std::vector<std::string> log;
  Event<int> ev;
  Listener a{&log, "a"}, b{&log, "b"};
  ev.Add(&a, &Listener::OnValue);
  ev.Add(&b, &Listener::OnValue);
  ev.Add(&a, &Listener::OnValue);
  ev.Remove(&a, &Listener::OnValue);
  ev.Invoke(0);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0"}));
  ev.Remove(&b, &Listener::RemoveVictim);  // not registered: nothing changes
  EXPECT_EQ(ev.Count(), 2u);
}

TEST(EventTest, CopiesHaveNoHandlers) {
  std::vector<std::string> log;
  Event<int> ev;
  Listener a{&log, "a"};
  ev.Add(&a, &Listener::OnValue);
  Event<int> copy = ev;
  EXPECT_FALSE(copy.HasHandlers());
  EXPECT_TRUE(ev.HasHandlers());
}

}  // namespace
