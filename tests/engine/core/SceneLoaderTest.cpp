/*
 * Feeds the scene loader small JSON texts and checks that bad values are refused with a message
 * that helps to find them, while values at the very edge of a field load. Load writes a text into
 * the test's own folder, loads it at once and turns a thrown AssetError into a string. A case is
 * therefore just a text and the words its message must contain. WithLinker builds the scene around
 * a few fields of the Linker component. The data path has to point at the folder before Load is
 * called, which SetUp does.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "engine/core/SceneLoader.h"

using namespace engine;
using coretest::Linker;

namespace {

/// Scenes written into a folder of their own, one small file per case.
class SceneLoaderTest : public coretest::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The process id and the test name keep tests that run side by side out of each other's files.
    _dir = std::filesystem::temp_directory_path() /
           ("sceneloader-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(_dir / "scenes");
    Application::SetDataPath(_dir.string());
  }
  void TearDown() override {
    CoreTest::TearDown();
    Application::SetDataPath("");
    std::filesystem::remove_all(_dir);
  }
  /// Loads `text` as scene `name`; returns the loader's message, or "" when it loaded.
  std::string Load(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the loader opens the file.
    std::ofstream(_dir / "scenes" / (name + ".json")) << text;
    try {
      SceneManager::LoadSceneNow(name);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
  /// One object with one Linker holding `fields`.
  static std::string WithLinker(const std::string& fields) {
    // `fields` lands right after a comma, so it must hold at least one member and no trailing
    // comma, as in "count": 1.5.
    return R"({"objects": [{"name": "A", "components": [{"type": "Linker", )" + fields + "}]}]}";
  }

  // Root of this test's data, with the scene files in its "scenes" folder. TearDown deletes it
  // with all it holds.
  std::filesystem::path _dir;
};

// Every value of the wrong JSON type or beyond what its field holds is one message naming the
// file, the object and the field; none aborts the program or wraps into another value.
TEST_F(SceneLoaderTest, WrongTypesAndOutOfRangeValuesAreRefusedWithFileObjectAndField) {
  // Many of the numbers would pass unnoticed if they were simply cast. Layer 4294967296 is 2^32
  // and would become 0, a valid layer; count 4294967297 would become 1, and 256 in a uint8_t
  // becomes 0. 1e39 and 1e300 fit a double but not a float, so the field check has to catch them,
  // while 6e77777777 is too large even for a double and fails as JSON.
  struct Case {
    const char* name;
    std::string text;
    // Pieces that must all occur in the message. The file name is not listed, as the loop checks
    // it for every case.
    std::vector<std::string> parts;
  } cases[] = {
      {"name_number", R"({"objects": [{"name": 5}]})", {"name", "string"}},
      {"number_too_large_for_any_type",
       R"({"objects": [{"name": "A", "layer": 6e77777777}]})",
       {"not valid JSON", "number overflow"}},
      {"name_null",
       R"({"objects": [{"name": "A", "children": [{"name": null}]}]})",
       {"A", "name", "string"}},
      {"layer_wraps",
       R"({"objects": [{"name": "A", "layer": 4294967296}]})",
       {"A", "layer", "0 to 31"}},
      {"int_wraps", WithLinker(R"("count": 4294967297)"), {"A (Linker)", "count", "integer"}},
      {"int_unsigned", WithLinker(R"("count": 18446744073709551615)"), {"count", "integer"}},
      {"int_fraction", WithLinker(R"("count": 1.5)"), {"count", "integer"}},
      {"narrow_int", WithLinker(R"("small": 256)"), {"small", "0 to 255"}},
      {"float_infinite", WithLinker(R"("speed": 1e39)"), {"speed", "out of range"}},
      {"float_text", WithLinker(R"("speed": "fast")"), {"speed", "number"}},
      {"float_range", WithLinker(R"("share": 1.5)"), {"share", "0 to 1"}},
      {"vector_infinite", WithLinker(R"("offset": [1, 1e300])"), {"offset", "out of range"}},
      {"enum_past_names", WithLinker(R"("side": 2)"), {"side", "0 to 1"}},
      {"enum_negative", WithLinker(R"("side": -1)"), {"side", "0 to 1"}},
      {"enum_bool", WithLinker(R"("side": true)"), {"side", "enumeration"}},
      {"colour_signs", WithLinker(R"("tint": "#-1-1-1")"), {"tint", "colour"}},
      {"colour_bad_digit", WithLinker(R"("tint": "#12345g")"), {"A (Linker)", "tint", "colour"}},
      {"colour_empty", WithLinker(R"("tint": "")"), {"tint", "colour"}},
      {"string_number", WithLinker(R"("label": 7)"), {"label", "string"}},
      {"record_array", WithLinker(R"("inner": [1])"), {"inner", "object"}},
      {"nested_type", WithLinker(R"("inner": {"value": "x"})"), {"inner.value", "number"}},
      {"list_object", WithLinker(R"("list": {"a": 1})"), {"list", "array"}},
      // Counts and sizes the engine's and the game's components only take within reason.
      {"particles_beyond_reason",
       R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem",)"
       R"( "maxParticles": 2000000000}]}]})",
       {"A (ParticleSystem)", "maxParticles", "0 to 100000"}},
      {"burst_beyond_reason",
       R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem",)"
       R"( "bursts": [{"time": 0, "count": 1e6}]}]}]})",
       {"bursts", "integer"}},
      {"path_resolution_beyond_reason",
       R"({"objects": [{"name": "A", "components": [{"type": "Path", "Resolution": 100000}]}]})",
       {"A (Path)", "Resolution", "0 to 4096"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh, empty scene for each case: if it is still active and still empty afterwards, the
    // refused load neither replaced it nor left objects in it.
    SceneManager::CreateEmptyScene("before");
    std::string message = Load(c.name, c.text);
    EXPECT_NE(message.find(std::string("scenes/") + c.name + ".json"), std::string::npos)
        << message;
    for (const std::string& p : c.parts) EXPECT_NE(message.find(p), std::string::npos) << message;
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "before");
    EXPECT_TRUE(SceneManager::GetActiveScene()->roots().empty());
  }
}

TEST_F(SceneLoaderTest, ValuesAtTheEdgesOfTheirFieldsLoad) {
  // An ASSERT, because the lines below use the found object without a null check. The float
  // 3.4028234e38 rounds to FLT_MAX, the largest finite value, and share may be exactly 1, as its
  // range includes both ends.
  ASSERT_EQ(
      Load("edges", WithLinker(R"("count": -2147483648, "small": 255, "share": 1, )"
                               R"("side": "Right", "speed": 3.4028234e38, "tint": "#ff8000")")),
      "");
  auto* l = SceneManager::GetActiveScene()->Find("A")->GetComponent<Linker>();
  EXPECT_EQ(l->count, INT32_MIN);
  EXPECT_EQ(l->small, 255);
  EXPECT_EQ(l->share, 1.0f);
  EXPECT_EQ(l->side, coretest::Side::Right);
  // The hex pairs are divided by 255: ff gives 1, 80 is 128 and gives 128/255. Without a fourth
  // pair alpha is 1.
  EXPECT_EQ(l->tint, (Color{1, 128 / 255.0f, 0, 1}));
}

}  // namespace
