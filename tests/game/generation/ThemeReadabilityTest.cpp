// Every level's theme keeps the game readable: the dark walls against every sky colour and the
// chambers' inside, and every text and control of the game scene's screen against whatever is
// behind it, over the palest and the darkest of the 100 levels' skies.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "game/generation/LevelContext.h"
#include "game/generation/MyLevelManager.h"
#include "game/geometry/WallTrim.h"

using engine::Color;
using game::WallTrim;
using json = nlohmann::json;

namespace {

json ReadJson(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str());
}

Color Over(Color top, Color under) {
  float a = top.a;
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a),
          top.b * a + under.b * (1 - a), 1};
}

Color FromList(const json& j) {
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
          j.size() > 3 ? j[3].get<float>() : 1.0f};
}

/// The colours a theme puts behind things: the sky, its two layers, the chambers' inside.
std::vector<Color> Backgrounds(int level) {
  game::LevelContext::level_no = level;
  game::MyLevelManager m;
  m.initColors();
  return {m.color_camera, m.color_sky_front, m.color_sky_back,
          WallTrim::InteriorFor(m.color_camera)};
}

struct Seen {
  std::string path;
  Color color;
  std::vector<Color> backings;  ///< images under it, nearest first
  /// The contrast it needs: 4.5 : 1 for text, 3 : 1 for large text (24 px, or 19 px bold)
  /// and for a control's picture, as WCAG asks.
  double needs;
};

bool IsBacking(const std::string& sprite) {
  return sprite.empty() || sprite == "art/ui/panel.png" || sprite == "art/ui/button.png" ||
         sprite == "art/ui/button_round.png";
}

/// Every text and every control icon below `o`, with the images it is drawn on.
void Collect(const json& o, const std::string& parent, std::vector<Color> backings,
             std::vector<Seen>& out) {
  std::string path =
      parent.empty() ? o["name"].get<std::string>() : parent + "/" + o["name"].get<std::string>();
  const json* image = nullptr;
  const json components = o.value("components", json::array());
  for (const json& c : components) {
    std::string type = c.value("type", "");
    if (type == "Text") {
      int size = c.value("fontSize", 14);
      bool bold = c.value("font", "").find("Bold") != std::string::npos;
      bool large = size >= 24 || (bold && size >= 19);
      out.push_back(
          {path, FromList(c.value("color", json{1, 1, 1, 1})), backings, large ? 3.0 : 4.5});
    }
    if (type == "Image") image = &c;
  }
  if (image) {
    Color col = FromList(image->value("color", json{1, 1, 1, 1}));
    // A picture on a control's backing must read as well.
    if (!backings.empty() && !IsBacking(image->value("sprite", "")) &&
        path.find("OnScreenControls") == 0)
      out.push_back({path, col, backings, 3.0});
    backings.insert(backings.begin(), col);
  }
  const json children = o.value("children", json::array());
  for (const json& child : children) Collect(child, path, backings, out);
}

class ThemeReadabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Application::SetDataPath(QT_ASSETS_DIR); }
  void TearDown() override { game::LevelContext::level_no = 0; }
};

TEST_F(ThemeReadabilityTest, WallsStandOutFromEverySkyOfTheHundredLevels) {
  game::MyLevelManager m;
  // The wall colour the themes keep clear of is the one every chamber is built with.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(QT_ASSETS_DIR) + "/chambers")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (size_t at = text.find("\"_color\":\""); at != std::string::npos;
         at = text.find("\"_color\":\"", at + 1))
      ASSERT_EQ(text.substr(at + 10, 9), "#1B1E2BFF") << entry.path();
  }
  EXPECT_NEAR(m._wallColor.r, 0x1B / 255.0f, 2e-3f);
  EXPECT_NEAR(m._wallColor.b, 0x2B / 255.0f, 2e-3f);
  for (int level = 0; level <= 100; ++level)
    for (Color bg : Backgrounds(level))
      EXPECT_GE(WallTrim::Contrast(m._wallColor, bg), 3.0) << "level " << level;
}

TEST_F(ThemeReadabilityTest, EveryTextAndControlOfThePlayScreenReadsOverEveryTheme) {
  json scene = ReadJson(std::string(QT_ASSETS_DIR) + "/scenes/game_base.json");
  std::vector<Seen> seen;
  for (const json& root : scene["objects"]) {
    std::string name = root.value("name", "");
    if (name == "Canvas" || name == "MenuCanvas" || name == "OnScreenControls")
      Collect(root, "", {}, seen);
  }
  ASSERT_GT(seen.size(), 40u);
  game::MyLevelManager m;
  for (int level = 0; level <= 100; ++level) {
    std::vector<Color> behind = Backgrounds(level);
    behind.push_back(m._wallColor);  // the screen also lies over walls
    for (const Seen& s : seen)
      for (Color world : behind) {
        Color under = world;
        for (auto it = s.backings.rbegin(); it != s.backings.rend(); ++it) under = Over(*it, under);
        double ratio = WallTrim::Contrast(Over(s.color, under), under);
        EXPECT_GE(ratio, s.needs) << s.path << " at level " << level;
        if (ratio < s.needs) break;
      }
  }
}

}  // namespace
