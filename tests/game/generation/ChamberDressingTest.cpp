#include "game/generation/ChamberDressing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/generation/Chamber.h"
#include "game/generation/LevelContext.h"
#include "game/generation/MyLevelManager.h"
#include "game/geometry/Geometry.h"
#include "game/geometry/WallTrim.h"
#include "tests/support/WorldReset.h"

using engine::Color;
using game::WallTrim;

namespace {

double Contrast(Color a, Color b) {
  return WallTrim::Contrast(a, b);
}

class ChamberDressingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath(QT_ASSETS_DIR);
    scene = engine::SceneManager::CreateEmptyScene("dressing");
  }
  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
    game::LevelContext::level_no = 0;
  }

  game::Chamber* MakeChamber() {
    engine::GameObject* root = scene->CreateGameObject("Chamber");
    auto* chamber = root->AddComponent<game::Chamber>();
    chamber->SetBounds(engine::Bounds({0, 0, 0}, {10, 8, 0}));
    engine::GameObject* solid = scene->CreateGameObject("Solid 0", root->transform());
    solid->AddComponent<engine::PolygonCollider2D>()->SetPaths(
        {{{-5, -4}, {5, -4}, {5, -2}, {1, -2}, {1, 0}, {-5, 0}}});
    solid->AddComponent<engine::MeshFilter>();
    solid->AddComponent<engine::MeshRenderer>();
    solid->AddComponent<game::Geometry>();
    return chamber;
  }

  engine::Scene* scene = nullptr;
};

}  // namespace

TEST_F(ChamberDressingTest, ThemedChambersGetABackdropAndTrimmedWalls) {
  game::Chamber* bare = MakeChamber();
  game::ChamberDressing::Dress(*bare);
  EXPECT_EQ(bare->transform()->childCount(), 1u) << "no level manager, no theme, no dressing";

  scene->CreateGameObject("LevelManager")->AddComponent<game::MyLevelManager>();
  game::Chamber* chamber = MakeChamber();
  game::ChamberDressing::Dress(*chamber);
  engine::GameObject* backdrop = nullptr;
  for (engine::Transform* t : chamber->transform()->children())
    if (t->gameObject()->name() == game::ChamberDressing::BACKDROP_NAME) backdrop = t->gameObject();
  ASSERT_TRUE(backdrop);
  auto* back = backdrop->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(back->sortingLayerName(), "Background");
  EXPECT_NEAR(backdrop->GetComponent<engine::MeshFilter>()->sharedMesh()->bounds().size().x,
              10.0f + 2 * game::ChamberDressing::BACKDROP_OVERLAP, 1e-5f);
  engine::Transform* solid = chamber->transform()->GetChild(0);
  ASSERT_EQ(solid->childCount(), 1u);
  engine::GameObject* trim = solid->GetChild(0)->gameObject();
  EXPECT_EQ(trim->name(), game::ChamberDressing::TRIM_NAME);
  EXPECT_GT(trim->GetComponent<engine::MeshRenderer>()->sortingOrder(),
            solid->gameObject()->GetComponent<engine::MeshRenderer>()->sortingOrder())
      << "the trim lies over the wall's fill";
}

TEST_F(ChamberDressingTest, EveryThemeTellsWallFromOpenSpace) {
  game::MyLevelManager levels;
  const Color fill(0.106f, 0.118f, 0.169f, 1);  // the chambers' authored wall colour
  for (int level = 0; level <= 100; ++level) {
    Color bg = game::MyLevelManager::ParseColor(levels.camera_colors[level], 4, 9, 14, 4, 1);
    WallTrim::Style s = WallTrim::ForTheme(bg, fill);
    Color inside = WallTrim::InteriorFor(bg);
    // The face between open space and a wall must read: the rim against the room, or the
    // wall itself against it, whichever stands out more.
    double edge = std::max(Contrast(s.rim, inside), Contrast(fill, inside));
    EXPECT_GE(edge, 3.0) << "level " << level;
    EXPECT_GE(Contrast(s.rim, s.shade), 3.0) << "the bevel reads, level " << level;
    EXPECT_GT(std::fabs(inside.r - bg.r) + std::fabs(inside.g - bg.g) + std::fabs(inside.b - bg.b),
              0.08f)
        << "the chain's inside differs from the sky, level " << level;
  }
}
