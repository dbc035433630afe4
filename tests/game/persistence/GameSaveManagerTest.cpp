/*
 * Exercises the save store through its static interface: typed entries, checksum, locking,
 * deferred writes and recovery from files it cannot accept. Tests usually set entries, call
 * Restart to have the store read the file again, and compare what comes back. For contents the
 * setters would not produce, SaveDataRecord and ValueRecord build the record graph and SignedFile
 * gives it a matching checksum, so that the structure alone decides the outcome. The store's state
 * is static, so a test that changes the identity, lock or settings affects the calls after it.
 */
#include "game/persistence/GameSaveManager.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/platform/FileService.h"
#include "engine/services/NrbfList.h"
#include "engine/services/NrbfReader.h"
#include "engine/services/NrbfWriter.h"
#include "engine/services/Sha256.h"
#include "game/persistence/Profile.h"
#include "tests/game/persistence/SaveStoreFixture.h"

using engine::NrbfRecord;
using engine::NrbfRecordPtr;
using engine::NrbfType;
using game::BipedDesign;
using game::Profile;

namespace {

using Store = game::GameSaveManager;

// Returns a new object on each call, so tests compare profiles by content. The damaged-file test
// searches the saved bytes for the 37 coins, the three costume flags and the name "Kenji", so
// changing those values here means changing the searches too.
std::shared_ptr<Profile> SampleProfile() {
  auto p = std::make_shared<Profile>();
  p->SetCoins(37);
  p->SetScore(4);
  p->SetHighScore(12);
  p->SetUnlockedCostumes({true, false, true});
  p->SetUnlockedEffects({false, true});
  p->bipedDesigns = {BipedDesign("Kenji", 2, 1), BipedDesign("", 0, 0), BipedDesign("Aya", 5, 3)};
  return p;
}

/// Fills the store with one entry of every kind.
void FillStore() {
  // A failing ASSERT only leaves this helper; the calling test goes on.
  ASSERT_TRUE(Store::SetObject("profile_data", SampleProfile()));
  ASSERT_TRUE(Store::SetInt("level", -3));
  ASSERT_TRUE(Store::SetFloat("volume", 0.75f));
  ASSERT_TRUE(Store::SetString("name", "Ninja \xE2\x98\x85"));
  // Setters do not wait for the disk, so Flush makes sure the file is complete before a test reads
  // or replaces it.
  ASSERT_TRUE(Store::Flush());
}

/// Position of the first occurrence of `text` in `bytes`.
size_t Find(const std::vector<uint8_t>& bytes, const std::string& text) {
  // Gives npos when the text is missing, which callers must check before using the result as an
  // index.
  auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

/// Writes `root` as a save file whose checksum is right for this device.
std::vector<uint8_t> SignedFile(NrbfRecord& root) {
  // The copy has its own member list but shares the nested records with root. Replacing the value
  // of member 0 is therefore safe for root, while changing a nested record through the copy would
  // not be.
  NrbfRecordPtr copy = std::make_shared<NrbfRecord>(root);
  copy->members[0].value = std::string();
  auto plain = engine::NrbfWriter::Write(*copy);
  EXPECT_TRUE(plain) << plain.error;
  // The checksum covers the file as written with an empty Checksum, and is then put into root
  // before the second write. Member 0 must therefore be Checksum, as SaveDataRecord arranges, and
  // root keeps the new value afterwards.
  root.members[0].value = Store::GetHashString(*plain.value);
  auto signedBytes = engine::NrbfWriter::Write(root);
  EXPECT_TRUE(signedBytes) << signedBytes.error;
  return *signedBytes.value;
}

NrbfRecordPtr SaveDataRecord(std::vector<NrbfRecordPtr> values) {
  auto root = std::make_shared<NrbfRecord>();
  root->className = Store::SAVE_DATA_CLASS;
  root->libraryName = Store::LIBRARY;
  // The count is taken before the vector is moved into the list, since it could not be relied on
  // afterwards.
  auto n = static_cast<int32_t>(values.size());
  root->Add("Checksum", NrbfType::String, std::string())
      .Add("Values", NrbfType::SystemClass,
           engine::NrbfList::Make(Store::SAVE_VALUE_CLASS, Store::LIBRARY, std::move(values), n),
           engine::NrbfList::ClassName(Store::SAVE_VALUE_CLASS, Store::LIBRARY));
  return root;
}

NrbfRecordPtr ValueRecord(const std::string& key, engine::NrbfValue value) {
  auto r = std::make_shared<NrbfRecord>();
  r->className = Store::SAVE_VALUE_CLASS;
  r->libraryName = Store::LIBRARY;
  // Value is declared as Object, so a test can put in any kind, including those the store must
  // refuse.
  r->Add("Key", NrbfType::String, key).Add("Value", NrbfType::Object, std::move(value));
  return r;
}

}  // namespace

using GameSaveManagerTest = SaveStoreFixture;

TEST_F(GameSaveManagerTest, FirstStartLeavesAnEmptyFileAndNoProfile) {
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Store::GetObject("profile_data")));
  // Reading an absent key must not mark the store as changed.
  EXPECT_FALSE(Store::IsDirty());
  ASSERT_TRUE(Store::Flush());
  ASSERT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(std::filesystem::file_size(SavePath()), 0u);
  // A zero-length file also opens as an empty store.
  Restart();
  ASSERT_NE(Store::data(), nullptr);
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(GameSaveManagerTest, SavedEntriesLoadBackInTheSameOrder) {
  FillStore();
  // A record of a class other than Profile must come back as a plain record with its name and
  // members.
  auto record = std::make_shared<NrbfRecord>();
  record->className = "Settings";
  record->libraryName = Store::LIBRARY;
  record->Add("quality", NrbfType::Int32, 3);
  ASSERT_TRUE(Store::SetObject("other_record", record));
  // An entry holding nothing reads like a missing key through GetObject, so only Exists can tell
  // the two apart.
  ASSERT_TRUE(Store::SetObject("nothing", std::monostate{}));
  std::shared_ptr<Profile> shared = SampleProfile();
  ASSERT_TRUE(Store::SetObject("a", shared));
  ASSERT_TRUE(Store::SetObject("b", shared));

  Restart();
  const Store::SaveData* d = Store::data();
  ASSERT_NE(d, nullptr);
  std::vector<std::string> keys;
  for (const auto& v : d->Values) keys.push_back(v.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"profile_data", "level", "volume", "name",
                                            "other_record", "nothing", "a", "b"}));
  // The loaded data carries an empty Checksum although the file holds one; FileCheck is where the
  // file's text can be read.
  EXPECT_TRUE(d->Checksum.empty());
  auto profile = std::get<std::shared_ptr<Profile>>(Store::GetObject("profile_data"));
  EXPECT_EQ(*profile, *SampleProfile());
  EXPECT_EQ(Store::GetInt("level"), -3);
  EXPECT_EQ(Store::GetFloat("volume"), 0.75f);
  EXPECT_EQ(Store::GetString("name"), "Ninja \xE2\x98\x85");
  auto other = std::get<NrbfRecordPtr>(Store::GetObject("other_record"));
  EXPECT_EQ(other->className, "Settings");
  EXPECT_EQ(std::get<int32_t>(other->members.at(0).value), 3);
  EXPECT_TRUE(Store::Exists("nothing"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Store::GetObject("nothing")));
  // One profile kept under two keys comes back as one object.
  EXPECT_EQ(std::get<std::shared_ptr<Profile>>(Store::GetObject("a")),
            std::get<std::shared_ptr<Profile>>(Store::GetObject("b")));
}

TEST_F(GameSaveManagerTest, DamagedFilesOpenEmptyAndStayUntilTheNextSave) {
  FillStore();
  const std::vector<uint8_t> good = FileBytes();
  // Flips the lowest bit of one byte. This keeps text readable, turning "volume" into "wolume",
  // and a checksum digit into another digit, such as 4 into 5, so the size and layout stay intact.
  auto changed = [&](size_t at) {
    std::vector<uint8_t> b = good;
    b.at(at) ^= 0x01;
    return b;
  };
  size_t key = Find(good, "volume");
  size_t designName = Find(good, "Kenji");
  ASSERT_NE(key, std::string::npos);
  ASSERT_NE(designName, std::string::npos);
  const Store::FileCheck check = Store::Check(good);
  ASSERT_EQ(check.state, Store::FileCheck::State::Valid);
  // The checksum is located by its own text, so the test needs no fixed offset in the file.
  size_t checksumText = Find(good, check.checksum);
  ASSERT_NE(checksumText, std::string::npos);

  std::vector<uint8_t> coinsChanged = good;
  {
    // _coins is the first Int32 of the Profile's values: find 37 as four bytes.
    const std::vector<uint8_t> coins{37, 0, 0, 0};
    auto it = std::search(coinsChanged.begin(), coinsChanged.end(), coins.begin(), coins.end());
    ASSERT_NE(it, coinsChanged.end());
    *it = 99;
  }
  std::vector<uint8_t> flagChanged = good;
  {
    // The costume flags are written as the bytes 01 00 01 after the array's header.
    const std::vector<uint8_t> flags{0x03, 0, 0, 0, 0x01, 0x01, 0x00, 0x01};
    auto it = std::search(flagChanged.begin(), flagChanged.end(), flags.begin(), flags.end());
    ASSERT_NE(it, flagChanged.end());
    // The first five bytes of the pattern are header, so offsets 5 to 7 are the flags and 6 is the
    // one that was false.
    it[6] = 0x01;
  }
  std::vector<uint8_t> appended = good;
  appended.push_back(0x0B);
  std::vector<uint8_t> garbage(500);
  // The bytes follow a formula, so the case is the same on every run.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"zero length", {}},
      {"first byte only", {good.begin(), good.begin() + 1}},
      {"cut in half", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
      {"last byte missing", {good.begin(), good.end() - 1}},
      {"a byte after the end", appended},
      {"a key changed", changed(key)},
      {"a design name changed", changed(designName)},
      {"coins changed", coinsChanged},
      {"a costume flag changed", flagChanged},
      {"a checksum digit changed", changed(checksumText + 3)},
      {"not a save file at all", garbage},
  };
  for (const Case& c : cases) {
    // Each case must open as an empty store without touching the file. The next save then replaces
    // it, and the restart finds only the new entry.
    WriteFile(c.bytes);
    Restart();
    ASSERT_NE(Store::data(), nullptr) << c.name;
    EXPECT_EQ(EntryCount(), 0u) << c.name;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Store::GetObject("profile_data"))) << c.name;
    EXPECT_EQ(FileBytes(), c.bytes) << c.name << ": the damaged file must stay until a save";
    ASSERT_TRUE(Store::SetInt("fresh", 1)) << c.name;
    Restart();
    EXPECT_EQ(EntryCount(), 1u) << c.name;
    EXPECT_EQ(Store::GetInt("fresh"), 1) << c.name;
  }
}

TEST_F(GameSaveManagerTest, OversizedOrUnreadableFileOpensEmpty) {
  FillStore();
  // One byte above the limit is the smallest size that must be refused. The size check below shows
  // that opening did not rewrite the file.
  std::filesystem::resize_file(SavePath(), Store::MAX_FILE_BYTES + 1);  // sparse: cheap
  Restart();
  EXPECT_EQ(EntryCount(), 0u);
  EXPECT_EQ(std::filesystem::file_size(SavePath()), Store::MAX_FILE_BYTES + 1);

  std::filesystem::remove(SavePath());
  // A folder at the save path exists but cannot be read as a file, which is a different failure
  // from a missing file.
  std::filesystem::create_directory(SavePath());
  Restart();
  EXPECT_EQ(EntryCount(), 0u);
  // The result is left unchecked because the write has not been tried yet; Flush reports the
  // failure. The value stays readable from memory.
  Store::SetInt("x", 1);
  EXPECT_FALSE(Store::Flush()) << "a folder in the file's place cannot be replaced";
  EXPECT_EQ(Store::GetInt("x"), 1);
}

TEST_F(GameSaveManagerTest, AnotherDeviceOpensTheFileEmpty) {
  FillStore();
  const std::vector<uint8_t> good = FileBytes();
  // The first identity has a different unique id. The other two share one id and differ in the
  // graphics id, which shows that both parts count.
  const std::shared_ptr<engine::DeviceIdentity> others[] = {
      engine::DeviceIdentity::Fixed("fedcba9876543210fedcba9876543210", 42),
      engine::DeviceIdentity::Fixed("0123456789abcdef0123456789abcdef", 43),
      engine::DeviceIdentity::Fixed("0123456789abcdef0123456789abcdef", 0),
  };
  for (const auto& other : others) {
    Restart(other);
    EXPECT_EQ(EntryCount(), 0u) << other->UniqueIdentifier() << " " << other->GraphicsDeviceId();
    EXPECT_EQ(FileBytes(), good);
  }
  Restart();
  // Back on the usual device, all four entries of FillStore are there, so the refusals did no harm
  // to the file.
  EXPECT_EQ(EntryCount(), 4u);
  // Once the other device saves, the file is its own.
  Restart(others[0]);
  ASSERT_TRUE(Store::SetInt("mine", 5));
  Restart(others[0]);
  EXPECT_EQ(Store::GetInt("mine"), 5);
  // The file now belongs to the other device, so the usual one sees an empty store in its turn.
  Restart();
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(GameSaveManagerTest, ChecksumIsDecimalDigitsOfTheSaltedDigest) {
  // Each round changes the content and so the digest. A digest of 32 bytes with one to three
  // digits per byte gives 32 to 96 characters.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(Store::SetInt("k" + std::to_string(i), i * 7919));
    Store::FileCheck check = Store::Check(FileBytes());
    ASSERT_EQ(check.state, Store::FileCheck::State::Valid);
    EXPECT_GE(check.checksum.size(), 32u);
    EXPECT_LE(check.checksum.size(), 96u);
    EXPECT_EQ(check.checksum.find_first_not_of("0123456789"), std::string::npos) << check.checksum;
  }
  // The rule spelled out: graphics id, salt, unique id and file name after the bytes; each
  // digest byte in decimal without leading zeros. Non-ASCII counts as one '?' per character.
  Store::SetDeviceIdentity(engine::DeviceIdentity::Fixed("d\xC3\xA9v", -7));
  const std::vector<uint8_t> bytes{1, 2, 3};
  engine::Sha256 sha;
  sha.Update(bytes);
  // The identity's two-byte é counts as one question mark, so the text after the bytes is "-7",
  // the salt, "d?v" and "save.dat", in that order and with no separators.
  sha.Update("-7" + std::string(Store::HASH) + "d?vsave.dat");
  std::string want;
  // A byte of 5 adds "5", not "005", which is why the length of the checksum varies.
  for (uint8_t b : sha.Final()) want += std::to_string(b);
  EXPECT_EQ(Store::GetHashString(bytes), want);
  EXPECT_EQ(std::string(Store::HASH).size(), 25u);
}

TEST_F(GameSaveManagerTest, SettingAKeyTwiceKeepsOneEntryAndDeleteRemovesEveryCopy) {
  ASSERT_TRUE(Store::SetInt("coins", 1));
  ASSERT_TRUE(Store::SetInt("coins", 2));
  EXPECT_EQ(EntryCount(), 1u);
  EXPECT_EQ(Store::GetInt("coins"), 2);
  ASSERT_TRUE(Store::Delete("coins"));
  EXPECT_FALSE(Store::Exists("coins"));
  // The delete must reach the file as well as memory.
  Restart();
  EXPECT_FALSE(Store::Exists("coins"));

  // A file may hold a key twice: a set changes the first, a delete removes both.
  NrbfRecordPtr root = SaveDataRecord(
      {ValueRecord("k", 1), ValueRecord("other", 5), ValueRecord("k", 2), ValueRecord("K", 3)});
  // The setters keep one entry per key, so a file with duplicates has to be built by hand.
  WriteFile(SignedFile(*root));
  Restart();
  ASSERT_EQ(EntryCount(), 4u);
  EXPECT_EQ(Store::GetInt("k"), 1);
  ASSERT_TRUE(Store::SetInt("k", 9));
  // Reads and sets use the first match, so index 0 becomes 9 while the copy at index 2 keeps 2.
  EXPECT_EQ(std::get<int32_t>(Store::data()->Values[0].Value), 9);
  EXPECT_EQ(std::get<int32_t>(Store::data()->Values[2].Value), 2);
  ASSERT_TRUE(Store::Delete("k"));
  Restart();
  // Deleting "k" takes out both copies and leaves "other" and "K".
  ASSERT_EQ(EntryCount(), 2u);
  EXPECT_EQ(Store::GetInt("other"), 5);
  EXPECT_EQ(Store::GetInt("K"), 3) << "keys are case-sensitive";
}

TEST_F(GameSaveManagerTest, LockKeepsTheFileAndSuppressesSetters) {
  ASSERT_TRUE(Store::SetString("name", "before"));
  ASSERT_TRUE(Store::SetInt("coins", 3));
  const std::vector<uint8_t> before = FileBytes();

  Store::Lock(true);
  // While locked, setters report success but change neither memory nor the file. A caller cannot
  // tell from the result that its value was dropped.
  EXPECT_TRUE(Store::SetString("name", "after"));
  EXPECT_TRUE(Store::SetInt("new", 1));
  EXPECT_EQ(Store::GetString("name"), "before");
  EXPECT_FALSE(Store::Exists("new"));
  EXPECT_EQ(FileBytes(), before);

  // Deletes behave differently from setters under the lock: they empty memory but leave the store
  // clean and the file untouched.
  EXPECT_TRUE(Store::DeleteAll());
  EXPECT_FALSE(Store::IsDirty()) << "deletes still change memory";
  EXPECT_EQ(FileBytes(), before);
  // An explicit save also reports success without writing.
  EXPECT_TRUE(Store::Save());
  EXPECT_EQ(FileBytes(), before);

  Store::Lock(false);
  // The earlier DeleteAll had already emptied memory, so this first save after unlocking writes
  // "coins" alone and "name" is gone from the file.
  ASSERT_TRUE(Store::SetInt("coins", 4));
  Restart();
  EXPECT_EQ(EntryCount(), 1u);
  EXPECT_EQ(Store::GetInt("coins"), 4);

  // Initialize unlocks.
  Store::Lock(true);
  // The restart happens with the lock still on; the set after it must work and reach the file.
  Restart();
  ASSERT_TRUE(Store::SetInt("coins", 5));
  Restart();
  EXPECT_EQ(Store::GetInt("coins"), 5);
}

TEST_F(GameSaveManagerTest, ShorterSaveLeavesNothingOfTheLongerFile) {
  ASSERT_TRUE(Store::SetString("text", std::string(5000, 'x')));
  size_t longSize = FileBytes().size();
  ASSERT_TRUE(Store::SetString("text", "y"));
  std::vector<uint8_t> bytes = FileBytes();
  EXPECT_LT(bytes.size(), longSize);
  // Encoding the current data must give exactly the file's bytes, so nothing may follow the new
  // content. The long text is searched for as well.
  Store::SaveData copy = *Store::data();
  auto expected = Store::Encode(copy);
  ASSERT_TRUE(expected);
  EXPECT_EQ(bytes, *expected.value);
  EXPECT_EQ(Find(bytes, "xxxx"), std::string::npos);
  Restart();
  EXPECT_EQ(Store::GetString("text"), "y");
  // No temporary files are left in the folder.
  size_t files = 0;
  // The only file left in the folder must be the save file itself.
  for (const auto& e : std::filesystem::directory_iterator(_root / "data")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(GameSaveManagerTest, AbsentKeysGiveDefaults) {
  ASSERT_TRUE(Store::SetInt("present", 8));
  // The capture starts after the set, so it covers the reads alone. A missing key is normal and
  // logs nothing, unlike an entry of another kind.
  engine::LogCapture log;
  EXPECT_EQ(Store::GetInt("absent"), 0);
  EXPECT_EQ(Store::GetFloat("absent"), 0.0f);
  EXPECT_EQ(Store::GetString("absent"), "");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Store::GetObject("absent")));
  EXPECT_FALSE(Store::Exists("absent"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameSaveManagerTest, ReadingAnotherKindGivesTheDefaultAndOneLogLine) {
  ASSERT_TRUE(Store::SetString("s", "12"));
  ASSERT_TRUE(Store::SetInt("i", 12));
  ASSERT_TRUE(Store::SetFloat("f", 12.0f));
  ASSERT_TRUE(Store::SetObject("p", SampleProfile()));
  struct Case {
    const char* name;
    std::function<bool()> readsDefault;
  };
  // No conversion takes place: the string "12" does not become 12, nor does 12.0f read as an int.
  const Case cases[] = {
      {"GetInt of a string", [] { return Store::GetInt("s") == 0; }},
      {"GetInt of a float", [] { return Store::GetInt("f") == 0; }},
      {"GetFloat of an int", [] { return Store::GetFloat("i") == 0.0f; }},
      {"GetString of an int", [] { return Store::GetString("i").empty(); }},
      {"GetString of a profile", [] { return Store::GetString("p").empty(); }},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the counts from adding up.
    engine::LogCapture log;
    EXPECT_TRUE(c.readsDefault()) << c.name;
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
  }
}

TEST_F(GameSaveManagerTest, FailedWriteReachesTheCallersAndKeepsTheOldFile) {
  ASSERT_TRUE(Store::SetString("name", "kept"));
  const std::vector<uint8_t> before = FileBytes();

  engine::LogCapture log;
  Store::SaveResult result, next;
  {
    // The simulated full disk lasts until the end of this block, so the later save can succeed.
    engine::ScopedFileFault full(engine::FileStep::Write, ENOSPC);
    // The write happens off the frame: the disk's answer is not known yet.
    EXPECT_TRUE(Store::SetString("name", "lost"));
    // Flush waits for the queued write, so it is the first call that can return the disk's error.
    result = Store::Flush();
    // Every save while the file stays behind says so, and the same failure is one line.
    next = Store::SetInt("coins", 3);
    EXPECT_FALSE(Store::Flush());
  }
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error.find("cannot write " + SavePath()), 0u) << result.error;
  EXPECT_EQ(next.error, result.error);
  // Two flushes and one set ran into the failure, yet only one line may be logged.
  EXPECT_EQ(log.Count("[save]"), 1u);
  EXPECT_EQ(Store::GetString("name"), "lost") << "memory keeps the change";
  // A failed write must leave the previous file whole.
  EXPECT_EQ(FileBytes(), before);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(_root / "data")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u) << "the temporary file is removed";
  // Until a save gets through, the end of the run can tell the file is behind.
  EXPECT_EQ(Store::unsavedError(), result.error);
  // The next save that can write, writes everything.
  Store::Save();
  // Save on its own only queues the write; Flush confirms that it got through, after which
  // unsavedError is empty again.
  ASSERT_TRUE(Store::Flush());
  EXPECT_EQ(Store::unsavedError(), "");
  Restart();
  EXPECT_EQ(Store::GetString("name"), "lost");
}

TEST_F(GameSaveManagerTest, UnexpectedRecordsOpenEmptyEvenWithARightChecksum) {
  // Each call converts a new sample profile, so a change made for one case cannot leak into
  // another.
  auto profileWith = [](auto change) {
    NrbfRecordPtr p = SampleProfile()->ToRecord();
    change(*p);
    return p;
  };
  // Only the class name of the root varies; the entry inside is valid.
  auto rootOf = [](const std::string& cls) {
    NrbfRecordPtr r = SaveDataRecord({ValueRecord("k", 1)});
    r->className = cls;
    return r;
  };
  NrbfRecordPtr nullEntry = SaveDataRecord({ValueRecord("k", 1), nullptr});
  // _size claims both slots, so the null one is an entry.
  std::get<NrbfRecordPtr>(nullEntry->members[1].value)->members[1].value = 2;
  NrbfRecordPtr extraMember = SaveDataRecord({ValueRecord("k", 1)});
  // A member beyond the two expected ones must be refused, not ignored.
  extraMember->Add("More", NrbfType::Int32, 1);
  NrbfRecordPtr nullKey = SaveDataRecord({ValueRecord("k", 1)});
  // The path runs from the root's Values to the list record, to its items, to the first entry and
  // to that entry's Key.
  std::get<std::vector<NrbfRecordPtr>>(
      std::get<NrbfRecordPtr>(nullKey->members[1].value)->members[0].value)[0]
      ->members[0]
      .value = std::monostate{};

  struct Case {
    const char* name;
    NrbfRecordPtr root;
  };
  const Case cases[] = {
      {"root of another class", rootOf("GameSaveManager+Other")},
      {"root with an extra member", extraMember},
      {"a null entry", nullEntry},
      {"an entry without a key", nullKey},
      {"a bool value", SaveDataRecord({ValueRecord("k", true)})},
      {"a bool array value", SaveDataRecord({ValueRecord("k", std::vector<bool>{true})})},
      {"a profile missing a member",
       SaveDataRecord(
           {ValueRecord("p", profileWith([](NrbfRecord& r) { r.members.pop_back(); }))})},
      {"a profile with a null design",
       SaveDataRecord({ValueRecord(
           "p", profileWith([](NrbfRecord& r) {
             // Member 5 holds the designs; the null is added after the three valid ones.
             std::get<std::vector<NrbfRecordPtr>>(r.members[5].value).push_back(nullptr);
           }))})},
      {"a profile whose coins are a float",
       SaveDataRecord({ValueRecord("p", profileWith([](NrbfRecord& r) {
                                     // Type and value change together, so the record can still be
                                     // written and is refused only for the kind of its coins.
                                     r.members[0].type = NrbfType::Single;
                                     r.members[0].value = 1.0f;
                                   }))})},
  };
  for (const Case& c : cases) {
    // With a matching checksum the file gets past that check, so only the look at its structure
    // can turn it away.
    WriteFile(SignedFile(*c.root));
    Restart();
    ASSERT_NE(Store::data(), nullptr) << c.name;
    EXPECT_EQ(EntryCount(), 0u) << c.name;
  }
  // The same path with a well-formed graph opens.
  WriteFile(SignedFile(*SaveDataRecord({ValueRecord("k", 1)})));
  // This counterpart uses the same helpers, so it shows that the refusals above come from the
  // altered records and not from how the files are built.
  Restart();
  EXPECT_EQ(Store::GetInt("k"), 1);
}

TEST_F(GameSaveManagerTest, SaltSettingReplacesTheBuiltInSalt) {
  // This entry is saved under the built-in salt, before any settings file exists.
  ASSERT_TRUE(Store::SetInt("coins", 3));
  // The stream used below does not create folders, so they must be there first.
  std::filesystem::create_directories(_root / "assets" / "settings");
  auto writeSettings = [&](const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next Restart reads it.
    std::ofstream(_root / "assets" / Store::SETTINGS_FILE) << text;
  };

  writeSettings(R"({"hashSalt": "Zz9!Zz9!Zz9!Zz9!Zz9!Zz9!Z"})");
  Restart();
  // The replacement has 25 characters, the length of the built-in salt.
  EXPECT_EQ(Store::hashSalt(), "Zz9!Zz9!Zz9!Zz9!Zz9!Zz9!Z");
  EXPECT_EQ(EntryCount(), 0u) << "a file made with another salt does not open";
  ASSERT_TRUE(Store::SetInt("coins", 4));
  Restart();
  EXPECT_EQ(Store::GetInt("coins"), 4);

  // A text of the wrong length, a value that is not a string and a file that is not JSON each fall
  // back to the built-in salt with one log line.
  const char* bad[] = {R"({"hashSalt": "short"})", R"({"hashSalt": 25})", "not json"};
  for (const char* text : bad) {
    writeSettings(text);
    // The capture must exist before Restart, because the settings are read there.
    engine::LogCapture log;
    Restart();
    EXPECT_EQ(Store::hashSalt(), Store::HASH) << text;
    EXPECT_EQ(log.Count("save.json"), 1u) << text;
  }
  // Settings without a salt entry also leave the built-in one in place.
  writeSettings("{}");
  Restart();
  EXPECT_EQ(Store::hashSalt(), Store::HASH);
}

TEST_F(GameSaveManagerTest, OperationsBeforeTheFirstLoadKeepTheFilesEntries) {
  ASSERT_TRUE(Store::SetInt("coins", 3));
  Store::ResetForTests();
  // The reset drops the device identity along with the data. Without setting it again, the
  // checksum would not match and the file would open empty.
  Store::SetDeviceIdentity(Device());
  EXPECT_EQ(Store::data(), nullptr);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Store::GetObject("coins")));
  // The set must bring in the file's entries before adding its own. Otherwise "level" would stand
  // alone, and the next write would lose "coins".
  ASSERT_TRUE(Store::SetInt("level", 2));
  EXPECT_EQ(Store::GetInt("coins"), 3);
  EXPECT_EQ(Store::GetInt("level"), 2);
}
