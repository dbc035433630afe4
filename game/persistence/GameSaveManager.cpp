/*
 * Keeps a record of keyed entries in memory and mirrors it in one checksummed file. The setters
 * and deletes change the record and end in Save, which encodes it at once and queues the bytes for
 * the background writer; the outcome returns later through the shared Store. Loading runs the
 * other way: Check parses the bytes, rebuilds the entries and compares the checksum before Load
 * accepts them. ToRecords and FromRecords are the two directions of the conversion and must agree
 * on names, types and member order. The salt and device identity feed the checksum, so both must
 * be in place before a load.
 */
#include "game/persistence/GameSaveManager.h"

#include <cerrno>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"
#include "engine/services/DeviceIdentity.h"
#include "engine/services/NrbfList.h"
#include "engine/services/NrbfReader.h"
#include "engine/services/NrbfWriter.h"
#include "engine/services/Sha256.h"
#include "game/persistence/Profile.h"

namespace game {

namespace {

using engine::NrbfRecord;
using engine::NrbfRecordPtr;
using engine::NrbfType;
using SaveData = GameSaveManager::SaveData;
using SaveObject = GameSaveManager::SaveObject;
using SaveResult = GameSaveManager::SaveResult;

constexpr size_t SALT_LENGTH = 25;

// The state behind all the static methods. It is reached through S(), whose local static is built
// on first use, so no start-up order between source files matters.
struct Store {
  // No value means nothing was loaded yet, which differs from a loaded record without entries.
  // Changing calls load first in that case; the getters just answer with their defaults.
  std::optional<SaveData> data;
  bool _locked = false;
  std::shared_ptr<engine::DeviceIdentity> device;
  std::optional<std::string> salt;
  std::string unsaved;  ///< why the file is behind the record, since the last failed save
  /// Bumped when the store is reset: a write queued before must not report.
  uint64_t generation = 0;
};

Store& S() {
  static Store s;
  return s;
}

// Resolved on first use and then kept, until SetDeviceIdentity or ResetForTests replaces or clears
// it.
engine::DeviceIdentity& Device() {
  Store& s = S();
  if (!s.device) s.device = engine::DeviceIdentity::System();
  return *s.device;
}

// Bytes of 0x80 and up fail whether char is signed (negative, so below 0x20) or unsigned (above
// 0x7E). The length is counted in bytes.
bool IsSalt(const std::string& s) {
  if (s.size() != SALT_LENGTH) return false;
  for (char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// Falls back to HASH in every failing case, so a usable salt always comes back. A missing file or
// a missing "hashSalt" key is normal and stays silent; an unreadable or malformed setting is
// logged.
std::string ReadSalt() {
  std::string path = engine::Application::dataPath() + "/" + GameSaveManager::SETTINGS_FILE;
  engine::FileReadResult file =
      engine::FileService::ReadWhole(path, engine::FileService::MAX_SETTINGS_BYTES);
  if (file.status == engine::FileReadResult::Status::Missing) return GameSaveManager::HASH;
  if (!file) {
    engine::Log::Error("save", file.error + "; using the built-in salt");
    return GameSaveManager::HASH;
  }
  // The false argument turns exceptions off: bad JSON yields a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(file.data, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::Log::Error("save", path + ": not a JSON object; using the built-in salt");
    return GameSaveManager::HASH;
  }
  auto it = doc.find("hashSalt");
  if (it == doc.end()) return GameSaveManager::HASH;
  if (!it->is_string() || !IsSalt(it->get<std::string>())) {
    engine::Log::Error(
        "save", path + ": hashSalt: not 25 printable ASCII characters; using the built-in salt");
    return GameSaveManager::HASH;
  }
  return it->get<std::string>();
}

/// Characters outside ASCII count once each as '?', as an ASCII encoder would write them.
std::string Ascii(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The lead byte gives the length of the UTF-8 sequence, and the loop below skips only
    // continuation bytes that are really there. So C3 A9 becomes one '?', while the cut-off
    // sequence E2 82 followed by 'A' becomes "?A". A stray continuation byte has length 1 and
    // gives its own '?'.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    size_t j = i + 1;
    while (j < s.size() && j < i + n && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    out.push_back('?');
    i = j;
  }
  return out;
}

// ---- SaveData <-> record ----------------------------------------------------------------------

class ToRecords {
 public:
  NrbfRecordPtr Data(const SaveData& data) {
    std::vector<NrbfRecordPtr> items;
    items.reserve(data.Values.size());
    for (const SaveData::SaveValue& v : data.Values) items.push_back(Value(v));
    auto root = std::make_shared<NrbfRecord>();
    root->className = GameSaveManager::SAVE_DATA_CLASS;
    root->libraryName = GameSaveManager::LIBRARY;
    // Taken before the call below because items is moved from in the same argument list, where the
    // order of evaluation is not fixed.
    auto count = static_cast<int32_t>(items.size());
    root->Add("Checksum", NrbfType::String, data.Checksum)
        .Add("Values", NrbfType::SystemClass,
             engine::NrbfList::Make(GameSaveManager::SAVE_VALUE_CLASS, GameSaveManager::LIBRARY,
                                    std::move(items), count),
             engine::NrbfList::ClassName(GameSaveManager::SAVE_VALUE_CLASS,
                                         GameSaveManager::LIBRARY));
    return root;
  }

 private:
  NrbfRecordPtr Value(const SaveData::SaveValue& v) {
    auto r = std::make_shared<NrbfRecord>();
    r->className = GameSaveManager::SAVE_VALUE_CLASS;
    r->libraryName = GameSaveManager::LIBRARY;
    r->Add("Key", NrbfType::String, v.Key).Add("Value", NrbfType::Object, Object(v.Value));
    return r;
  }

  // Maps each alternative to its record value. An empty entry and a null profile pointer both
  // become null, so after a reload they can't be told apart.
  engine::NrbfValue Object(const SaveObject& o) {
    if (const auto* i = std::get_if<int32_t>(&o)) return *i;
    if (const auto* f = std::get_if<float>(&o)) return *f;
    if (const auto* s = std::get_if<std::string>(&o)) return *s;
    if (const auto* p = std::get_if<std::shared_ptr<Profile>>(&o)) {
      if (!*p) return std::monostate{};
      // One profile stored under two keys stays one object, as reference semantics would have it.
      NrbfRecordPtr& r = _profiles[p->get()];
      if (!r) r = (*p)->ToRecord();
      return r;
    }
    if (const auto* r = std::get_if<NrbfRecordPtr>(&o)) return *r;
    return std::monostate{};
  }

  // Profile records already made in this pass, by address. The map lives as long as one ToRecords
  // object, and Serialize makes a new one per call, so a profile changed between two saves is
  // converted afresh.
  std::map<const Profile*, NrbfRecordPtr> _profiles;
};

class FromRecords {
 public:
  /// The record, or none (with `error`) when the graph is not a SaveData.
  std::optional<SaveData> Data(const NrbfRecord& root, std::string& checksum) {
    if (root.className != GameSaveManager::SAVE_DATA_CLASS ||
        root.libraryName != GameSaveManager::LIBRARY || root.members.size() != 2)
      return Fail("the root is not a " + std::string(GameSaveManager::SAVE_DATA_CLASS));
    const engine::NrbfMember& sum = root.members[0];
    const engine::NrbfMember& values = root.members[1];
    if (sum.name != "Checksum" || sum.type != NrbfType::String || values.name != "Values" ||
        values.type != NrbfType::SystemClass)
      return Fail("unexpected members of the root");
    const auto* list = std::get_if<NrbfRecordPtr>(&values.value);
    if (!list || !*list) return Fail("no value list");
    auto items = engine::NrbfList::Items(**list, GameSaveManager::SAVE_VALUE_CLASS);
    const engine::NrbfMember* slots = (*list)->Find("_items");
    // The order of the test matters: slots is dereferenced only once the list has been accepted.
    // The library name is checked here in addition to the class name that Items was given.
    if (!items || slots->libraryName != GameSaveManager::LIBRARY)
      return Fail("the value list is not a list of values");

    SaveData data;
    // The checksum goes to the caller, not into the record, whose Checksum stays empty until the
    // next Encode. A null checksum leaves the caller's text empty, which can't match a computed
    // one.
    if (const auto* s = std::get_if<std::string>(&sum.value)) checksum = *s;
    data.Values.reserve(items->size());
    for (const NrbfRecordPtr& item : *items) {
      if (!item) return Fail("a null entry");
      std::optional<SaveData::SaveValue> v = Value(*item);
      // Value has already set the error text. A single bad entry refuses the whole record, so a
      // load never yields part of the entries.
      if (!v) return std::nullopt;
      data.Values.push_back(std::move(*v));
    }
    return data;
  }

  std::string error;

 private:
  std::optional<SaveData> Fail(std::string e) {
    error = std::move(e);
    return std::nullopt;
  }

  std::optional<SaveData::SaveValue> Value(const NrbfRecord& r) {
    if (r.className != GameSaveManager::SAVE_VALUE_CLASS ||
        r.libraryName != GameSaveManager::LIBRARY || r.members.size() != 2 ||
        r.members[0].name != "Key" || r.members[0].type != NrbfType::String ||
        r.members[1].name != "Value" || r.members[1].type != NrbfType::Object) {
      error = "an entry is not a " + std::string(GameSaveManager::SAVE_VALUE_CLASS);
      return std::nullopt;
    }
    const auto* key = std::get_if<std::string>(&r.members[0].value);
    if (!key) {
      error = "an entry without a key";
      return std::nullopt;
    }
    const engine::NrbfValue& v = r.members[1].value;
    SaveObject o;
    if (const auto* i = std::get_if<int32_t>(&v)) {
      o = *i;
    } else if (const auto* f = std::get_if<float>(&v)) {
      o = *f;
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      o = *s;
    } else if (const auto* p = std::get_if<NrbfRecordPtr>(&v)) {
      if (!*p) {
        o = std::monostate{};
      } else if ((*p)->className == Profile::CLASS_NAME &&
                 (*p)->libraryName == GameSaveManager::LIBRARY) {
        // Two entries that refer to the same record receive the same Profile, so a change made
        // through one key shows under the other. A failed conversion leaves the slot null, which
        // the next test reports.
        std::shared_ptr<Profile>& profile = _profiles[p->get()];
        if (!profile) profile = Profile::FromRecord(**p);
        if (!profile) {
          error = "entry \"" + *key + "\": a damaged profile";
          return std::nullopt;
        }
        o = profile;
      } else {
        // Records of other classes, or of a profile class from another library, are kept as read,
        // and the next save writes them out again.
        o = *p;
      }
    } else if (!std::holds_alternative<std::monostate>(v)) {
      error = "entry \"" + *key + "\": a value of a kind the store does not hold";
      return std::nullopt;
    }
    return SaveData::SaveValue(*key, std::move(o));
  }

  std::map<const NrbfRecord*, std::shared_ptr<Profile>> _profiles;
};

// Logs a failure and passes the result on, so a caller can report and store it in one expression.
SaveResult Written(SaveResult r) {
  if (!r) engine::Log::Error("save", r.error);
  return r;
}

/// Hands the file's new bytes to the file writer. The outcome comes back on a later frame (at
/// once without threads) as `unsaved`: what the next save and the end of the run report.
void Replace(std::span<const uint8_t> bytes) {
  // Captured by value, so that the callback can compare the generation at queueing time with the
  // one at completion. After a reset they differ and the old outcome is dropped.
  const uint64_t generation = S().generation;
  engine::FileService::ReplaceInBackground(GameSaveManager::FilePath(),
                                           std::string(bytes.begin(), bytes.end()),
                                           [generation](const engine::FileWriteResult& result) {
                                             Store& s = S();
                                             if (s.generation != generation) return;
                                             // A lasting failure (a full disk) is one line, however
                                             // many saves meet it.
                                             if (!result && result.error != s.unsaved)
                                               engine::Log::Error("save", result.error);
                                             // Must follow the comparison above, which needs the
                                             // previous error to tell a repeated failure from a
                                             // new one. A success stores an empty text and so
                                             // clears an earlier failure.
                                             s.unsaved = result.error;
                                           });
}

}  // namespace

// ---- operations ------------------------------------------------------------------------------

void GameSaveManager::Initialize() {
  Store& s = S();
  // Read before Load, since checking the file hashes with this salt. Calling Initialize again also
  // picks up a changed setting, which hashSalt() alone would not.
  s.salt = ReadSalt();
  s._locked = false;
  // A save killed half-way leaves its temporary; older builds named them ".save.dat.XXXXXX".
  engine::FileService::RemoveStaleTemporaries(FilePath(),
                                              {"." + std::string(SAVE_NAME) + ".XXXXXX"});
  Load();
}

// Every path leaves a record in the store, possibly an empty one. The callers that load on demand
// rely on this when they dereference s.data right afterwards.
void GameSaveManager::Load() {
  // A save still on its way must land before the file is read back (a new title menu's
  // manager reads it again).
  engine::FileService::FlushWrites();
  Store& s = S();
  engine::FileReadResult file = engine::FileService::ReadWhole(FilePath(), MAX_FILE_BYTES);
  if (file.status == engine::FileReadResult::Status::Missing) {
    // A first run creates the file at once, with zero bytes. Check classes such a file as Empty
    // rather than Damaged.
    RenewSave();
    return;
  }
  if (!file) {
    // Not a damaged save but a file that cannot be one (a link to a device, a huge file, an
    // unreadable one): worth a line, unlike a save that fails its check.
    engine::Log::Warning("save", file.error + "; starting with an empty store");
    s.data = SaveData{};
    return;
  }
  FileCheck check = Check(file.bytes());
  // A record whose checksum does not match is dropped even though it parsed. The file itself is
  // not touched here; it keeps its content until the next write.
  s.data = check.state == FileCheck::State::Valid ? std::move(*check.record) : SaveData{};
}

SaveResult GameSaveManager::Save() {
  Store& s = S();
  // Tested before the load, so a locked store neither reads nor writes here. The empty result
  // counts as success, and a caller can't tell it from a real save.
  if (s._locked) return {};
  if (!s.data) Load();
  // Encodes the stored record itself, not a copy, so its Checksum is updated as a side effect.
  engine::NrbfResult<std::vector<uint8_t>> bytes = Encode(*s.data);
  if (!bytes) {
    s.unsaved = Written({"cannot encode " + FilePath() + ": " + bytes.error}).error;
    return {s.unsaved};
  }
  Replace(*bytes.value);
  // The disk's answer to this write comes later; the caller learns what is known now: that
  // the file is still behind the record since an earlier write failed (without threads, this
  // write's own failure).
  return {s.unsaved};
}

SaveResult GameSaveManager::Flush() {
  engine::FileService::FlushWrites();
  return {S().unsaved};
}

const std::string& GameSaveManager::unsavedError() {
  return S().unsaved;
}

// Queues zero bytes instead of an encoded record without entries; both read back as an empty
// store.
SaveResult GameSaveManager::RenewSave() {
  Store& s = S();
  s.data = SaveData{};
  Replace({});
  return {s.unsaved};
}

// Unlocking writes nothing by itself. Entries deleted while locked are gone from memory at once,
// but leave the file only with the next save.
void GameSaveManager::Lock(bool state) {
  S()._locked = state;
}

// Also false before the first load. Writes still waiting play no part in the answer;
// unsavedError() tells of failed ones.
bool GameSaveManager::IsDirty() {
  const Store& s = S();
  return s.data && !s.data->Values.empty();
}

SaveResult GameSaveManager::SetObject(const std::string& key, SaveObject value) {
  Store& s = S();
  if (s._locked) return {};
  // Before any load there is nothing to add to; the file's entries must not be lost.
  if (!s.data) Load();
  bool found = false;
  // Only the first match is replaced, the same one GetObject finds. Should a file hold a key
  // twice, the later entry stays hidden until Delete removes both.
  for (SaveData::SaveValue& v : s.data->Values) {
    if (v.Key == key) {
      v.Value = std::move(value);
      found = true;
      break;
    }
  }
  if (!found) s.data->Values.emplace_back(key, std::move(value));
  return Save();
}

SaveResult GameSaveManager::SetString(const std::string& key, std::string value) {
  return SetObject(key, std::move(value));
}

SaveResult GameSaveManager::SetInt(const std::string& key, int32_t value) {
  return SetObject(key, value);
}

// The parameter type decides the stored kind. After SetFloat("x", 3) the entry holds a float, so
// GetInt("x") returns 0 and logs a warning instead of converting.
SaveResult GameSaveManager::SetFloat(const std::string& key, float value) {
  return SetObject(key, value);
}

// Returns a copy of the value, but a profile or record is copied as a shared pointer. Changing the
// object behind it changes the stored entry too, without writing the file; that takes a Save.
SaveObject GameSaveManager::GetObject(const std::string& key) {
  const Store& s = S();
  if (!s.data) return {};
  for (const SaveData::SaveValue& v : s.data->Values)
    if (v.Key == key) return v.Value;
  return {};
}

namespace {

// The case numbers are the positions of the alternatives in SaveObject, so reordering that variant
// means reordering these.
const char* KindName(const SaveObject& o) {
  switch (o.index()) {
    case 0:
      return "nothing";
    case 1:
      return "an integer";
    case 2:
      return "a float";
    case 3:
      return "a string";
    case 4:
      return "a profile";
    default:
      return "a record";
  }
}

// GetObject gives the same answer for an absent key and for an entry holding nothing. The call to
// Exists separates them: an absent key returns the fallback silently, while an empty entry is
// logged as a wrong kind.
template <class T>
T GetAs(const std::string& key, const char* op, const char* kind, T fallback) {
  SaveObject o = GameSaveManager::GetObject(key);
  if (const T* v = std::get_if<T>(&o)) return *v;
  if (GameSaveManager::Exists(key))
    engine::Log::Warning("save", std::string(op) + "(\"" + key + "\"): the entry holds " +
                                     KindName(o) + ", not " + kind);
  return fallback;
}

}  // namespace

std::string GameSaveManager::GetString(const std::string& key) {
  return GetAs<std::string>(key, "GetString", "a string", std::string());
}

int32_t GameSaveManager::GetInt(const std::string& key) {
  return GetAs<int32_t>(key, "GetInt", "an integer", 0);
}

float GameSaveManager::GetFloat(const std::string& key) {
  return GetAs<float>(key, "GetFloat", "a float", 0.0f);
}

// An entry that holds nothing still exists; only the key counts.
bool GameSaveManager::Exists(const std::string& key) {
  const Store& s = S();
  if (!s.data) return false;
  for (const SaveData::SaveValue& v : s.data->Values)
    if (v.Key == key) return true;
  return false;
}

SaveResult GameSaveManager::Delete(const std::string& key) {
  Store& s = S();
  if (!s.data) Load();
  // Removes duplicates as well, since erasing only the first match would bring a hidden later
  // entry to light.
  std::erase_if(s.data->Values, [&key](const SaveData::SaveValue& v) { return v.Key == key; });
  return Save();
}

// Goes through Save, so the file receives a record with no entries and a valid checksum, and a
// locked store keeps its file.
SaveResult GameSaveManager::DeleteAll() {
  Store& s = S();
  if (!s.data) Load();
  s.data->Values.clear();
  return Save();
}

std::string GameSaveManager::GetHashString(std::span<const uint8_t> bytes) {
  engine::DeviceIdentity& device = Device();
  // The order of these parts is part of the file format: changing it, or any one part, makes
  // existing saves fail their check.
  std::string salted = std::to_string(device.GraphicsDeviceId()) + hashSalt() +
                       device.UniqueIdentifier() + SAVE_NAME;
  engine::Sha256 sha;
  sha.Update(bytes);
  sha.Update(Ascii(salted));
  engine::Sha256::Digest digest = sha.Final();
  std::string text;
  text.reserve(96);
  // The numbers are joined without padding or separators, so digest bytes 7, 200 and 15 give
  // "720015". With 32 bytes of at most three digits, the text never exceeds the 96 characters
  // reserved.
  for (uint8_t b : digest) text += std::to_string(b);
  return text;
}

engine::NrbfResult<std::vector<uint8_t>> GameSaveManager::Serialize(const SaveData& data) {
  NrbfRecordPtr root = ToRecords().Data(data);
  return engine::NrbfWriter::Write(*root);
}

// Serializes twice because the checksum can't cover itself: the first pass, with an empty
// checksum, gives the bytes to hash, and the second includes the result. Check repeats the first
// pass, so the field must be an empty string here too. If the first pass fails, the checksum stays
// empty.
engine::NrbfResult<std::vector<uint8_t>> GameSaveManager::Encode(SaveData& data) {
  data.Checksum.clear();
  engine::NrbfResult<std::vector<uint8_t>> plain = Serialize(data);
  if (!plain) return plain;
  data.Checksum = GetHashString(*plain.value);
  return Serialize(data);
}

GameSaveManager::FileCheck GameSaveManager::Check(std::span<const uint8_t> bytes) {
  FileCheck check;
  if (bytes.empty()) return check;
  // Set ahead of the parsing so that each early return below reports Damaged; only the final
  // comparison replaces it.
  check.state = FileCheck::State::Damaged;
  engine::NrbfResult<NrbfRecordPtr> read = engine::NrbfReader::Read(bytes);
  if (!read) {
    check.error = read.error;
    return check;
  }
  NrbfRecord& root = **read.value;
  FromRecords from;
  // Copies the checksum out before the root's own member is emptied below.
  check.record = from.Data(root, check.checksum);
  if (!check.record) {
    check.error = from.error;
    return check;
  }
  // B is the graph as read with the checksum emptied: the file itself minus its checksum text.
  root.members[0].value = std::string();
  // Writes the graph as read, not one rebuilt from the entries, so the conversion to Profile and
  // back can't influence the checksum.
  engine::NrbfResult<std::vector<uint8_t>> plain = engine::NrbfWriter::Write(root);
  if (!plain) {
    check.error = plain.error;
    // Keeps the rule that a Damaged result carries no record, while a mismatch still does.
    check.record.reset();
    return check;
  }
  check.state = GetHashString(*plain.value) == check.checksum ? FileCheck::State::Valid
                                                              : FileCheck::State::ChecksumMismatch;
  return check;
}

std::string GameSaveManager::FilePath() {
  return engine::Application::persistentDataPath() + "/" + SAVE_NAME;
}

// Reads the settings on first use and caches the answer, so hashing works even without Initialize.
// The reference points into the store and a reset ends its validity.
const std::string& GameSaveManager::hashSalt() {
  Store& s = S();
  if (!s.salt) s.salt = ReadSalt();
  return *s.salt;
}

// Points at the live record, so later changes show through it. Don't keep it across ResetForTests,
// which destroys the record.
const GameSaveManager::SaveData* GameSaveManager::data() {
  const Store& s = S();
  return s.data ? &*s.data : nullptr;
}

// Affects checksums made from now on. The record in memory is not checked again; a later Load
// verifies the file against the new identity.
void GameSaveManager::SetDeviceIdentity(std::shared_ptr<engine::DeviceIdentity> identity) {
  S().device = std::move(identity);
}

void GameSaveManager::ResetForTests() {
  engine::FileService::FlushWrites();
  Store& s = S();
  // Makes any callback still to come from an earlier write return early, so it can't put its error
  // into the cleared store.
  ++s.generation;
  s.data.reset();
  s._locked = false;
  s.device.reset();
  s.salt.reset();
  s.unsaved.clear();
}

}  // namespace game
