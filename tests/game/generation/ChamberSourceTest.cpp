// The hand-written chamber format: what it refuses, how it traces solid cells into outlines,
// the content checks, and the template it compiles into.

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "WorldTestSupport.h"
#include "engine/physics/PolygonCollider2D.h"
#include "game/camera/CameraStartingPosition.h"
#include "game/generation/ChamberSource.h"

namespace worldtest {
namespace {

using game::ChamberSource;

double Area(const std::vector<Vector2>& poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i)
    a += Vector2::Cross(poly[i], poly[(i + 1) % poly.size()]);
  return a / 2;
}

/// A continuous chamber: a 7 by 7 box with openings on the left and the right.
const char* const ROOM =
    "kind: continuous\n"
    "map:\n"
    "#######\n"
    "#.....#\n"
    "A.....B\n"
    "A..*..B\n"
    "A.....B\n"
    "#.....#\n"
    "#######\n";

ChamberSource Parsed(const std::string& text) {
  ChamberSource s;
  std::string error;
  EXPECT_TRUE(s.Parse(text, "test", error)) << error;
  return s;
}

TEST(ChamberSourceTest, RefusesMalformedSourcesNamingTheLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"no kind", "map:\n#####\n", "kind: missing"},
      {"bad kind", "kind: tunnel\nmap:\n", "line 1: kind: expected"},
      {"unknown key", "kind: continuous\nshape: round\nmap:\n", "line 2: unknown key \"shape\""},
      {"no map", "kind: continuous\n", "no \"map:\" line"},
      {"ragged rows", "kind: progressive\nmap:\n#####\n#...#\nA...#\nA..#\nA...#\n#...#\n#####\n",
       "line 6: every map row must be 5 cells long"},
      {"unknown cell", "kind: progressive\nmap:\n#####\n#.?.#\nA...#\nA...#\nA...#\n#####\n",
       "unknown cell '?'"},
      {"water", "kind: progressive\nmap:\n#####\n#.~.#\nA...#\nA...#\nA...#\n#####\n",
       "reserved for water bodies"},
      {"corner opening", "kind: progressive\nmap:\nA####\nA...#\nA...#\n#...#\n#...#\n#####\n",
       "opening A: cell at row 0 col 0 is a corner"},
      {"opening inside", "kind: progressive\nmap:\n#####\n#A..#\n#A..#\n#A..#\n#...#\n#####\n",
       "is not on the border"},
      {"split opening", "kind: progressive\nmap:\n#####\nA...#\n#...#\nA...#\nA...#\n#####\n",
       "not in one run"},
      {"cap with B", "kind: progressive\nmap:\n#####\nA...B\nA...B\nA...B\n#...#\n#####\n",
       "a cap has one opening"},
      {"no B", "kind: continuous\nmap:\n#####\nA...#\nA...#\nA...#\n#...#\n#####\n",
       "needs opening B"},
      {"start without camera", "kind: starting\nmap:\n#####\nA...#\nA...#\nA...#\n#...#\n#####\n",
       "needs a camera start 'C'"},
      {"camera elsewhere", "kind: progressive\nmap:\n#####\nA.C.#\nA...#\nA...#\n#...#\n#####\n",
       "only starting chambers"},
      {"undecidable slope",
       "kind: progressive\nmap:\n#######\nA.....#\nA../..#\nA.....#\n#.....#\n#######\n",
       "slope '/' at row 2 col 3: cannot tell which side is solid"},
      {"sealed pocket",
       "kind: progressive\nmap:\n#######\nA.....#\nA.###.#\nA.#.#.#\n#.###.#\n#######\n",
       "closed in by solid cells"},
      {"unused anchor", "kind: progressive\nmap:\n#####\nA.m.#\nA...#\nA...#\n#...#\n#####\n",
       "anchor 'm' is marked but no place: line uses it"},
      {"place without anchor",
       "kind: progressive\nplace: m "
       "templates/x.json\nmap:\n#####\nA...#\nA...#\nA...#\n#...#\n#####\n",
       "line 2: place: no cell is marked 'm'"},
  };
  for (const Case& c : cases) {
    ChamberSource s;
    std::string error;
    EXPECT_FALSE(s.Parse(c.text, "test", error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ChamberSourceTest, OpeningsPickUpsAndTheBoxComeFromTheGrid) {
  ChamberSource s = Parsed(ROOM);
  EXPECT_EQ(s.width(), 7);
  EXPECT_EQ(s.height(), 7);
  EXPECT_EQ(s.openingA().direction, game::Direction::Left);
  EXPECT_EQ(s.openingA().point, Vector2(-3.5f, 0));
  EXPECT_EQ(s.openingB().direction, game::Direction::Right);
  EXPECT_EQ(s.openingB().point, Vector2(3.5f, 0));
  ASSERT_EQ(s.pickupPoints().size(), 1u);
  EXPECT_EQ(s.pickupPoints()[0], Vector2(0, 0));
  EXPECT_TRUE(s.Check().empty());

  // A cap's one opening is both A and B; openings in the floor and the ceiling.
  ChamberSource cap = Parsed("kind: progressive\nmap:\n#AAA##\n#....#\n#....#\n#....#\n######\n");
  EXPECT_EQ(cap.openingA().direction, game::Direction::Up);
  EXPECT_EQ(cap.openingA().point, Vector2(-0.5f, 2.5f));
  EXPECT_EQ(cap.openingB().point, cap.openingA().point);
}

TEST(ChamberSourceTest, SolidCellsBecomeSimpleOutlinesWithoutStraightCorners) {
  // The ring of walls is cut in two by the openings; each half has 8 corners and covers its
  // 9 cells exactly.
  ChamberSource room = Parsed(ROOM);
  ASSERT_EQ(room.outlines().size(), 2u);
  for (const auto& o : room.outlines()) {
    EXPECT_EQ(o.size(), 8u);
    EXPECT_DOUBLE_EQ(Area(o), 9.0);  // counter-clockwise
  }

  struct Case {
    const char* what;
    const char* map;
    size_t outlines;
    double solidArea;
  } cases[] = {
      {"slopes fill half cells",
       "#######\n#/...\\#\nA.....#\nA.....#\nA.....#\n#\\.../#\n#######\n", 1, 21 + 4 * 0.5},
      {"a pillar is an outline of its own",
       "#######\n#.....#\nA.##..#\nA.##..#\nA.....#\n#.....#\n#######\n", 2, 21 + 4},
      {"solids touching at a corner stay apart",
       "#######\n#.....#\nA.#...#\nA..#..#\nA.....#\n#.....#\n#######\n", 3, 21 + 2},
  };
  for (const Case& c : cases) {
    ChamberSource s = Parsed(std::string("kind: progressive\nmap:\n") + c.map);
    EXPECT_EQ(s.outlines().size(), c.outlines) << c.what;
    double area = 0;
    for (const auto& o : s.outlines()) {
      EXPECT_GT(Area(o), 0) << c.what;
      for (size_t i = 0; i < o.size(); ++i) {
        Vector2 a = o[(i + o.size() - 1) % o.size()], b = o[i], d = o[(i + 1) % o.size()];
        EXPECT_NE(Vector2::Cross(b - a, d - b), 0.0f) << c.what << ": straight corner at " << i;
      }
      area += Area(o);
    }
    EXPECT_DOUBLE_EQ(area, c.solidArea) << c.what;
  }
}

TEST(ChamberSourceTest, ContentChecksNameTheFieldOrCell) {
  struct Case {
    const char* what;
    const char* map;
    const char* message;
  } cases[] = {
      {"unsealed border", "#######\n#.....#\nA.....B\nA.....B\nA.....B\n#......\n#######\n",
       "map row 5 col 6: the border must be solid"},
      {"narrow opening", "#######\n#.....#\n#.....B\nA.....B\nA.....B\n#.....#\n#######\n",
       "_entryPointA: opening A is 2 cells wide"},
      {"wide opening", "########\n#......#\nA......B\nA......B\nA......B\nA......#\n########\n",
       "_entryPointA: opening A is 4 cells wide"},
      {"blocked opening", "#######\n#.....#\nA#....B\nA.....B\nA.....B\n#.....#\n#######\n",
       "_entryPointA: opening A is blocked at map row 2 col 1"},
      {"unreachable exit", "#######\n#...#.#\nA...#.B\nA...#.B\nA...#.B\n#...#.#\n#######\n",
       "_entryPointB: opening B at map row 2 col 6 cannot be reached"},
      {"pick-up out of reach", "#######\n#...#*#\nA...#.B\nA...#.B\nA...#.B\n#...#.#\n#######\n",
       "_powerupPoints: the pick-up point at map row 1 col 5 cannot be reached"},
  };
  for (const Case& c : cases) {
    ChamberSource s;
    std::string error;
    bool parsed = s.Parse(std::string("kind: continuous\nmap:\n") + c.map, "test", error);
    std::string all = error;
    if (parsed)
      for (const std::string& p : s.Check()) all += p + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": " << all;
  }
}

TEST_F(WorldTest, ACompiledChamberLoadsWithItsOpeningsShapesAndCameraStart) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("chambersource-" + std::to_string(::getpid()));
  fs::create_directories(dir / "chambers");
  fs::create_directories(dir / "materials");
  std::ofstream(dir / "materials" / "geometry.json") << "{\"color\": [0, 0, 0, 1]}";
  ChamberSource s = Parsed(
      "kind: starting\ndifficulty: Hard\ncolor: #102030\norder: 3\nmap:\n"
      "########\n#......#\n#..C...A\n#...*..A\n#......A\n#......#\n########\n");
  std::string json, error;
  ASSERT_TRUE(s.ToTemplateJson(dir.string(), json, error)) << error;
  std::ofstream(dir / "chambers" / "test.json") << json;

  engine::Application::SetDataPath(dir.string());
  engine::GameObject* root = engine::AssetDatabase::LoadTemplate("chambers/test.json");
  auto* chamber = root->GetComponent<game::Chamber>();
  ASSERT_NE(chamber, nullptr);
  EXPECT_EQ(chamber->Difficulty(), game::Difficulty::Hard);
  EXPECT_EQ(chamber->Bounds().size().xy(), Vector2(8, 7));
  EXPECT_EQ(chamber->Bounds().center.xy(), Vector2(0, 0));
  EXPECT_EQ(chamber->EntryPointA(), Vector2(4, 0));
  EXPECT_EQ(chamber->EntryDirectionA(), game::Direction::Right);
  EXPECT_EQ(chamber->EntryPointB(), chamber->EntryPointA());
  ASSERT_EQ(chamber->PickupPoints().size(), 1u);
  EXPECT_EQ(chamber->PickupPoints()[0], Vector2(0.5f, 0));
  EXPECT_TRUE(chamber->IsStartingChamber());
  EXPECT_EQ(root->GetComponent<game::CameraStartingPosition>()->WorldStartingPosition(),
            Vector3(-0.5f, 1, 0));
  std::vector<engine::PolygonCollider2D*> solids;
  root->GetComponentsInChildren<engine::PolygonCollider2D>(solids, true);
  ASSERT_EQ(solids.size(), s.outlines().size());
  EXPECT_EQ(solids[0]->GetPath(0), s.outlines()[0]);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace worldtest
