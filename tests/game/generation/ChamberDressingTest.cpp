/*
 * Checks how a chamber is dressed with a backdrop behind it and a trim mesh over its walls, and
 * whether the theme colours stay legible. A small hand-made chamber with a single solid is passed
 * to ChamberDressing::Dress, and the resulting child objects are found by name and measured. The
 * colour test skips the scene and goes through the levels' camera colours using WallTrim's own
 * functions. The copy test dresses instances of one template and compares each trim with a mesh
 * built afresh, so dressing kept from an earlier copy shows up when shape, position, box or theme
 * has changed. Dressing needs a level manager in the scene, so the order in which a test creates
 * objects matters.
 */
#include "game/generation/ChamberDressing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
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
  // The assets path is set after the world is dropped and before the scene exists, so whatever a
  // test creates already finds the game's assets.
  void SetUp() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath(QT_ASSETS_DIR);
    scene = engine::SceneManager::CreateEmptyScene("dressing");
  }
  // The data path and the level number are static and outlast the scene, so they are put back by
  // hand for the tests that follow.
  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
    game::LevelContext::level_no = 0;
  }

  // Builds the least a chamber needs for dressing: a box 10 by 8 centred on the origin, so x runs
  // from -5 to 5 and y from -4 to 4, and one solid with collider, mesh and colour. The solid's
  // outline is an L with an inward corner at (1, -2), so the trim is built for more than a plain
  // rectangle.
  game::Chamber* MakeChamber() {
    engine::GameObject* root = scene->CreateGameObject("Chamber");
    auto* chamber = root->AddComponent<game::Chamber>();
    chamber->SetBounds(engine::Bounds({0, 0, 0}, {10, 8, 0}));
    // The solid must stay the chamber's first child, because the tests fetch it with GetChild(0),
    // even after Dress has added children.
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
  // This chamber is dressed before a level manager exists. Its child count of 1 is the solid
  // alone, so neither backdrop nor anything else was added.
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
  // The backdrop reaches past the box by the overlap on both sides, hence the box's width of 10
  // plus twice the constant.
  EXPECT_NEAR(backdrop->GetComponent<engine::MeshFilter>()->sharedMesh()->bounds().size().x,
              10.0f + 2 * game::ChamberDressing::BACKDROP_OVERLAP, 1e-5f);
  engine::Transform* solid = chamber->transform()->GetChild(0);
  // Exactly one child on the solid: one trim object for the wall, whatever number of edges its
  // outline has.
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
  // Levels 0 to 100 inclusive, so camera_colors must hold at least 101 entries.
  for (int level = 0; level <= 100; ++level) {
    Color bg = game::MyLevelManager::ParseColor(levels.camera_colors[level], 4, 9, 14, 4, 1);
    WallTrim::Style s = WallTrim::ForTheme(bg, fill);
    Color inside = WallTrim::InteriorFor(bg);
    // The face between open space and a wall must read: the rim against the room, or the
    // wall itself against it, whichever stands out more.
    double edge = std::max(Contrast(s.rim, inside), Contrast(fill, inside));
    EXPECT_GE(edge, 3.0) << "level " << level;
    EXPECT_GE(Contrast(s.rim, s.shade), 3.0) << "the bevel reads, level " << level;
    // The three channel differences are added up, so a small shift in each is enough: 0.03 in red,
    // green and blue makes 0.09 and passes, while 0.08 in a single channel does not.
    EXPECT_GT(std::fabs(inside.r - bg.r) + std::fabs(inside.g - bg.g) + std::fabs(inside.b - bg.b),
              0.08f)
        << "the chain's inside differs from the sky, level " << level;
  }
}

// Copies of one template share its dressing; every copy must still get the trim of its own
// walls, box and theme, not the one kept from an earlier copy.
TEST_F(ChamberDressingTest, EveryCopyIsTrimmedAsItsOwnWallsAndThemeAsk) {
  auto* levels = scene->CreateGameObject("LevelManager")->AddComponent<game::MyLevelManager>();
  game::Chamber* original = MakeChamber();
  // The original serves as the template and is itself never dressed. It therefore keeps the bare
  // solid, and its copies start without a trim.
  original->gameObject()->SetActive(false);
  // Returns a reference to the mesh in place. The static empty mesh gives that reference something
  // lasting to point at when no trim is found, so the comparison then fails normally instead of
  // reading a dead object.
  auto trimOf = [](game::Chamber* chamber) -> const engine::Mesh& {
    engine::Transform* solid = chamber->transform()->GetChild(0);
    for (engine::Transform* t : solid->children())
      if (t->gameObject()->name() == game::ChamberDressing::TRIM_NAME)
        return *t->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh();
    ADD_FAILURE() << "no trim";
    static engine::Mesh none;
    return none;
  };
  // Builds the expected trim directly with WallTrim::Build and compares vertices, colours and
  // triangles exactly. Because this path does not go through Dress, it cannot pick up a mesh that
  // Dress kept from an earlier copy.
  auto expectTrim = [&](game::Chamber* chamber, engine::Color fill) {
    engine::Transform* solid = chamber->transform()->GetChild(0);
    auto* collider = solid->gameObject()->GetComponent<engine::PolygonCollider2D>();
    const engine::Vector3 at = solid->localPosition();
    const engine::Bounds& b = chamber->Bounds();
    WallTrim::MeshData fresh;
    // Build works in the solid's own space, where the collider's paths live, so the chamber's box
    // is shifted by the solid's position. With the solid moved to x = 0.25, the box's left edge at
    // -5 becomes -5.25.
    WallTrim::Build(collider->paths(), collider->offset(),
                    engine::Rect(b.min().x - at.x, b.min().y - at.y, b.size().x, b.size().y),
                    {b.min().x - at.x, b.min().y - at.y},
                    WallTrim::ForTheme(levels->color_camera, fill), fresh);
    const engine::Mesh& trim = trimOf(chamber);
    EXPECT_EQ(trim.vertices(), fresh.vertices);
    EXPECT_EQ(trim.colors(), fresh.colors);
    EXPECT_EQ(trim.triangles(), fresh.triangles);
  };
  // Dress runs on the instance, not on the template, and the copy is placed away from the origin
  // at x = 20. The comparison still uses local coordinates, so the trim must not depend on where
  // the copy stands.
  auto copy = [&](const game::Chamber* from) {
    engine::GameObject* go = engine::Instantiate(from->gameObject(), {20, 0, 0}, {});
    auto* chamber = go->GetComponent<game::Chamber>();
    game::ChamberDressing::Dress(*chamber);
    return chamber;
  };
  auto fillOf = [](const game::Chamber* chamber) {
    return chamber->transform()->GetChild(0)->gameObject()->GetComponent<game::Geometry>()->color();
  };

  game::Chamber* first = copy(original);
  expectTrim(first, fillOf(original));
  // The second copy of an unchanged template: if the first one's trim is reused, it has to be
  // identical to a newly built one.
  expectTrim(copy(original), fillOf(original));

  // The template's wall reshaped, moved and its box grown: later copies follow each change.
  engine::Transform* solid = original->transform()->GetChild(0);
  solid->gameObject()->GetComponent<engine::PolygonCollider2D>()->SetPaths(
      {{{-5, -4}, {5, -4}, {5, -1}, {-5, -3}}});
  expectTrim(copy(original), fillOf(original));
  solid->SetLocalPosition({0.25f, 0, 0});
  expectTrim(copy(original), fillOf(original));
  // The solid is still shifted by 0.25 here, so the wider box begins at -6 - 0.25 = -6.25 in its
  // space. The changes pile up rather than being undone between the checks.
  original->SetBounds(engine::Bounds({0, 0, 0}, {12, 8, 0}));
  expectTrim(copy(original), fillOf(original));
  // Another theme.
  levels->color_camera = engine::Color(0.9f, 0.85f, 0.6f, 1);
  // Only the theme differs from the previous copy, so a trim looked up by shape and box alone
  // would come back with the old colours.
  expectTrim(copy(original), fillOf(original));
}
