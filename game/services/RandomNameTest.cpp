/*
 * Builds a user name by drawing one word from each of two lists and joining them. The constructor
 * fills both lists with defaults, and Reflect exposes them so that loaded data can take their
 * place. The finished name goes into the preferences, where other components read it, as well as
 * back to the caller.
 */
#include "game/services/RandomNameTest.h"

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"

namespace game {

QT_DEFINE_COMPONENT(RandomNameTest)

namespace {
// An empty list gives an empty string, so a name made with one empty list is just the other list's
// word. The index is used unchecked, so Range has to leave out its upper bound: three entries
// allow 0, 1 and 2.
std::string Pick(const std::vector<std::string>& list) {
  if (list.empty()) return "";
  int32_t i = engine::Random::Range(0, static_cast<int32_t>(list.size()));
  return list[static_cast<size_t>(i)];
}
}  // namespace

RandomNameTest::RandomNameTest() {
  names_1 = {
      "Silent",     "Swift",     "Hidden",  "Shadow",   "Crimson", "Azure",     "Jade",
      "Golden",     "Silver",    "Iron",    "Stormy",   "Thunder", "Misty",     "Frosty",
      "Sunny",      "Lucky",     "Clever",  "Brave",    "Quiet",   "Nimble",    "Dizzy",
      "Sleepy",     "Hasty",     "Mighty",  "Tiny",     "Giant",   "Wild",      "Calm",
      "Bold",       "Sly",       "Happy",   "Fuzzy",    "Spicy",   "Minty",     "Rusty",
      "Lunar",      "Solar",     "Cosmic",  "Velvet",   "Paper",   "Bamboo",    "Cherry",
      "Maple",      "Willow",    "Ember",   "Frozen",   "Hollow",  "Noble",     "Rapid",
      "Secret",     "Shiny",     "Sneaky",  "Spinning", "Twisted", "Wandering", "Whirling",
      "Windy",      "Woolly",    "Zesty",   "Arctic",   "Amber",   "Coral",     "Crystal",
      "Dusty",      "Electric",  "Gentle",  "Humble",   "Jolly",   "Keen",      "Lively",
      "Magic",      "Mellow",    "Neon",    "Olive",    "Plucky",  "Proud",     "Rocky",
      "Sandy",      "Scarlet",   "Steady",  "Sticky",   "Sugar",   "Tidy",      "Upside-Down",
      "Half-Awake", "Top-Notch", "Lucky 7", "Mid Air",  "Turbo",   "Gravity",   "Sideways",
      "Wobbly",     "Daring",
  };
  // Some words, such as "Bamboo" and "Maple", stand in both lists, so a name like "BambooBamboo"
  // can occur. Entries may hold spaces, hyphens or digits, and these go into the name unchanged:
  // "Lucky 7" and "Koi 88" give "Lucky 7Koi 88".
  names_2 = {
      "Ninja",    "Panda",       "Fox",     "Tiger",   "Crane",     "Dragon",  "Monkey",
      "Turtle",   "Koi",         "Owl",     "Raven",   "Badger",    "Otter",   "Lotus",
      "Blossom",  "Pebble",      "Boulder", "River",   "Comet",     "Star",    "Moon",
      "Cloud",    "Breeze",      "Storm",   "Falcon",  "Sparrow",   "Rabbit",  "Hedgehog",
      "Squirrel", "Beetle",      "Cricket", "Firefly", "Dumpling",  "Noodle",  "Mochi",
      "Sushi",    "Teapot",      "Lantern", "Kite",    "Drum",      "Flute",   "Scroll",
      "Shuriken", "Sandal",      "Pillow",  "Blanket", "Acorn",     "Pine",    "Cedar",
      "Bamboo",   "Maple",       "Tofu",    "Ginger",  "Pepper",    "Biscuit", "Muffin",
      "Pancake",  "Waffle",      "Pickle",  "Radish",  "Carrot",    "Turnip",  "Walrus",
      "Penguin",  "Seal",        "Shark",   "Whale",   "Squid",     "Crab",    "Lobster",
      "Gecko",    "Lizard",      "Cobra",   "Viper",   "Wolf",      "Bear",    "Moose",
      "Yak",      "Llama",       "Camel",   "Gazelle", "Lynx",      "Jaguar",  "Puma",
      "Heron",    "Swan",        "Goose",   "Duck",    "Pigeon",    "Magpie",  "Robin",
      "Wren",     "Paper Crane", "Tea-Cup", "Koi 88",  "Rice Ball", "Yo-Yo",   "Spinner",
      "Tumbler",  "Acrobat",
  };
}

void RandomNameTest::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(names_1);
  QT_FIELD(names_2);
}

std::string RandomNameTest::GetRandomName_1() {
  return Pick(names_1);
}

std::string RandomNameTest::GetRandomName_2() {
  return Pick(names_2);
}

std::string RandomNameTest::GetRandomUsername() {
  std::string name = GetRandomName_1();
  name += GetRandomName_2();
  // RandomNameList compares this preference with the name it last showed, so storing the name is
  // what makes the word lists refresh. It finds the words by joining list entries again; a change
  // to the order or an added separator here has to be made there too.
  engine::Prefs::SetString(PREF_NAME, name);
  engine::Log::Write("username " + name);
  return name;
}

}  // namespace game
