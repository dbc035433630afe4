/*
 * Exercises the id a machine reports and the graphics device number, using only files the tests
 * write themselves. The fixture gives each test its own temp folder; File fills it with inputs and
 * Sources points an identity's lookups at them. Tests build a new System object for each question,
 * so an id that stays the same has to be derived from, or stored in, those files.
 */
#include "engine/services/DeviceIdentity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using engine::DeviceIdentity;

namespace {

class DeviceIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep runs that go on at the same time out of each
    // other's folder.
    _dir = std::filesystem::temp_directory_path() /
           ("qt_device_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir / "data");
  }
  void TearDown() override { std::filesystem::remove_all(_dir); }

  std::string File(const std::string& name, const std::string& text) {
    std::string path = (_dir / name).string();
    std::ofstream(path) << text;
    return path;
  }
  DeviceIdentity::Sources Sources(std::vector<std::string> machineIds, std::string gpu = "") {
    DeviceIdentity::Sources s;
    s.machineIdFiles = std::move(machineIds);
    s.dataFolder = (_dir / "data").string();
    // With no gpu given, the path names a file that no test creates, so the lookup meets a missing
    // file instead of the host's real device.
    s.graphicsDeviceFile = gpu.empty() ? (_dir / "no-gpu").string() : gpu;
    return s;
  }

  std::filesystem::path _dir;
};

bool IsLowerHex32(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

TEST_F(DeviceIdentityTest, MachineIdGivesAStableIdThatDoesNotExposeIt) {
  // The raw id is itself 32 lowercase hex digits, so the format check alone would pass if it were
  // returned unchanged; the inequality below is what catches that.
  std::string raw = "0123456789abcdef0123456789abcdef";
  std::string path = File("machine-id", raw + "\n");
  std::string id = DeviceIdentity::System(Sources({path}))->UniqueIdentifier();
  EXPECT_TRUE(IsLowerHex32(id)) << id;
  EXPECT_NE(id, raw);
  EXPECT_EQ(DeviceIdentity::System(Sources({path}))->UniqueIdentifier(), id);
  std::string other = File("other-id", "fedcba9876543210fedcba9876543210\n");
  EXPECT_NE(DeviceIdentity::System(Sources({other}))->UniqueIdentifier(), id);
  // A usable machine id must leave no generated id behind in the data folder.
  EXPECT_FALSE(std::filesystem::exists(_dir / "data" / DeviceIdentity::DEVICE_ID_FILE));
}

TEST_F(DeviceIdentityTest, UnusableMachineIdFallsThroughToTheNextSource) {
  std::string bad = File("bad", "uninitialized\n");
  std::string empty = File("empty", "");
  std::string good = File("good", "0123456789abcdef0123456789abcdef");
  // The three sources before the good one fail in different ways: a missing file, text that is no
  // id, and an empty file.
  std::string viaFallback =
      DeviceIdentity::System(Sources({(_dir / "missing").string(), bad, empty, good}))
          ->UniqueIdentifier();
  EXPECT_EQ(viaFallback, DeviceIdentity::System(Sources({good}))->UniqueIdentifier());
}

TEST_F(DeviceIdentityTest, WithoutMachineIdAGeneratedIdIsKeptInTheDataFolder) {
  std::string first =
      DeviceIdentity::System(Sources({(_dir / "missing").string()}))->UniqueIdentifier();
  EXPECT_TRUE(IsLowerHex32(first)) << first;
  EXPECT_TRUE(std::filesystem::exists(_dir / "data" / DeviceIdentity::DEVICE_ID_FILE));
  // With no machine-id files listed, the only way to get the same id again is to read the stored
  // one.
  EXPECT_EQ(DeviceIdentity::System(Sources({}))->UniqueIdentifier(), first);
  // A damaged stored id is replaced by a fresh one.
  File("data/device_id", "not an id");
  std::string second = DeviceIdentity::System(Sources({}))->UniqueIdentifier();
  EXPECT_TRUE(IsLowerHex32(second));
  EXPECT_NE(second, first);
}

TEST_F(DeviceIdentityTest, GraphicsDeviceIdReadsThePciDeviceOrZero) {
  // The last value needs 33 bits, so it must give 0 and not a truncated 0xffffffff.
  const std::pair<std::string, int32_t> cases[] = {
      {"0x1c82\n", 0x1c82}, {"0x0000\n", 0}, {"garbage\n", 0}, {"", 0}, {"0x1ffffffff\n", 0}};
  for (const auto& [text, want] : cases) {
    std::string path = File("device", text);
    EXPECT_EQ(DeviceIdentity::System(Sources({}, path))->GraphicsDeviceId(), want) << text;
  }
  EXPECT_EQ(DeviceIdentity::System(Sources({}))->GraphicsDeviceId(), 0);
}

TEST_F(DeviceIdentityTest, FixedIdentityReturnsItsValues) {
  auto id = DeviceIdentity::Fixed("another device", -5);
  EXPECT_EQ(id->UniqueIdentifier(), "another device");
  EXPECT_EQ(id->GraphicsDeviceId(), -5);
}
