/*
 * Gives each render test a fresh world and helpers that fill it with a camera and tinted squares.
 * SetUp drops the old world, selects the fixtures folder and creates the scene in which the
 * helpers place their objects. TearDown drops the world first and then resets the data path,
 * sorting layers and screen size, which are global. Subclasses that override either method must
 * call the base one.
 */
#pragma once

// A clean world with one empty scene and the render fixtures as the assets folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Engine.h"
#include "tests/support/WorldReset.h"

namespace rendertest {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/render");
    std::string error;
    // Reloading comes after the data path is set, here and in TearDown, so that the layers match
    // the folder in use.
    engine::SortingLayers::Reload(error);
    engine::Screen::Set(200, 100);
    scene = engine::SceneManager::CreateEmptyScene("test");
  }
  void TearDown() override {
    testsupport::DropWorld();
    engine::Application::SetDataPath("");
    std::string error;
    engine::SortingLayers::Reload(error);
    engine::Screen::Set(1280, 720);
  }

  /// One frame of the real loop (visibility runs in it).
  void Frame(float dt = 1.0f / 60.0f) { engine::Engine::instance().RunFrame(dt); }

  engine::Camera* MakeCamera(engine::Vector3 pos, float size, float rollDeg = 0) {
    auto* go = scene->CreateGameObject("Main Camera");
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(engine::Quaternion::RollDeg(rollDeg));
    auto* c = go->AddComponent<engine::Camera>();
    // The size is half the view height: 2 shows 4 units, or 8 pixels per unit on a picture 32
    // pixels tall.
    c->SetOrthographicSize(size);
    return c;
  }

  /// A solid square sprite `units` wide (8x8 white pixels).
  std::shared_ptr<engine::Sprite> Square(float units) {
    auto tex = engine::Texture::FromPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255), "white");
    // For 0.5 units this gives 16 pixels per unit, and 8 / 16 = 0.5. `units` must not be zero.
    return engine::Sprite::Create(tex, 8.0f / units);
  }

  engine::SpriteRenderer* MakeSprite(const std::string& name, engine::Vector3 pos, float units,
                                     engine::Color color = engine::Color::white()) {
    auto* go = scene->CreateGameObject(name);
    go->transform()->SetPosition(pos);
    auto* r = go->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(Square(units));
    r->SetColor(color);
    return r;
  }

  // Not owned here; a test that loads another scene has to point it there before using the
  // helpers.
  engine::Scene* scene = nullptr;
};

}  // namespace rendertest
