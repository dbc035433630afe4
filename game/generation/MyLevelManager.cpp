/*
 * Loads and checks the level catalogue, then uses it to start levels and to build the colour
 * theme. The parsed file is kept in one shared object that Get fills on first use, and each
 * MyLevelManager copies the state and colour tables from it when constructed. Awake turns the
 * colour texts of the current level into colours, and Start fills in the menu and level labels.
 * The click handlers set level_level from the shared table and then go through startLevel, which
 * sets level_no and raises OnStartGame.
 */
#include "game/generation/MyLevelManager.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/FileService.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/geometry/WallTrim.h"
#include "game/sandbox/GameSettings.h"

namespace game {

QT_DEFINE_COMPONENT(MyLevelManager)

namespace {

// One entry more than there are levels: slot 0 belongs to free mode, so a level number indexes the
// tables directly.
constexpr int ENTRIES = MyLevelManager::LEVEL_COUNT + 1;

// Parallel tables indexed by level number. Load gives them all the same length, so one range check
// on the number covers each of them.
struct Catalogue {
  std::string loadedFrom;  // full path; empty until loaded
  std::vector<std::string> states;
  std::vector<int> levelLevels;
  std::vector<std::string> splash, bubbles, water, camera, skyFront, skyBack;
};

Catalogue& TheCatalogue() {
  static Catalogue c;
  return c;
}

/// "rgb(" D.DD "," D.DD "," D.DD ")" with every component at most 1.
bool IsColorText(const std::string& s) {
  // The fixed layout puts the components at offsets 4, 9 and 14, four characters each, as in
  // "rgb(0.72,0.63,0.03)".
  if (s.size() != 19 || s.compare(0, 4, "rgb(") != 0 || s[8] != ',' || s[13] != ',' || s[18] != ')')
    return false;
  for (int start : {4, 9, 14}) {
    const char* p = s.data() + start;
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (!digit(p[0]) || p[1] != '.' || !digit(p[2]) || !digit(p[3])) return false;
    // With a leading 1 just "1.00" passes; "1.01" is refused.
    if (p[0] > '1' || (p[0] == '1' && (p[2] != '0' || p[3] != '0'))) return false;
  }
  return true;
}

// Reads and checks the whole file into a local catalogue and replaces the shared one at the very
// end. Whatever is wrong with the content is thrown as an AssetError naming the field, and the
// previous catalogue then stays as it was.
void Load(Catalogue& c, const std::string& full) {
  const std::string file = MyLevelManager::LEVELS_FILE;
  std::string text = engine::AssetDatabase::ReadFile(file, engine::FileService::MAX_DOCUMENT_BYTES);
  nlohmann::json doc;
  try {
    // Parser errors are rethrown as AssetError, the one type LookupLevel catches.
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // also a number too large for any type
    throw engine::AssetError(file, "", "", std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) throw engine::AssetError(file, "", "", "expected a JSON object");
  auto table = [&](const char* name) -> const nlohmann::json& {
    // The contains test must come first, because operator[] on a non-const JSON object would
    // insert a null for a missing name.
    if (!doc.contains(name) || !doc[name].is_array() || doc[name].size() != ENTRIES)
      throw engine::AssetError(file, "", name,
                               "expected an array of " + std::to_string(ENTRIES) + " entries");
    return doc[name];
  };
  auto fail = [&](const char* name, size_t i, const std::string& what) {
    throw engine::AssetError(file, "", std::string(name) + "[" + std::to_string(i) + "]", what);
  };

  Catalogue out;
  const nlohmann::json& states = table("levels_RNG");
  // Slot 0 is an empty string, which keeps the level numbers aligned with the indices.
  out.states.push_back("");
  if (!states[0].is_null()) fail("levels_RNG", 0, "free mode has no stored state: expected null");
  for (size_t i = 1; i < states.size(); ++i) {
    const nlohmann::json& s = states[i];
    // Exactly four members, so that a surplus one cannot slip into the text that dump writes
    // below. The JSON library keeps object keys sorted, which gives s0 to s3 in that order however
    // the file lists them.
    bool ok = s.is_object() && s.size() == 4;
    bool anyNonZero = false;
    for (const char* k : {"s0", "s1", "s2", "s3"}) {
      if (!ok) break;
      auto it = s.find(k);
      ok = it != s.end() && it->is_number_integer() &&
           it->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           it->get<int64_t>() <= std::numeric_limits<int32_t>::max();
      if (ok && it->get<int64_t>() != 0) anyNonZero = true;
    }
    if (!ok) fail("levels_RNG", i, "expected {\"s0\": int, \"s1\": int, \"s2\": int, \"s3\": int}");
    if (!anyNonZero) fail("levels_RNG", i, "a generator state of four zeros never changes");
    // Written back in the generator's own compact form, words in order.
    out.states.push_back(s.dump());
  }

  const nlohmann::json& levels = table("level_level_table");
  for (size_t i = 0; i < levels.size(); ++i) {
    if (!levels[i].is_number_integer() || levels[i].get<int64_t>() < 0 ||
        levels[i].get<int64_t>() > 1000)
      fail("level_level_table", i, "expected a chamber index from 0 to 1000");
    out.levelLevels.push_back(levels[i].get<int>());
  }

  // Slot 0 is checked like the others here, since it holds the free-mode theme.
  auto colors = [&](const char* name, std::vector<std::string>& into) {
    const nlohmann::json& t = table(name);
    for (size_t i = 0; i < t.size(); ++i) {
      if (!t[i].is_string() || !IsColorText(t[i].get<std::string>()))
        fail(name, i, "expected a colour text such as \"rgb(0.72,0.63,0.03)\"");
      into.push_back(t[i].get<std::string>());
    }
  };
  colors("water_splash_colors", out.splash);
  colors("water_bubbles_colors", out.bubbles);
  colors("water_colors", out.water);
  colors("camera_colors", out.camera);
  colors("sky_front_colors", out.skyFront);
  colors("sky_back_colors", out.skyBack);
  // A surplus or misspelt field is an error instead of being ignored; "comment" is the one extra
  // name allowed.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    static const char* const known[] = {"comment",
                                        "levels_RNG",
                                        "level_level_table",
                                        "water_splash_colors",
                                        "water_bubbles_colors",
                                        "water_colors",
                                        "camera_colors",
                                        "sky_front_colors",
                                        "sky_back_colors"};
    if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
      throw engine::AssetError(file, "", it.key(), "unknown field");
  }
  out.loadedFrom = full;
  c = std::move(out);
}

/// The catalogue of the current assets folder (read again when tests point elsewhere).
const Catalogue& Get() {
  Catalogue& c = TheCatalogue();
  std::string full = engine::AssetDatabase::FullPath(MyLevelManager::LEVELS_FILE);
  // Only the path is compared, so a file changed on disk under the same path is not read again.
  // After a failed load the path still differs, and the next call tries once more.
  if (c.loadedFrom != full) Load(c, full);
  return c;
}

bool InRange(int levelNumber) {
  return levelNumber >= 1 && levelNumber <= MyLevelManager::LEVEL_COUNT;
}

/// A number written as digits with at most one point, read the same in every locale.
bool ParseDecimal(const std::string& s, float& out) {
  if (s.empty()) return false;
  double whole = 0, frac = 0, scale = 1;
  bool point = false, digits = false;
  for (char ch : s) {
    // A second point matches neither branch and ends the parse as a failure.
    if (ch == '.' && !point) {
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      digits = true;
      if (point) {
        scale /= 10;
        frac += (ch - '0') * scale;
      } else {
        whole = whole * 10 + (ch - '0');
      }
    } else {
      return false;
    }
  }
  // Catches a lone ".", while "5." and ".5" both pass.
  if (!digits) return false;
  out = static_cast<float>(whole + frac);
  return true;
}

}  // namespace

// Has the shape of LevelContext::Lookup and reports a bad catalogue by logging it and returning
// false, with the outputs untouched. The other functions that call Get let the AssetError through.
bool MyLevelManager::LookupLevel(int levelNo, std::string& state, int& levelLevel) {
  if (!InRange(levelNo)) return false;
  try {
    const Catalogue& c = Get();
    state = c.states[static_cast<size_t>(levelNo)];
    levelLevel = c.levelLevels[static_cast<size_t>(levelNo)];
    return true;
  } catch (const engine::AssetError& e) {
    engine::Log::Error("levels", e.what());
    return false;
  }
}

// The reference points into the shared catalogue, so a reload for another assets folder changes
// what it shows.
const std::vector<int>& MyLevelManager::level_level_table() {
  return Get().levelLevels;
}

// Empty for free mode and for numbers out of range.
std::string MyLevelManager::StoredState(int levelNumber) {
  if (!InRange(levelNumber)) return {};
  return Get().states[static_cast<size_t>(levelNumber)];
}

// Brings a catalogue error out at this call instead of at the first use of a level.
void MyLevelManager::LoadCatalogue() {
  Get();
}

// Throws AssetError when the catalogue cannot be loaded. The copies belong to this object, so a
// later reload of the shared catalogue does not reach them.
MyLevelManager::MyLevelManager() {
  const Catalogue& c = Get();
  levels_RNG = c.states;
  water_splash_colors = c.splash;
  water_bubbles_colors = c.bubbles;
  water_colors = c.water;
  camera_colors = c.camera;
  sky_front_colors = c.skyFront;
  sky_back_colors = c.skyBack;
}

void MyLevelManager::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(text_level_reached);
  QT_FIELD(text_level_no);
  QT_FIELD(scrollbar);
  QT_FIELD(levelsGo);
  QT_FIELD(flagEndGo);
  QT_FIELD(_wallColor);
  QT_FIELD(_minWallContrast);
}

// ChooseMyColor::Start reads these colours, so they have to be ready before it runs.
void MyLevelManager::Awake() {
  initColors();
}

void MyLevelManager::Start() {
  int reached = LevelContext::LevelReached();
  // This text decides whether the level list is set up at all: without it the scrollbar and the
  // panel are left alone.
  if (engine::Text* reachedText = text_level_reached.Get()) {
    // Once all levels are done the stored value is one past the last level, so the display stops
    // at LEVEL_COUNT.
    reachedText->SetText(reached > LEVEL_COUNT ? std::to_string(LEVEL_COUNT)
                                               : std::to_string(reached));
    // Computed in 64 bits: a damaged preference near the integer limits must not overflow.
    if (engine::Scrollbar* bar = scrollbar.Get())
      bar->SetValue(static_cast<float>((int64_t{LEVEL_COUNT} - reached) * 0.01));
    if (engine::GameObject* panel = levelsGo.Get()) panel->SetActive(false);
  }
  if (level_no != 0) {
    if (engine::Text* label = text_level_no.Get())
      label->SetText("Level " + std::to_string(level_no));
  } else if (engine::GameObject* flag = flagEndGo.Get()) {
    flag->SetActive(false);
    if (engine::Text* label = text_level_no.Get()) label->SetText("");
  }
}

// Sets the number alone. Callers set level_level first, so that both are in place when OnStartGame
// is raised.
void MyLevelManager::startLevel(int levelNumber) {
  level_no = levelNumber;
  OnStartGame.Invoke();
}

std::string MyLevelManager::getCurrentLevelRNG() const {
  if (level_no < 1 || static_cast<size_t>(level_no) >= levels_RNG.size()) return {};
  return levels_RNG[static_cast<size_t>(level_no)];
}

// Takes the level to start, not the one just played. Numbers beyond LEVEL_COUNT + 1 or below 1 are
// ignored.
void MyLevelManager::levelNextClicked(int level_next) {
  if (InRange(level_next)) {
    level_level = level_level_table()[static_cast<size_t>(level_next)];
    startLevel(level_next);
  } else if (level_next == LEVEL_COUNT + 1) {
    // Every level is done: the last one stays the one to replay.
    level_level = level_level_table()[LEVEL_COUNT];
    startLevel(LEVEL_COUNT);
  }
}

void MyLevelManager::nextClicked() {
  // The last level wraps round to level 1. It needs its own branch because levelNextClicked would
  // take LEVEL_COUNT + 1 as a replay of the last level. From free mode, number 0, the other branch
  // starts level 1.
  if (level_no == LEVEL_COUNT) {
    level_level = level_level_table()[1];
    startLevel(1);
  } else {
    levelNextClicked(level_no + 1);
  }
}

void MyLevelManager::levelClaimClicked() {
  // LevelReached can return one past the last level, which levelNextClicked turns into a replay of
  // the last.
  levelNextClicked(LevelContext::LevelReached());
}

void MyLevelManager::initColors() {
  // A level number outside the tables (set by hand) falls back to the free-mode theme.
  size_t i = level_no >= 0 && level_no <= LEVEL_COUNT ? static_cast<size_t>(level_no) : 0;
  // The texts carry no alpha, so each colour gets a fixed one here. A table too short for the
  // level yields black through the empty text.
  auto pick = [&](const std::vector<std::string>& table, float alpha) {
    static const std::string none;
    return ParseColor(i < table.size() ? table[i] : none, rgb_red_start, rgb_green_start,
                      rgb_blue_start, rgb_length, alpha);
  };
  color_water_splash = pick(water_splash_colors, 0.6f);
  color_water_bubbles = pick(water_bubbles_colors, 0.9f);
  color_water_color = pick(water_colors, 0.7f);
  color_camera = pick(camera_colors, 1.0f);
  color_sky_front = pick(sky_front_colors, 1.0f);
  color_sky_back = pick(sky_back_colors, 1.0f);
  if (GameSettings::HighContrast()) {
    // The walls are near-black silhouettes: behind them goes a pale wash of the theme, and the
    // sky layers fade almost into it, so nothing but the walls, the ninja and the pick-ups
    // stands out.
    auto pale = [](engine::Color c, float towardWhite) {
      return engine::Color{c.r + (1 - c.r) * towardWhite, c.g + (1 - c.g) * towardWhite,
                           c.b + (1 - c.b) * towardWhite, c.a};
    };
    // A camera red of 0.5 becomes 0.5 + 0.5 * 0.72 = 0.86. The sky layers are derived from the
    // result, so the camera has to be lightened first.
    color_camera = pale(color_camera, 0.72f);
    color_sky_back = color_camera * engine::Color{0.95f, 0.95f, 0.95f, 1};
    color_sky_front = color_camera * engine::Color{0.91f, 0.91f, 0.91f, 1};
  }
  // Comes last because it measures the final colours, including the high-contrast ones.
  KeepWallsInSight();
}

void MyLevelManager::KeepWallsInSight() {
  // Walls are seen against the sky behind the chain, its two layers and the chambers' inside.
  // The three sky colours move toward white together, so their layers stay apart.
  auto towardWhite = [](engine::Color c, float t) {
    return engine::Color{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
  };
  // True when the walls reach the minimum contrast against all four backgrounds. The interior is
  // worked out from the lightened camera colour, as it follows that colour.
  auto readable = [&](float t) {
    for (engine::Color c :
         {towardWhite(color_camera, t), towardWhite(color_sky_front, t),
          towardWhite(color_sky_back, t), WallTrim::InteriorFor(towardWhite(color_camera, t))})
      if (WallTrim::Contrast(c, _wallColor) < _minWallContrast) return false;
    return true;
  };
  // Looks for the smallest lightening that passes, in steps of 0.02. Each try starts from the
  // unchanged colours, so the steps do not compound. The search gives up at about 1, practically
  // white, even if the contrast is still too low.
  float t = 0.0f;
  while (t < 1.0f && !readable(t)) t += 0.02f;
  // Colours that pass as they are stay untouched.
  if (t <= 0.0f) return;
  color_camera = towardWhite(color_camera, t);
  color_sky_front = towardWhite(color_sky_front, t);
  color_sky_back = towardWhite(color_sky_back, t);
}

// Cuts each component out by position: start 4 and length 4 take "0.72" from
// "rgb(0.72,0.63,0.03)". A component that cannot be read counts as 0, and alpha is passed through.
engine::Color MyLevelManager::ParseColor(const std::string& text, int redStart, int greenStart,
                                         int blueStart, int length, float alpha) {
  auto component = [&](int start) {
    float value = 0.0f;
    // Without the size test, substr would throw for a start beyond the end of a short or empty
    // text.
    if (start < 0 || length <= 0 || static_cast<size_t>(start) >= text.size()) return value;
    if (!ParseDecimal(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)), value))
      value = 0.0f;
    return value;
  };
  return {component(redStart), component(greenStart), component(blueStart), alpha};
}

}  // namespace game
