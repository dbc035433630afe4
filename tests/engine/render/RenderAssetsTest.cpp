/*
 * Checks how textures, sprites, fonts, materials and meshes are loaded, shared, measured and
 * destroyed, and that bad input gives an error naming the file at fault. Short paths such as
 * art/halves.png are looked up under the global data path, which the fixture sets and one test
 * points at a temporary folder. Some tests switch off decoding at load to look at the step where
 * pixels are first asked for.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using rendertest::RenderTest;

class RenderAssetsTest : public RenderTest {
 protected:
  void TearDown() override {
    // The switch is static and would stay off for later tests. Restoring it here works even when a
    // fatal assertion leaves a test early.
    Texture::SetDecodeOnLoad(true);
    RenderTest::TearDown();
  }
};

TEST_F(RenderAssetsTest, BadFilesAreOneErrorNamingTheFile) {
  struct Case {
    const char* kind;
    const char* path;
    const char* says;
  };
  const Case cases[] = {
      {"texture", "art/nowhere.png", "cannot open image file"},
      {"sprite", "art/nowhere.png", "cannot open image file"},
      {"sprite", "art/not_a_png.png", "not a PNG image"},
      {"font", "fonts/nowhere.ttf", "cannot open font file"},
      {"font", "art/halves.png", "not a readable font"},
      {"material", "materials/nowhere.json", "cannot open material file"},
  };
  for (const Case& c : cases) {
    try {
      AssetDatabase::Load(c.kind, c.path);
      // ADD_FAILURE does not end the test, so a case that wrongly loads is reported and the
      // remaining cases still run.
      ADD_FAILURE() << c.kind << " " << c.path << " loaded";
    } catch (const AssetError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.path), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST_F(RenderAssetsTest, SceneWithAMissingSpriteNamesTheObjectAndField) {
  try {
    SceneManager::LoadSceneNow("missing_sprite");
    FAIL() << "loaded";
  } catch (const AssetError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("scenes/missing_sprite.json"), std::string::npos) << what;
    EXPECT_NE(what.find("Hero/Body"), std::string::npos) << what;
    EXPECT_NE(what.find("sprite"), std::string::npos) << what;
    EXPECT_NE(what.find("art/nowhere.png"), std::string::npos) << what;
  }
}

TEST_F(RenderAssetsTest, SpriteSidecarAndHeaderOnlyLoads) {
  auto s = AssetDatabase::Load<Sprite>("art/pivot.png");
  EXPECT_EQ(s->pixelsPerUnit(), 8);
  EXPECT_EQ(s->pivot(), Vector2(0, 0));
  EXPECT_EQ(s->border(), (SpriteBorder{1, 2, 3, 4}));
  // Bounds are pixels divided by pixels per unit, so 2 by 1 units at 8 per unit is a 16x8 picture,
  // and pivot (0, 0) puts the origin at its corner.
  EXPECT_EQ(s->localBounds(), Rect(0, 0, 2, 1));
  EXPECT_EQ(s->texture().get(), AssetDatabase::Load<Texture>("art/pivot.png").get())
      << "one texture per file";
  auto plain = AssetDatabase::Load<Sprite>("art/halves.png");
  EXPECT_EQ(plain->pixelsPerUnit(), Sprite::DEFAULT_PIXELS_PER_UNIT);
  EXPECT_EQ(plain->pivot(), Vector2(0.5f, 0.5f));

  // Without a drawing backend only the header is read, yet the size and errors are the same.
  AssetDatabase::Clear();
  Texture::SetDecodeOnLoad(false);
  auto t = AssetDatabase::Load<Texture>("art/halves.png");
  EXPECT_EQ(t->width(), 8);
  EXPECT_EQ(t->height(), 8);
  EXPECT_EQ(t->pixels().size(), 8u * 8 * 4) << "decoded on demand";
  EXPECT_EQ(t->pixels()[0], 255);
  EXPECT_THROW(AssetDatabase::Load<Texture>("art/not_a_png.png"), AssetError);
}

// Images are decoded when first used, from the bytes read at load: a file that changes or
// goes afterwards does not matter, and a body that cannot be decoded says so then.
TEST_F(RenderAssetsTest, ImagesDecodeOnFirstUseFromTheBytesReadAtLoad) {
  namespace fs = std::filesystem;
  Texture::SetDecodeOnLoad(false);
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("qt-lazy-png-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(std::string(QT_TEST_FIXTURES) + "/render/art/halves.png", dir / "a.png");
  std::string error;
  auto good = Texture::LoadPng((dir / "a.png").string(), error, false);
  ASSERT_TRUE(good) << error;
  // The file goes before the first call to pixels(), so the decode can only use bytes kept in
  // memory.
  fs::remove(dir / "a.png");
  EXPECT_EQ(good->pixels().size(), 8u * 8 * 4) << "decoded from the bytes read at load";

  // A whole header over a broken body: loads (its size is known), draws nothing, says why.
  std::string bytes;
  {
    std::ifstream in(std::string(QT_TEST_FIXTURES) + "/render/art/halves.png", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A PNG signature (8 bytes) and its IHDR chunk (25 bytes) end at byte 33, so 40 bytes keep the
  // size readable. The filler after them ruins the image data.
  bytes.resize(40);
  bytes += std::string(40, '\x5a');
  // The temporary stream closes at the end of this statement, so the file is complete before
  // LoadPng opens it.
  std::ofstream(dir / "broken.png", std::ios::binary) << bytes;
  auto broken = Texture::LoadPng((dir / "broken.png").string(), error, false);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->width(), 8);
  // Capture starts after the load, so the single message counted comes from the failed decode in
  // pixels().
  LogCapture log;
  EXPECT_TRUE(broken->pixels().empty());
  EXPECT_EQ(log.Count("[assets] " + (dir / "broken.png").string()), 1u);
  fs::remove_all(dir);
}

TEST_F(RenderAssetsTest, AuthoredMeshAndSharedMaterial) {
  SceneManager::LoadSceneNow("authored");
  auto* r = Lifecycle::FindObjectOfType<MeshRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->sortingLayerName(), "Front");
  EXPECT_EQ(r->sortingOrder(), 3);
  EXPECT_EQ(r->sharedMaterial()->GetColor("_Color"), Color(1, 0, 0, 1));
  // Comparing pointers shows that the scene's renderer and a lookup by path share one material
  // object.
  EXPECT_EQ(r->sharedMaterial(), Material::Get("materials/red.json").get());
  Mesh* m = r->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->vertexCount(), 4u);
  EXPECT_EQ(m->triangles().size(), 6u);
  EXPECT_EQ(m->bounds().size(), Vector3(2, 2, 0));

  // The renderer's own material leaves the shared one alone.
  r->material()->SetColor("_Color", Color::green());
  EXPECT_EQ(Material::Get("materials/red.json")->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(Material::Get("code-made").get(), Material::Get("code-made").get());
}

TEST_F(RenderAssetsTest, MeshOwnershipFollowsItsFilter) {
  auto* a = scene->CreateGameObject("A")->AddComponent<MeshFilter>();
  Mesh* mine = a->mesh();
  // A handle turns false once its object is destroyed, so the test can ask about the mesh later
  // without touching freed memory.
  Handle<Mesh> h(mine);
  mine->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Index 5 lies past the three vertices, so the call is refused.
  EXPECT_FALSE(mine->SetTriangles({0, 1, 5}));
  EXPECT_TRUE(mine->SetTriangles({0, 1, 2}));
  mine->SetVertices({{0, 0, 0}});
  EXPECT_TRUE(mine->triangles().empty()) << "triangles past the vertices are dropped";

  auto* b = scene->CreateGameObject("B")->AddComponent<MeshFilter>();
  b->SetSharedMesh(mine);
  // The mesh belongs to the first filter, so asking this one for an editable mesh gives it a copy
  // of its own. That copy outlives the first object.
  Mesh* copy = b->mesh();
  EXPECT_NE(copy, mine) << "changing a shared mesh copies it first";
  Object::DestroyImmediate(a->gameObject());
  EXPECT_FALSE(h) << "the owner took its mesh with it";
  Handle<Mesh> hc(copy);
  // SetSharedMesh only borrows, so `made` stays with the test and is freed by reset(). SetMesh
  // below takes ownership instead, and destroying the object then destroys the mesh.
  auto made = std::make_unique<Mesh>("made elsewhere");
  b->SetSharedMesh(made.get());
  EXPECT_FALSE(hc) << "drawing another mesh drops the filter's own";
  made.reset();
  EXPECT_EQ(b->sharedMesh(), nullptr) << "a shared mesh that went reads as none";
  b->SetMesh(std::make_unique<Mesh>("given"));
  Handle<Mesh> given(b->sharedMesh());
  Object::DestroyImmediate(b->gameObject());
  EXPECT_FALSE(given);
}

TEST_F(RenderAssetsTest, FontMeasuresLinesWithoutAWindow) {
  auto f = AssetDatabase::Load<Font>(std::string(QT_ASSETS_DIR) + "/fonts/DejaVuSans.ttf");
  Vector2 one = f->Measure("Quarter", 20);
  Vector2 two = f->Measure("Quarter\nturn", 20);
  EXPECT_GT(one.x, 40);
  // Width is that of the widest line, and "Quarter" is wider than "turn", so the second line adds
  // height only.
  EXPECT_EQ(two.x, one.x);
  EXPECT_FLOAT_EQ(two.y, 2 * f->LineHeight(20));
  EXPECT_GT(f->Measure("Quarter", 20, true).x, one.x) << "bold is wider";
  EXPECT_FALSE(f->boldPath().empty());
  EXPECT_EQ(f->Measure("", 20), Vector2(0, 0));
  // Twice the size is only required to give 1.8 times the width, because glyph widths need not
  // scale exactly.
  EXPECT_GT(f->Measure("Quarter", 40).x, one.x * 1.8f);
}

// A nine-slice border must fit its sprite: negative or oversized slices would reach outside
// the picture (and overflow the drawing's sizes), so the sidecar is refused naming the field.
TEST_F(RenderAssetsTest, SpriteBordersOutsideTheSpriteAreRefused) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("renderassets-" + std::to_string(::getpid()));
  fs::create_directories(dir / "art");
  Application::SetDataPath(dir.string());
  // Entries 0 and 2 of a border share the width, and 1 and 3 the height: 5 + 4 = 9 exceeds 8
  // pixels, while 4 + 0 and 0 + 8 just fit. 1e30 is a valid float but far too wide, and 1e300 does
  // not fit a float at all. In rect_after the limit is the 4 pixel wide rect, not the whole
  // picture, although the rect is written after the border.
  struct Case {
    const char* name;
    const char* sidecar;
    const char* says;  ///< empty: loads
  } cases[] = {
      {"huge", R"({"border": [1e30, 0, 0, 0]})", "border"},
      {"beyond_float", R"({"border": [1e300, 0, 0, 0]})", "out of range"},
      {"negative", R"({"border": [-1, 0, 0, 0]})", "border"},
      {"wider", R"({"border": [5, 0, 4, 0]})", "8x8"},
      {"taller", R"({"border": [0, 4, 0, 5]})", "border"},
      {"rect_after", R"({"border": [3, 0, 3, 0], "rect": [0, 0, 4, 8]})", "4x8"},
      {"fits", R"({"border": [4, 0, 4, 8]})", ""},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure inside this pass of the loop.
    SCOPED_TRACE(c.name);
    std::string png = std::string("art/") + c.name + ".png";
    fs::copy_file(std::string(QT_TEST_FIXTURES) + "/render/art/halves.png", dir / png,
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / (png + ".json")) << c.sidecar;
    std::string message;
    try {
      AssetDatabase::Load<Sprite>(png);
    } catch (const AssetError& e) {
      message = e.what();
    }
    // With nothing thrown `message` stays empty, which is what the case without an expected text
    // requires.
    if (*c.says == 0) {
      EXPECT_EQ(message, "");
    } else {
      // The error has to name the sidecar, such as art/huge.png.json, since the PNG itself is
      // fine.
      EXPECT_NE(message.find(png + ".json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
  fs::remove_all(dir);
}
