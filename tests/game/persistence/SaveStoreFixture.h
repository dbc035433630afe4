/*
 * Gives a save store test a folder under the system's temporary directory, named after the process
 * and the test so that parallel runs don't meet. SetUp points the engine's paths there and then
 * starts the store; TearDown resets the store before the paths change and the folder goes. The
 * store is static, so Restart makes a new run out of it by resetting it, setting the device and
 * initializing it, in that order.
 */
#pragma once

// A private data folder, assets folder and device identity for each save store test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/FileService.h"
#include "engine/services/DeviceIdentity.h"
#include "game/persistence/GameSaveManager.h"

class SaveStoreFixture : public ::testing::Test {
 protected:
  using Store = game::GameSaveManager;

  void SetUp() override {
    _root = std::filesystem::temp_directory_path() /
            ("qt_save_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_root);
    std::filesystem::create_directories(_root / "data");
    std::filesystem::create_directories(_root / "assets");
    _oldAssets = engine::Application::dataPath();
    engine::Application::SetDataPath((_root / "assets").string());
    engine::Application::SetPersistentDataPath((_root / "data").string());
    Restart();
  }

  void TearDown() override {
    Store::ResetForTests();
    engine::Application::SetDataPath(_oldAssets);
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(_root);
  }

  /// A new run of the program on `device` (default: the test's own device).
  void Restart(std::shared_ptr<engine::DeviceIdentity> device = nullptr) {
    Store::ResetForTests();
    // The identity has to be in place before Initialize runs, and after the reset.
    Store::SetDeviceIdentity(device ? device : Device());
    Store::Initialize();
  }

  // Gives the same identity at each call, so a plain Restart is the same device again.
  static std::shared_ptr<engine::DeviceIdentity> Device() {
    return engine::DeviceIdentity::Fixed("0123456789abcdef0123456789abcdef", 42);
  }

  std::string SavePath() const { return (_root / "data" / Store::SAVE_NAME).string(); }

  /// The file as it stands once the writes on their way have landed.
  std::vector<uint8_t> FileBytes() const {
    engine::FileService::FlushWrites();
    // A missing file reads as an empty vector, the same as an empty file.
    std::ifstream in(SavePath(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  void WriteFile(const std::vector<uint8_t>& bytes) const {
    // Lets earlier writes land first, or one of them could replace the bytes put here.
    engine::FileService::FlushWrites();
    std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  size_t EntryCount() const {
    const Store::SaveData* d = Store::data();
    // Zero means either no loaded data or data without entries.
    return d ? d->Values.size() : 0;
  }

  std::filesystem::path _root;
  std::string _oldAssets;
};
