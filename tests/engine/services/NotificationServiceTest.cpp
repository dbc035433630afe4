// Local notifications: a schedule that outlives the run, due reminders to the desktop when it
// answers and otherwise kept for the title menu's banner.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/NotificationService.h"

using engine::DesktopNotifier;
using engine::LocalNotification;
using engine::NotificationService;

namespace {

// Stands in for the desktop and records what it was asked to show. It holds pointers into the
// fixture, so a test can switch the desktop on or off after the service is open, and the fixture
// has to outlive the service.
class FakeDesktop : public engine::DesktopNotifier {
 public:
  explicit FakeDesktop(bool* available, std::vector<std::string>* shown)
      : _available(available), _shown(shown) {}
  bool Available() override { return *_available; }
  bool Show(const LocalNotification& n, const engine::NotificationChannel* c) override {
    // One string per notification keeps the comparison simple: title, text and channel name, with
    // "?" when the service passes no channel.
    _shown->push_back(n.title + "/" + n.text + "/" + (c ? c->name : "?"));
    return true;
  }

 private:
  bool* _available;
  std::vector<std::string>* _shown;
};

class NotificationServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = (std::filesystem::temp_directory_path() /
              ("qt_notify_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::unique_ptr<NotificationService> Open() {
    // The clock reads the fixture's now at each call, so adding to now moves time forward for
    // services that are already open.
    return std::make_unique<NotificationService>(
        folder, std::make_unique<FakeDesktop>(&desktop, &shown), [this] { return now; });
  }
  static LocalNotification Reminder(int64_t at) {
    LocalNotification n;
    n.title = "Daily Reward";
    n.text = "Ready!";
    n.channelId = "chan_1";
    n.fireTimeSec = at;
    return n;
  }

  std::string folder;
  bool desktop = false;
  std::vector<std::string> shown;
  int64_t now = 1000000;
};

TEST_F(NotificationServiceTest, ScheduleOutlivesTheRun) {
  {
    // The inner block destroys the first service before the second opens, so what the second one
    // knows must have come from the folder.
    auto s = Open();
    s->RegisterChannel({"chan_1", "Local Schedule", "Generic notifications", 3});
    s->Schedule(Reminder(now + 86400));
  }
  auto s = Open();
  ASSERT_EQ(s->channels().size(), 1u);
  EXPECT_EQ(s->channels()[0].name, "Local Schedule");
  ASSERT_EQ(s->scheduled().size(), 1u);
  EXPECT_EQ(s->scheduled()[0].fireTimeSec, now + 86400);
  // Not due yet: nothing shows anywhere.
  s->DeliverDue();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(s->TakeBanners().empty());
}

TEST_F(NotificationServiceTest, DueReminderGoesToTheDesktopWhenItAnswers) {
  auto s = Open();
  s->RegisterChannel({"chan_1", "Local Schedule", "Generic notifications", 3});
  s->Schedule(Reminder(now + 10));
  // Switched on after the service was opened: availability has to be asked at delivery time, not
  // remembered from the start.
  desktop = true;
  now += 10;
  s->DeliverDue();
  EXPECT_EQ(shown, std::vector<std::string>{"Daily Reward/Ready!/Local Schedule"});
  EXPECT_TRUE(s->scheduled().empty());
  // A second service on the same folder proves that a reminder the desktop has shown was not also
  // stored as a banner.
  EXPECT_TRUE(Open()->TakeBanners().empty());
}

TEST_F(NotificationServiceTest, WithoutADesktopTheReminderWaitsForTheNextStart) {
  {
    auto s = Open();
    // No channel is registered here, and the reminder must still be kept although its channelId
    // matches nothing.
    s->Schedule(Reminder(now + 10));
    now += 3600;
    s->DeliverDue();
  }
  EXPECT_TRUE(shown.empty());
  auto s = Open();
  auto banners = s->TakeBanners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].title, "Daily Reward");
  // Taken once, shown once.
  EXPECT_TRUE(s->TakeBanners().empty());
  // Taking a banner has to reach the file too, or a new service would show it again.
  EXPECT_TRUE(Open()->TakeBanners().empty());
}

TEST_F(NotificationServiceTest, DamagedFileStartsEmptyAndTheListIsBounded) {
  std::ofstream(folder + "/" + NotificationService::FILE_NAME) << "[not json";
  auto s = Open();
  EXPECT_TRUE(s->scheduled().empty());
  // Fire times run from now + 100 to now + 199. The last one added must still be there once the
  // list is cut to its bound, so it is not the newest reminder that gets dropped.
  for (int i = 0; i < 100; ++i) s->Schedule(Reminder(now + 100 + i));
  EXPECT_EQ(s->scheduled().size(), NotificationService::MAX_KEPT);
  EXPECT_EQ(s->scheduled().back().fireTimeSec, now + 199);
}

/// The desktop's own notifier opens libnotify when first asked; with no session bus to answer,
/// it says so and shows nothing, and the library stays out of the process until then.
TEST(DesktopNotifier, OpensTheLibraryOnlyWhenAskedAndAnswersWithoutABus) {
  // Looks through the files mapped into this process, which Linux lists in /proc/self/maps, to
  // tell whether libnotify has been loaded yet.
  auto loaded = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find("libnotify.so") != std::string::npos) return true;
    return false;
  };
  std::unique_ptr<DesktopNotifier> desktop = DesktopNotifier::System();
  if (!desktop) GTEST_SKIP() << "built without desktop notifications";
  // This has to come before the first call to Available, which is what loads the library.
  EXPECT_FALSE(loaded());
  // A bus address that leads nowhere: no bus is started for the test.
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The text is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  std::string kept = old ? old : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quarterturn-test-bus", 1);
  EXPECT_FALSE(desktop->Available());
  EXPECT_TRUE(loaded());
  LocalNotification n;
  n.title = "Daily Reward";
  EXPECT_FALSE(desktop->Show(n, nullptr));
  // A variable that was unset is removed again, not left as an empty string, so later tests in
  // this process see the environment they started with.
  if (old)
    setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
