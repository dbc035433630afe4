// The component lookups answer from the registered type chain instead of dynamic_cast; these
// tests hold them to dynamic_cast's answers, in the same order, for every kind of type a caller
// asks for.

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/Component.h"
#include "engine/runtime/Registry.h"

using namespace engine;

namespace {

/// Implemented by components but not one itself: only dynamic_cast can find it.
class Steerable {
 public:
  virtual ~Steerable() = default;
  virtual int Steer() const = 0;
};

/// Polymorphic, and no component ever is one.
class Unrelated {
 public:
  virtual ~Unrelated() = default;
};

class Vehicle : public Component {
  QT_COMPONENT(Vehicle, Component)
};
QT_TEST_COMPONENT(Vehicle)

class Cart : public Vehicle, public Steerable {
  QT_COMPONENT(Cart, Vehicle)
 public:
  int Steer() const override { return 1; }
};
QT_TEST_COMPONENT(Cart)

class RaceCart : public Cart {
  QT_COMPONENT(RaceCart, Cart)
};
QT_TEST_COMPONENT(RaceCart)

/// No type record of its own: it reports Cart's, so asking for it must not trust the chain.
class PlainCart : public Cart {};

class Tiller : public Component, public Steerable {
  QT_COMPONENT(Tiller, Component)
 public:
  int Steer() const override { return 2; }
};
QT_TEST_COMPONENT(Tiller)

class Lamp : public Component {
  QT_COMPONENT(Lamp, Component)
};
QT_TEST_COMPONENT(Lamp)

class ComponentLookupTest : public coretest::CoreTest {
 protected:
  // Root [Lamp, RaceCart, Vehicle]
  //   Mid [PlainCart, Tiller, Cart]
  //     Leaf [Vehicle, Lamp]
  //     Off (inactive) [RaceCart, Tiller]
  //   Side [Cart]
  void SetUp() override {
    CoreTest::SetUp();
    root = scene->CreateGameObject("Root");
    root->AddComponent<Lamp>();
    root->AddComponent<RaceCart>();
    root->AddComponent<Vehicle>();
    mid = Child(root, "Mid");
    // PlainCart has no record to add by, so it goes in as its own instance.
    AddPlainCart(mid);
    mid->AddComponent<Tiller>();
    mid->AddComponent<Cart>();
    leaf = Child(mid, "Leaf");
    leaf->AddComponent<Vehicle>();
    leaf->AddComponent<Lamp>();
    GameObject* off = Child(mid, "Off");
    off->AddComponent<RaceCart>();
    off->AddComponent<Tiller>();
    off->SetActive(false);
    Child(root, "Side")->AddComponent<Cart>();
  }

  GameObject* Child(GameObject* parent, const char* name) {
    GameObject* g = scene->CreateGameObject(name);
    g->transform()->SetParent(parent->transform(), false);
    return g;
  }

  static void AddPlainCart(GameObject* g) {
    static const ComponentType plain = [] {
      ComponentType t = Cart::StaticType();
      t.create = []() -> std::unique_ptr<Component> { return std::make_unique<PlainCart>(); };
      return t;
    }();
    g->AddComponent(plain);
  }

  GameObject* root = nullptr;
  GameObject* mid = nullptr;
  GameObject* leaf = nullptr;
};

template <class T>
std::vector<T*> Casts(const std::vector<Component*>& all) {
  std::vector<T*> out;
  for (Component* c : all)
    if (T* p = dynamic_cast<T*>(c)) out.push_back(p);
  return out;
}

std::vector<Component*> Own(const GameObject* g) {
  std::vector<Component*> out;
  for (auto& c : g->components()) out.push_back(c.get());
  return out;
}

/// Every lookup form, from `from`, against dynamic_cast over the same components in the same
/// walk order.
template <class T>
void ExpectLikeDynamicCast(const GameObject* from, const std::string& label) {
  SCOPED_TRACE(label + " from " + from->Path());
  std::vector<T*> own = Casts<T>(Own(from));
  EXPECT_EQ(from->GetComponent<T>(), own.empty() ? nullptr : own.front());
  std::vector<T*> got;
  from->GetComponents<T>(got);
  EXPECT_EQ(got, own);

  std::vector<Component*> up;
  for (const Transform* t = from->transform(); t; t = t->parent())
    for (Component* c : Own(t->gameObject())) up.push_back(c);
  std::vector<T*> inParents = Casts<T>(up);
  EXPECT_EQ(from->GetComponentInParent<T>(), inParents.empty() ? nullptr : inParents.front());

  for (bool includeInactive : {false, true}) {
    std::vector<Component*> all;
    from->GetComponentsInChildren<Component>(all, includeInactive);
    std::vector<T*> below = Casts<T>(all);
    std::vector<T*> gotBelow;
    from->GetComponentsInChildren<T>(gotBelow, includeInactive);
    EXPECT_EQ(gotBelow, below) << "includeInactive " << includeInactive;
    EXPECT_EQ(from->GetComponentInChildren<T>(includeInactive),
              below.empty() ? nullptr : below.front())
        << "includeInactive " << includeInactive;
  }
}

template <class... T>
void ExpectAllLikeDynamicCast(const GameObject* from, const std::vector<std::string>& labels) {
  size_t i = 0;
  (ExpectLikeDynamicCast<T>(from, labels[i++]), ...);
}

TEST_F(ComponentLookupTest, EveryFormFindsWhatDynamicCastFindsInItsOrder) {
  // The reference walk through GetComponentsInChildren<Component> must see every component.
  std::vector<Component*> everything;
  root->GetComponentsInChildren<Component>(everything, true);
  ASSERT_EQ(everything.size(), 11u + 5u);  // eleven added, one transform per object

  for (const GameObject* from : {root, mid, leaf})
    ExpectAllLikeDynamicCast<Component, Vehicle, Cart, RaceCart, PlainCart, Tiller, Lamp, Steerable,
                             Unrelated, const Cart, const Steerable, Transform>(
        from, {"Component", "Vehicle", "Cart", "RaceCart", "PlainCart", "Tiller", "Lamp",
               "Steerable", "Unrelated", "const Cart", "const Steerable", "Transform"});

  // Spot checks that the table above is not vacuous.
  std::vector<Cart*> carts;
  root->GetComponentsInChildren<Cart>(carts, true);
  EXPECT_EQ(carts.size(), 5u);  // RaceCart, PlainCart, Cart, RaceCart (inactive), Cart
  std::vector<Steerable*> steer;
  root->GetComponentsInChildren<Steerable>(steer);
  ASSERT_EQ(steer.size(), 5u);
  EXPECT_EQ(steer[2]->Steer(), 2);  // Mid's Tiller, after its PlainCart
  EXPECT_NE(dynamic_cast<PlainCart*>(mid->GetComponent<Cart>()), nullptr);
  EXPECT_EQ(leaf->GetComponentInParent<Tiller>(), mid->GetComponent<Tiller>());
  EXPECT_EQ(leaf->GetComponentInParent<RaceCart>(), root->GetComponent<RaceCart>());
}

// The chain is only as good as each class's declared base: every registered type of the engine
// and the game, made fresh, must be "a" registered type exactly when dynamic_cast says so.
TEST_F(ComponentLookupTest, EveryRegisteredTypeAgreesWithDynamicCast) {
  // Some of the game's components read their settings as they are made.
  Application::SetDataPath(QT_ASSETS_DIR);
  const std::vector<const ComponentType*> types = ComponentRegistry::All();
  ASSERT_GT(types.size(), 50u);
  size_t made = 0;
  for (const ComponentType* type : types) {
    if (!type->create) continue;
    std::unique_ptr<Component> c = type->create();
    ++made;
    EXPECT_EQ(&c->GetType(), type) << type->name << " reports another type";
    for (const ComponentType* asked : types)
      EXPECT_EQ(c->GetType().IsA(*asked), asked->cast(c.get()) != nullptr)
          << type->name << " as " << asked->name;
  }
  EXPECT_GT(made, 50u);
}

}  // namespace
