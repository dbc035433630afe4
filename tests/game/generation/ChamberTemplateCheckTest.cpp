// The template checker: each fault it must catch in a compiled template, by template and field.

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "WorldTestSupport.h"
#include "game/generation/ChamberSource.h"
#include "game/generation/ChamberTemplateCheck.h"

namespace worldtest {
namespace {

using game::ChamberTemplateCheck;
using Role = ChamberTemplateCheck::Role;
using json = nlohmann::json;
namespace fs = std::filesystem;

const char* const ROOM =
    "kind: continuous\nmap:\n"
    "#########\n"
    "#.......#\n"
    "A...*...B\n"
    "A.......B\n"
    "A.......B\n"
    "#.......#\n"
    "#########\n";

class ChamberTemplateCheckTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    _dir = fs::temp_directory_path() / ("templatecheck-" + std::to_string(::getpid()));
    fs::create_directories(_dir / "chambers");
    fs::create_directories(_dir / "materials");
    std::ofstream(_dir / "materials" / "geometry.json") << "{\"color\": [0, 0, 0, 1]}";
    engine::Application::SetDataPath(_dir.string());
  }
  void TearDown() override {
    WorldTest::TearDown();
    fs::remove_all(_dir);
  }
  /// Compiles a source, lets `edit` spoil the template JSON, loads it and checks it.
  std::vector<std::string> Check(const std::string& source, Role role,
                                 const std::function<void(json&)>& edit = {}) {
    // These are EXPECTs because ASSERT cannot be used in a function that returns a value. If
    // compiling fails and leaves no text, json::parse throws, which GoogleTest also reports as a
    // failure.
    game::ChamberSource s;
    std::string text, error;
    EXPECT_TRUE(s.Parse(source, "room", error)) << error;
    EXPECT_TRUE(s.ToTemplateJson(_dir.string(), text, error)) << error;
    json j = json::parse(text);
    if (edit) edit(j);
    // Within a test each call gets a new file, room0.json, room1.json and so on, so no case is
    // answered with an earlier one's template. The checker is told "room.json" instead, which
    // keeps the counter out of the messages.
    std::string file = "chambers/room" + std::to_string(_count++) + ".json";
    std::ofstream(_dir / file) << j.dump();
    auto* chamber = engine::AssetDatabase::LoadTemplate(file)->GetComponent<game::Chamber>();
    return ChamberTemplateCheck::CheckTemplate(*chamber, role, "room.json");
  }
  static std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
  }

 private:
  fs::path _dir;
  int _count = 0;
};

// Returns a reference, so an edit through it changes the JSON that Check writes out. The Chamber
// must be the root's first component.
json& ChamberOf(json& j) {
  return j["components"][0];
}

TEST_F(ChamberTemplateCheckTest, ASoundChamberPasses) {
  EXPECT_EQ(Joined(Check(ROOM, Role::Continuous)), "");
}

// A case passes when its message turns up somewhere in the joined output, so an edit may set off
// other complaints too. An empty edit means the source itself carries the mistake.
TEST_F(ChamberTemplateCheckTest, EachFaultIsNamedByTemplateAndField) {
  struct Case {
    const char* what;
    std::string source;
    Role role;
    std::function<void(json&)> edit;
    const char* message;
  } cases[] = {
      {"direction of the wrong side", ROOM, Role::Continuous,
       [](json& j) { ChamberOf(j)["_entryDirectionA"] = "Up"; },
       "room.json: Chamber._entryDirectionA: Up does not match the side the point (-4.5, 0)"},
      {"point inside the box", ROOM, Role::Continuous,
       [](json& j) {
         ChamberOf(j)["_entryPointA"] = {-2, 0};
       },
       "room.json: Chamber._entryPointA: (-2, 0) is not on the border"},
      {"opening too wide",
       "kind: "
       "continuous\nmap:\n#########\n#.......#\nA.......B\nA.......B\nA.......B\nA.......#\n#######"
       "##\n",
       Role::Continuous,
       {},
       "Chamber._entryPointA: the opening at (-4.5, -0.5) is wider than 3"},
      {"point beside its opening", ROOM, Role::Continuous,
       [](json& j) {
         // Still on the right border, but one above the middle of B. Three wide around y = 1 would
         // be -0.5 to 2.5, and the opening ends at 1.5.
         ChamberOf(j)["_entryPointB"] = {4.5, 1};
       },
       "Chamber._entryPointB: the opening at (4.5, 1) is not 3 wide"},
      {"pick-up in a wall", ROOM, Role::Continuous,
       [](json& j) {
         ChamberOf(j)["_powerupPoints"] = {{0, 0}, {-4, 3}};
       },
       "Chamber._powerupPoints[1]: (-4, 3) is not in free space"},
      {"pick-up too close to a wall", ROOM, Role::Continuous,
       [](json& j) {
         // The ceiling's underside is at y = 2.5. The point is in an open cell but only 0.2 from
         // the wall, so free space has to include some clearance.
         ChamberOf(j)["_powerupPoints"] = {{0, 2.3}};
       },
       "Chamber._powerupPoints[0]: (0, 2.3) is not in free space"},
      {"cap with two openings",
       ROOM,
       Role::Progressive,
       {},
       "Chamber._entryPointB: a cap has one opening"},
      {"continuous with one", ROOM, Role::Continuous,
       [](json& j) {
         ChamberOf(j)["_entryPointB"] = ChamberOf(j)["_entryPointA"];
         ChamberOf(j)["_entryDirectionB"] = "Left";
       },
       "Chamber._entryPointB: openings A and B are the same"},
      {"level end off centre",
       "kind: "
       "continuous\nmap:\n#########\n#.......#\nA.......#\nA.......B\nA.......B\n#.......B\n#######"
       "##\n",
       Role::LevelEnd,
       {},
       "Chamber._entryPointB: a level's last chamber needs its openings in the middle"},
      {"starting chamber without the camera", ROOM, Role::Starting,
       [](json& j) {
         ChamberOf(j)["_entryPointB"] = ChamberOf(j)["_entryPointA"];
         ChamberOf(j)["_entryDirectionB"] = "Left";
       },
       "CameraStartingPosition: a starting chamber needs the camera's starting marker"},
      {"outline crossing itself", ROOM, Role::Continuous,
       [](json& j) {
         // The first edge falls from (-4.5, 3.5) to (4.5, 2.5) and the third runs from (4.5, 3.5)
         // back to (-4.5, 3), so they cross at x = -1.5.
         j["children"][0]["components"][0]["paths"] = {
             {{-4.5, 3.5}, {4.5, 2.5}, {4.5, 3.5}, {-4.5, 3}}};
       },
       "room.json: solid outline 0: crosses itself"},
  };
  for (const Case& c : cases) {
    std::string all = Joined(Check(c.source, c.role, c.edit));
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ":\n" << all;
  }
}

/// A hall with one of each hazard: a press on the ceiling that comes down 2, a beam across the
/// hall from wall to wall, a gun on the left wall, and a pool on the floor.
const char* const HAZARD_ROOM =
    "kind: continuous\n"
    "beam: b Vertical\n"
    "place: m templates/hazards/press.json\n"
    "place: g templates/hazards/gun.json\n"
    "map:\n"
    "###########\n"
    "#....m....#\n"
    "#.........#\n"
    "#b.......b#\n"
    "A.........B\n"
    "A.........B\n"
    "A.........B\n"
    "#g.......~#\n"
    "#.......~~#\n"
    "###########\n";

class ChamberHazardCheckTest : public ChamberTemplateCheckTest {
 protected:
  void SetUp() override {
    ChamberTemplateCheckTest::SetUp();
    const fs::path t = fs::path(engine::Application::dataPath()) / "templates" / "hazards";
    fs::create_directories(t);
    // The edits find AnchorA, AnchorB and Beam by these names. The placed beam is looked up as
    // "Beam b", which does not come from the root's name, Gate.
    std::ofstream(t / "beam.json")
        << R"({"name": "Gate", "children": [{"name": "AnchorA"}, {"name": "AnchorB"},
              {"name": "Beam", "components": [{"type": "Beam", "_weight": 0.3}]}]})";
    // Machine has to stay second, since the cases reach _pushDistance through components[1].
    std::ofstream(t / "press.json")
        << R"({"name": "Press", "components": [{"type": "BoxCollider2D", "size": [1, 1]},
              {"type": "Machine", "_pushDistance": 2}]})";
    // Has no _ejection: the last case expects the complaint about it, and the sound room at the
    // end fills it in.
    std::ofstream(t / "gun.json") << R"({"name": "Gun", "components": [{"type": "Weapon"}]})";
    std::ofstream(t / "water.json")
        << R"({"name": "W", "components": [{"type": "Path"}, {"type": "Water"}]})";
    std::ofstream(t / "water_rim.json")
        << R"({"name": "R", "components": [{"type": "Path"}, {"type": "WaterWhite"}]})";
  }
  // Finds a direct child by name; calls are nested to go deeper. For an unknown name it records a
  // failure and returns j itself, so the caller still has a valid reference to write to.
  static json& Child(json& j, const std::string& name) {
    for (json& c : j["children"])
      if (c["name"] == name) return c;
    ADD_FAILURE() << "no child " << name;
    return j;
  }
};

// The map is 11 by 10 cells, so the box spans x -5.5 to 5.5 and y 5 to -5, with the side walls'
// faces at x = -4.5 and 4.5. Every table case also draws the complaint about the gun, which is why
// one message is searched for instead of comparing the whole text.
TEST_F(ChamberHazardCheckTest, HazardsMustStayInsideTheChamberAndItsFreeSpace) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;
  } cases[] = {
      {"a press that comes down through the floor",
       [](json& j) { Child(j, "Press m1")["components"][1]["_pushDistance"] = 8; },
       "room.json: Press m1.Machine._pushDistance: the travel from (0, 3.5) to (0, -4.5) runs "
       "into solid at"},
      {"a press turned to push out of the opening",
       [](json& j) {
         // Turned by -90, the press pushes left. From x = -3 a travel of 4 ends at -7, past the
         // border at -5.5, and it passes through opening A (y 1 to -2) without meeting a wall.
         json& press = Child(j, "Press m1");
         press["position"] = {-3, 0, 0};
         press["rotation"] = -90;
         press["components"][1]["_pushDistance"] = 4;
       },
       "Press m1.Machine._pushDistance: the travel from (-3, 0) to (-7, 0) leaves "
       "Chamber._bounds"},
      {"a beam anchor moved out of the box",
       [](json& j) {
         Child(Child(j, "Beam b"), "AnchorA")["position"] = {-9, 0, 0};
       },
       "room.json: Beam b/Beam.Beam._anchorA: (-9, 1.5) lies outside Chamber._bounds"},
      {"a beam anchor inside a wall",
       [](json& j) {
         // x = 5.5 is the outer edge of the right wall: still within the box, but a full cell
         // behind the wall's face at 4.5.
         Child(Child(j, "Beam b"), "AnchorB")["position"] = {5.5, 0, 0};
       },
       "Beam b/Beam.Beam._anchorB: (5.5, 1.5) is not in free space or on a wall's face"},
      {"a beam left where it was",
       [](json& j) {
         Child(Child(j, "Beam b"), "Beam")["scale"] = {0.3, 2, 1};
       },
       "room.json: Beam b/Beam.Beam: not laid out between its anchors (-4.5, 1.5) and (4.5, 1.5); "
       "run chamberc"},
      {"an open water outline",
       [](json& j) { Child(j, "Water 0")["components"][0]["Closed"] = false; },
       "room.json: Water 0.Path.Closed: a water outline must be closed"},
      {"water reaching out of the box",
       [](json& j) {
         Child(j, "Water 0")["components"][0]["Nodes"][0]["Position"] = {1, -5, 0};
       },
       "Water 0.Path.Nodes: the outline point"},
      {"water running into the wall",
       [](json& j) {
         // The outline has a corner at (1, -1) from the pool's position. This puts it at (5.3,
         // -4), inside the right wall, which fills x 4.5 to 5.5.
         Child(j, "Water 0")["position"] = {4.3, -3, 0};
       },
       "Water 0.Path.Nodes: the outline point (5.3, -4) lies inside solid"},
      {"a gun with nothing to fire",
       {},
       "room.json: Gun g1.Weapon._ejection: not set; the weapon has nothing to fire"},
  };
  for (const Case& c : cases) {
    std::string all = Joined(Check(HAZARD_ROOM, Role::Continuous, c.edit));
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ":\n" << all;
  }
  // The same room, its gun given a shot, has nothing wrong.
  std::string sound = Joined(Check(HAZARD_ROOM, Role::Continuous, [](json& j) {
    // The press template serves as the shot, since the gun just needs _ejection set. The empty
    // result then shows that the unedited press, beam and water pass too.
    Child(j, "Gun g1")["components"][0]["_ejection"] = "@templates/hazards/press.json";
  }));
  EXPECT_EQ(sound, "");
}

// In the first crossing case the edge (0, 0) to (2, 2) meets the edge (2, 0) to (0, 1) at x = 2/3.
// In the last one the corner (2, 0) lies on the edge (0, 0) to (4, 0), and touching counts as
// crossing.
TEST(ChamberTemplateCheckOutlineTest, OutlinesMustBeClosedAndSimple) {
  struct Case {
    std::vector<Vector2> outline;
    const char* problem;  // empty: fine
  } cases[] = {
      {{{0, 0}, {1, 0}, {0, 1}}, ""},
      {{{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}, ""},  // concave is fine
      {{{0, 0}, {1, 0}}, "needs at least 3"},
      {{{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, "repeats the point (1, 1)"},
      {{{0, 0}, {1, 1}, {2, 2}}, "encloses no area"},
      {{{0, 0}, {2, 2}, {2, 0}, {0, 1}}, "crosses itself"},
      {{{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}}, "crosses itself"},  // touches its own edge
  };
  for (const Case& c : cases) {
    std::string why = ChamberTemplateCheck::OutlineProblem(c.outline);
    // An empty expectation needs its own branch: find("") succeeds on every string, so a complaint
    // about a sound outline would go unnoticed.
    if (*c.problem == 0)
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.problem), std::string::npos) << why;
  }
}

TEST_F(WorldTest, TheSetupNeedsLongEnoughLists) {
  scene = engine::SceneManager::CreateEmptyScene("setup");
  engine::SceneLoader::LoadInto(*scene, "bad_setup.json");
  auto* m = scene->FindObjectOfType<game::ChamberManager>(true);
  std::string all;
  for (const std::string& p : ChamberTemplateCheck::CheckSetup(*m, "bad_setup.json"))
    all += p + "\n";
  EXPECT_NE(all.find("bad_setup.json: ChamberManager._startingChambers: 0 templates; at least 1"),
            std::string::npos)
      << all;
  // The other half of the check: a list that is long enough must draw no complaint.
  EXPECT_EQ(all.find("(straight)"), std::string::npos) << "four straight templates are enough";
}

}  // namespace
}  // namespace worldtest
