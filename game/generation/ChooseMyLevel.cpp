/*
 * Turns an object's name into a level number and uses it to show, lock or start that level. Start
 * compares the number with the highest level reached and sets the lock that levelClicked later
 * obeys. A click on an open button hands the level to MyLevelManager, while a locked one raises
 * OnLockedClicked.
 */
#include "game/generation/ChooseMyLevel.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "game/generation/MyLevelManager.h"

namespace game {

QT_DEFINE_COMPONENT(ChooseMyLevel)

namespace {

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

void ChooseMyLevel::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(lockedLook);
}

// For "(12) " the full length 5 minus 3 gives two characters, read from index 1 of "(12)" as "12".
// The count relies on exactly one blank: with two, the cut is "12)" and the read fails.
bool ChooseMyLevel::ReadLevelNumber(const std::string& objectName, int& number) {
  // The trimmed name from its second character, as many characters as the untrimmed name
  // has beyond a pair of parentheses and one blank.
  std::string trimmed = TrimBlanks(objectName);
  if (objectName.size() < 3 || trimmed.size() < 2) return false;
  std::string digits = trimmed.substr(1, objectName.size() - 3);
  if (digits.empty()) return false;
  const char* end = digits.data() + digits.size();
  auto [p, ec] = std::from_chars(digits.data(), end, number);
  // Both tests are needed, because from_chars reports success when it stops at a trailing
  // non-digit.
  return ec == std::errc() && p == end;
}

void ChooseMyLevel::Start() {
  engine::Scene* s = scene();
  myLevelManagerScript = s ? s->FindObjectOfType<MyLevelManager>() : nullptr;
  isLevelLocked = false;
  int reached = LevelContext::LevelReached();
  int n = 0;
  if (!ReadLevelNumber(gameObject()->name(), n)) {
    engine::Log::Warning("levels",
                         gameObject()->Path() + ": a level button's name holds no level number");
    isLevelLocked = true;
  } else {
    // In 64 bits so that a damaged preference at the integer limit cannot overflow.
    if (int64_t{n} <= int64_t{reached} - 1 && transform()->childCount() > 0)
      if (auto* mark = transform()->GetChild(0)->gameObject()->GetComponent<engine::Image>())
        mark->SetColor({1, 1, 1, 1});
    if (n > reached) isLevelLocked = true;
  }
  if (engine::GameObject* look = lockedLook.Get()) look->SetActive(isLevelLocked);
}

void ChooseMyLevel::levelClicked() {
  if (isLevelLocked) {
    int n = 0;
    if (ReadLevelNumber(gameObject()->name(), n)) OnLockedClicked.Invoke(n);
    return;
  }
  MyLevelManager* manager = myLevelManagerScript.Get();
  if (!manager) return;
  std::string trimmed = TrimBlanks(gameObject()->name());
  for (int n = 1; n <= MyLevelManager::LEVEL_COUNT; ++n) {
    if (trimmed == "(" + std::to_string(n) + ")") {
      // The last chamber's index is set before startLevel, which sets level_no alone before
      // raising OnStartGame.
      MyLevelManager::level_level = MyLevelManager::level_level_table()[static_cast<size_t>(n)];
      manager->startLevel(n);
      return;
    }
  }
}

}  // namespace game
