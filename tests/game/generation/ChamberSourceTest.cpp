// The hand-written chamber format: what it refuses, how it traces solid cells into outlines,
// the content checks, and the template it compiles into.

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "WorldTestSupport.h"
#include "engine/physics/PolygonCollider2D.h"
#include "game/bipeds/Surface.h"
#include "game/camera/CameraStartingPosition.h"
#include "game/generation/ChamberSource.h"
#include "game/geometry/Path.h"
#include "game/world/Beam.h"

namespace worldtest {
namespace {

using game::ChamberSource;

// Half the sum of the cross products of successive corners, the last one paired with the first.
// The sign gives the direction: the unit square taken counter-clockwise sums to 2 and yields 1,
// taken clockwise it yields -1.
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

// Fails the test when the text does not parse but still returns the source, because the fatal
// gtest checks cannot be used in a function that returns a value.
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
      {"water round an island",
       "kind: progressive\nmap:\n#######\nA~~~~.#\nA~#~~.#\nA~~~~.#\n#.....#\n#######\n",
       "cannot hold an island"},
      {"beam on one cell",
       "kind: progressive\nbeam: b Vertical\nmap:\n#####\nA.b.#\nA...#\nA...#\n#...#\n#####\n",
       "line 2: beam: anchor 'b' marks 1 cells; a beam needs exactly two"},
      {"beam without a direction",
       "kind: progressive\nbeam: b Up\nmap:\n#####\nA.b.#\nA...#\nA.b.#\n#...#\n#####\n",
       "line 2: beam: expected"},
      {"letter for a beam and a place",
       "kind: progressive\nplace: b x.json\nbeam: b Vertical\nmap:\n#####\nA.b.#\nA...#\nA.b.#\n"
       "#...#\n#####\n",
       "line 3: beam: anchor 'b' is a place: line's"},
      {"not UTF-8",
       "kind: progressive\nplace: m x.json Machine.name=\xfa\nmap:\n#####\nA.m.#\nA...#\n"
       "A...#\n#...#\n#####\n",
       "line 2: not UTF-8 text"},
      {"material not UTF-8", "material: \xff\xfe.json\nkind: progressive\nmap:\n",
       "line 1: not UTF-8"},
      {"override without a field",
       "kind: progressive\nplace: m x.json 90 Machine=3\nmap:\n#####\nA.m.#\nA...#\nA...#\n"
       "#...#\n#####\n",
       "line 2: place: \"Machine=3\" is not Component.field=value"},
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
    // Looks for a fragment, so the rest of the wording may change freely as long as the place and
    // the cause are still named.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// Cells are one unit wide and the grid is centred on the origin. In a 7 by 7 map the left edge
// lies at x = -3.5, and an opening over rows 2 to 4 has its middle at y = 0.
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
  // Six columns put the left edge at -3. The opening covers columns 1 to 3, so its middle is at -3
  // + 2.5 = -0.5, and the top edge of five rows is at 2.5.
  EXPECT_EQ(cap.openingA().point, Vector2(-0.5f, 2.5f));
  EXPECT_EQ(cap.openingB().point, cap.openingA().point);
}

TEST(ChamberSourceTest, SolidCellsBecomeSimpleOutlinesWithoutStraightCorners) {
  // The ring of walls is cut in two by the openings; each half has 8 corners and covers its
  // 9 cells exactly.
  ChamberSource room = Parsed(ROOM);
  // A 7 by 7 border has 24 cells. The two openings take 6 of them, and the 18 left fall into an
  // upper and a lower half of 9.
  ASSERT_EQ(room.outlines().size(), 2u);
  for (const auto& o : room.outlines()) {
    EXPECT_EQ(o.size(), 8u);
    EXPECT_DOUBLE_EQ(Area(o), 9.0);  // counter-clockwise
  }

  // The 21 in each area is the border of 24 cells less the 3 of opening A. What is added to it
  // lies inside: four half cells, a pillar of 2 by 2, or two single cells.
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
        // The corner with its two neighbours round the closed outline. Adding the size before
        // subtracting 1 keeps the unsigned index from going below zero at the first corner.
        Vector2 a = o[(i + o.size() - 1) % o.size()], b = o[i], d = o[(i + 1) % o.size()];
        // A cross product of zero means that both edges lie on one line, so the corner could be
        // dropped without changing the shape.
        EXPECT_NE(Vector2::Cross(b - a, d - b), 0.0f) << c.what << ": straight corner at " << i;
      }
      area += Area(o);
    }
    // The total has to match as well as the signs, since outlines that overlapped or missed a cell
    // could each still be counter-clockwise.
    EXPECT_DOUBLE_EQ(area, c.solidArea) << c.what;
  }
}

// Openings two and four cells wide are both refused, while the three-cell ones of ROOM pass. The
// remaining cases concern a border with a hole in it and cells that cannot be reached through free
// space.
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
    // A fault may be reported by Parse or by Check. The two are joined so that a case need not say
    // which stage finds it.
    std::string all = error;
    if (parsed)
      for (const std::string& p : s.Check()) all += p + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": " << all;
  }
}

TEST(ChamberSourceTest, WaterCellsBecomeBodiesThatWaveWhereTheyMeetTheAir) {
  // A basin 4 wide and 2 deep on the floor, against the left wall; open to the air above and
  // on the right.
  ChamberSource s = Parsed(
      "kind: continuous\nmap:\n"
      "#########\n#.......#\nA.......B\nA.......B\nA.......B\n#~~~~...#\n#~~~~...#\n#########\n");
  // The eight water cells share edges and must merge into a single body, not one for each row or
  // cell.
  ASSERT_EQ(s.waters().size(), 1u);
  const auto& nodes = s.waters()[0].nodes;
  // The map is 9 by 8, so the basin over columns 1 to 4 and rows 5 and 6 spans x from -3.5 to 0.5
  // and y from -3 to -1. The right side gets one extra node halfway, the surface two that cut its
  // width of 4 into thirds.
  struct Expect {
    Vector2 position;
    bool wave;
    Vector2 rim;
  };
  // How far the rim stands out. A node between an open and a closed edge moves along one axis
  // only, (r, 0) at the bottom right, while the top right corner between two open edges moves
  // along both.
  const float r = 0.12f;
  // Counter-clockwise from the bottom left: the floor and the wall stay straight, the open
  // right side and surface wave, and the rim stands out of the open edges only.
  const Expect expected[] = {
      {{-3.5f, -3}, false, {0, 0}},
      {{0.5f, -3}, false, {r, 0}},
      {{0.5f, -2}, true, {r, 0}},
      {{0.5f, -1}, false, {r, r}},
      {{0.5f - 4.0f / 3, -1}, true, {0, r}},
      {{0.5f - 8.0f / 3, -1}, true, {0, r}},
      {{-3.5f, -1}, false, {0, r}},
  };
  ASSERT_EQ(nodes.size(), std::size(expected));
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR((nodes[i].position - expected[i].position).Magnitude(), 0, 1e-5f);
    EXPECT_EQ(nodes[i].wave, expected[i].wave);
    EXPECT_NEAR((nodes[i].rim - expected[i].rim).Magnitude(), 0, 1e-6f);
  }
  // Water is free space for the flood fill: a pick-up under water can be reached, and it is
  // part of the body (no dry notch round it).
  ChamberSource sunk = Parsed(
      "kind: continuous\nmap:\n"
      "#########\n#.......#\nA.......B\nA.......B\nA.......B\n#~~~~...#\n#~*~~...#\n#########\n");
  EXPECT_TRUE(sunk.Check().empty());
  ASSERT_EQ(sunk.waters().size(), 1u);
  // The same number of nodes as the basin without the pick-up; a dry cell in the middle would have
  // added corners to the outline.
  EXPECT_EQ(sunk.waters()[0].nodes.size(), nodes.size());
  EXPECT_EQ(sunk.pickupPoints().size(), 1u);
}

// An anchor in line with its partner moves from its cell's centre to the solid behind it, if there
// is one. In the shaft, the left cell spans x from -2.5 to -1.5 and the anchor goes to -2.5. The
// lower anchor of the second case has a free cell beneath it and stays at the centre, y = -1.
TEST(ChamberSourceTest, BeamAnchorsSitOnTheWallBehindThem) {
  struct Case {
    const char* what;
    const char* rows;
    Vector2 a, b;
  };
  const Case cases[] = {
      {"across a shaft, wall to wall",
       "#######\n#b...b#\nA.....B\nA.....B\nA.....B\n#.....#\n#######\n",
       {-2.5f, 2},
       {2.5f, 2}},
      {"from the ceiling to a free cell",
       "#######\n#..b..#\nA.....B\nA.....B\nA..b..B\n#.....#\n#######\n",
       {0, 2.5f},
       {0, -1}},
      {"askew: both in their cells' centres",
       "#######\n#b....#\nA.....B\nA.....B\nA....bB\n#.....#\n#######\n",
       {-2, 2},
       {2, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChamberSource s = Parsed(std::string("kind: continuous\nbeam: b Horizontal\nmap:\n") + c.rows);
    ASSERT_EQ(s.beams().size(), 1u);
    EXPECT_EQ(s.beams()[0].a, c.a);
    EXPECT_EQ(s.beams()[0].b, c.b);
    // The direction comes from the beam's line in the source, not from the anchors: the second
    // case runs downwards and is Horizontal all the same.
    EXPECT_EQ(s.beams()[0].direction, game::AxisDirection::Horizontal);
    EXPECT_TRUE(s.Check().empty());
  }
}

TEST_F(WorldTest, CompiledHazardsLoadLaidOutAndTuned) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  fs::path dir = fs::temp_directory_path() / ("chamberhazards-" + std::to_string(::getpid()));
  fs::create_directories(dir / "templates" / "hazards");
  fs::create_directories(dir / "materials");
  // The test writes its own small templates, so the numbers checked below do not depend on the
  // game's real assets.
  std::ofstream(dir / "materials" / "geometry.json") << "{\"color\": [0, 0, 0, 1]}";
  std::ofstream(dir / "templates" / "hazards" / "beam.json")
      << "{\"name\": \"B\", \"children\": [{\"name\": \"AnchorA\"}, {\"name\": \"AnchorB\"},"
         "{\"name\": \"Ghost\", \"scale\": [0.1, 1, 1]}, {\"name\": \"Beam\", \"components\": ["
         "{\"type\": \"Beam\", \"_weight\": 0.4}]}]}";
  std::ofstream(dir / "templates" / "hazards" / "water.json")
      << "{\"name\": \"W\", \"components\": [{\"type\": \"Path\", \"Resolution\": 3}]}";
  std::ofstream(dir / "templates" / "hazards" / "water_rim.json")
      << "{\"name\": \"R\", \"components\": [{\"type\": \"Path\", \"Resolution\": 3}]}";
  std::ofstream(dir / "templates" / "hazards" / "press.json")
      << "{\"name\": \"P\", \"children\": [{\"name\": \"Rails\", \"scale\": [0.5, 1, 1]},"
         "{\"name\": \"Mark\"}, {\"name\": \"Head\", \"position\": [0, -0.5, 0], "
         "\"components\": [{\"type\": \"Surface\", \"_killImpactor\": false, "
         "\"_bounciness\": 3}, {\"type\": \"Machine\", \"_pushDistance\": 1}]}]}";
  // Every override differs from the value in the template, 7.5 against 3 and true against false,
  // so a field that was not applied cannot pass by chance.
  const std::string source =
      "kind: continuous\nbeam: b Vertical\n"
      "place: p templates/hazards/press.json 90 Surface._bounciness=7.5 Surface._killImpactor=true "
      "Machine._pushDistance=3 Mark.scale=2,3\n"
      "map:\n"
      "#########\n#...b...#\nA.......B\nA.p.....B\nA.......B\n#~~~~...#\n#~~~~.b.#\n#########\n";
  ChamberSource s = Parsed(source);
  std::string json, error;
  // Converting reads the templates named by the source from the given folder, so the files above
  // have to be written first.
  ASSERT_TRUE(s.ToTemplateJson(dir.string(), json, error)) << error;

  // An override must name a field its template sets.
  ChamberSource typo = Parsed(
      "kind: continuous\nplace: p templates/hazards/press.json Surface._bouncines=1\nmap:\n"
      "#######\n#.....#\nA.p...B\nA.....B\nA.....B\n#.....#\n#######\n");
  std::string ignored;
  // The misspelt field is refused while converting, not while parsing, because only then is the
  // template at hand to compare with.
  EXPECT_FALSE(typo.ToTemplateJson(dir.string(), ignored, error));
  EXPECT_NE(error.find("line 2: place: Surface in templates/hazards/press.json does not set "
                       "\"_bouncines\""),
            std::string::npos)
      << error;

  fs::create_directories(dir / "chambers");
  std::ofstream(dir / "chambers" / "hazards.json") << json;
  // The data path has to point at the temporary folder before the load, since the template is
  // named relative to it.
  engine::Application::SetDataPath(dir.string());
  engine::GameObject* root = engine::AssetDatabase::LoadTemplate("chambers/hazards.json");
  auto* chamber = root->GetComponent<game::Chamber>();
  ASSERT_NE(chamber, nullptr);
  EXPECT_TRUE(chamber->ContainsWater());

  // The press: turned a quarter, tuned by its line.
  engine::Transform* press = root->transform()->Find("P p1");
  ASSERT_NE(press, nullptr);
  EXPECT_NEAR(press->localEulerAngles().z, 90, 1e-3f);
  auto* surface = press->Find("Head")->gameObject()->GetComponent<game::Surface>();
  EXPECT_EQ(surface->Bounciness(), 7.5f);
  EXPECT_TRUE(surface->KillImpactor());
  // The override gives two numbers, so x and y change while z stays 1.
  EXPECT_EQ(press->Find("Mark")->localScale(), Vector3(2, 3, 1));
  // The rails run from the head's home down its travel of 3, half a unit past both ends.
  engine::Transform* rails = press->Find("Rails");
  // The head starts at y = -0.5 and travels 3 down to -3.5. Half a unit more at both ends makes
  // the rails run from 0 to -4, which is a length of 4 about a centre of -2. Their width of 0.5
  // comes from the template.
  EXPECT_EQ(rails->localPosition(), Vector3(0, -2, 0));
  EXPECT_EQ(rails->localScale(), Vector3(0.5f, 4, 1));

  // The beam: askew from (0, 2.5) to (2, -2.5), both in their cells' centres, laid out
  // as Orient lays it out; the ghost spans it with its own thickness.
  engine::Transform* gate = root->transform()->Find("Beam b");
  ASSERT_NE(gate, nullptr);
  auto* beam = gate->Find("Beam")->gameObject()->GetComponent<game::Beam>();
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->ActiveDirection(), game::AxisDirection::Vertical);
  ASSERT_NE(beam->AnchorA(), nullptr);
  // The map is 9 by 8: row 1, column 4 has its centre at (0, 2.5) and row 6, column 6 at (2,
  // -2.5). The anchors are not in line, so neither is moved to a wall.
  EXPECT_NEAR((beam->AnchorA()->position().xy() - Vector2(0, 2.5f)).Magnitude(), 0, 1e-4f);
  EXPECT_NEAR((beam->AnchorB()->position().xy() - Vector2(2, -2.5f)).Magnitude(), 0, 1e-4f);
  // The layout as loaded is recorded before Orient overwrites it. If the two agree, the compiled
  // beam does not jump when the game lays it out again.
  const engine::Vector3 stored = beam->transform()->localScale();
  const engine::Quaternion storedRotation = beam->transform()->rotation();
  const engine::Quaternion storedA = beam->AnchorA()->rotation();
  beam->Orient();
  EXPECT_NEAR((beam->transform()->localScale() - stored).Magnitude(), 0, 1e-3f);
  // The absolute value is needed because a quaternion and its negative stand for the same
  // rotation; a result near 1 means equal either way.
  EXPECT_GT(std::fabs(engine::Quaternion::Dot(beam->transform()->rotation(), storedRotation)),
            0.99999f);
  EXPECT_GT(std::fabs(engine::Quaternion::Dot(beam->AnchorA()->rotation(), storedA)), 0.99999f);
  EXPECT_NEAR(gate->Find("Ghost")->localScale().x, 0.1f, 1e-6f);
  // The ghost takes the beam's length in y and keeps its own 0.1 in x, so only its span follows
  // the anchors.
  EXPECT_NEAR(gate->Find("Ghost")->localScale().y, stored.y, 1e-4f);

  // The water and its rim: the same nodes, the rim's standing out of the open edges.
  engine::Transform* water = root->transform()->Find("Water 0");
  engine::Transform* rim = root->transform()->Find("Water 0 Rim");
  ASSERT_NE(water, nullptr);
  ASSERT_NE(rim, nullptr);
  auto* path = water->gameObject()->GetComponent<game::Path>();
  auto* rimPath = rim->gameObject()->GetComponent<game::Path>();
  // Both counts are settled before the loop, which uses one index for the source's nodes, the
  // water's and the rim's.
  ASSERT_EQ(path->Nodes.size(), s.waters()[0].nodes.size());
  ASSERT_EQ(rimPath->Nodes.size(), path->Nodes.size());
  EXPECT_EQ(path->Resolution, 3);
  for (size_t i = 0; i < path->Nodes.size(); ++i) {
    const auto& node = s.waters()[0].nodes[i];
    // Path nodes are stored relative to their object, so they are brought into world space before
    // they are compared with the source's chamber coordinates.
    Vector3 world = water->TransformPoint(path->Nodes[i].Position);
    EXPECT_NEAR((world.xy() - node.position).Magnitude(), 0, 1e-4f) << i;
    Vector3 rimWorld = rim->TransformPoint(rimPath->Nodes[i].Position);
    EXPECT_NEAR((rimWorld.xy() - node.position - node.rim).Magnitude(), 0, 1e-4f) << i;
    EXPECT_EQ(path->Nodes[i].TangentType,
              node.wave ? game::Path::Node::Type::Auto : game::Path::Node::Type::Vector);
    // Calm: a waving node's handles lie along the outline, a straight node has none.
    if (!node.wave) {
      EXPECT_EQ(path->Nodes[i].TangentA, Vector3(0, 0, 0)) << i;
    }
  }
  fs::remove_all(dir);
}

// Follows one starting chamber from text through JSON to loaded components, so a value lost at any
// stage shows up here.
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
  // The map is 8 by 7, so its right edge is at x = 4 and the middle of rows 2 to 4 at y = 0. The
  // pick-up in row 3, column 4 is at -4 + 4.5 = 0.5, and the camera start in row 2, column 3 at
  // (-0.5, 1).
  EXPECT_EQ(chamber->EntryPointA(), Vector2(4, 0));
  EXPECT_EQ(chamber->EntryDirectionA(), game::Direction::Right);
  // A starting chamber has a single opening, which serves as both ends.
  EXPECT_EQ(chamber->EntryPointB(), chamber->EntryPointA());
  ASSERT_EQ(chamber->PickupPoints().size(), 1u);
  EXPECT_EQ(chamber->PickupPoints()[0], Vector2(0.5f, 0));
  EXPECT_TRUE(chamber->IsStartingChamber());
  EXPECT_EQ(root->GetComponent<game::CameraStartingPosition>()->WorldStartingPosition(),
            Vector3(-0.5f, 1, 0));
  std::vector<engine::PolygonCollider2D*> solids;
  root->GetComponentsInChildren<engine::PolygonCollider2D>(solids, true);
  ASSERT_EQ(solids.size(), s.outlines().size());
  // Exact equality: the corners must survive being written as JSON text and read back without any
  // rounding.
  EXPECT_EQ(solids[0]->GetPath(0), s.outlines()[0]);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace worldtest
