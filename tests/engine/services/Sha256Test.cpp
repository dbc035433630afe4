#include "engine/services/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using engine::Sha256;

TEST(Sha256, KnownVectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [text, hex] : cases) EXPECT_EQ(Sha256::ToHex(Sha256::Hash(text)), hex);
}

TEST(Sha256, PiecesHashLikeTheWhole) {
  std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha256 h;
  h.Update(std::string_view(text).substr(0, 7));
  h.Update(std::string_view());
  h.Update(std::string_view(text).substr(7));
  EXPECT_EQ(h.Final(), Sha256::Hash(text));
}

namespace {

std::string Pattern(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 23);
  }
  return s;
}

}  // namespace

// Stored files (the device id, the saves' binding, the board's user digests) hold these
// digests, so ours must be OpenSSL's byte for byte: every length around the block edges, fed
// whole and in uneven pieces.
TEST(Sha256, MatchesOpenSslAtEveryLengthAndSplit) {
  // With the processor's SHA instructions (where it has them) and with the portable rounds.
  for (bool instructions : {true, false}) {
    Sha256::AllowShaInstructions(instructions);
    SCOPED_TRACE(Sha256::UsesShaInstructions() ? "SHA instructions" : "portable rounds");
    for (size_t n = 0; n <= 300; ++n) {
      std::string text = Pattern(n, static_cast<uint32_t>(n));
      unsigned char ref[SHA256_DIGEST_LENGTH];
      SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), ref);
      Sha256::Digest whole = Sha256::Hash(text);
      ASSERT_EQ(0, std::memcmp(whole.data(), ref, sizeof ref)) << "length " << n;
      Sha256 pieces;
      for (size_t at = 0, step = 1; at < n; at += step, step = step * 3 % 71 + 1)
        pieces.Update(std::string_view(text).substr(at, step));
      ASSERT_EQ(pieces.Final(), whole) << "length " << n << " in pieces";
    }
  }
  Sha256::AllowShaInstructions(true);
}

TEST(Sha256, HmacMatchesOpenSsl) {
  // Keys shorter than, as long as and longer than the block (hashed first), and empty ones.
  for (size_t keyLength : {0, 1, 20, 63, 64, 65, 131}) {
    for (size_t messageLength : {0, 1, 55, 56, 64, 200}) {
      std::string key = Pattern(keyLength, 7), message = Pattern(messageLength, 11);
      unsigned char ref[EVP_MAX_MD_SIZE];
      unsigned int refLength = 0;
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), ref, &refLength);
      Sha256::Digest mac = Sha256::Hmac(key, message);
      ASSERT_EQ(refLength, mac.size());
      EXPECT_EQ(0, std::memcmp(mac.data(), ref, refLength))
          << "key " << keyLength << ", message " << messageLength;
    }
  }
}

TEST(Sha256, EqualityAndRandomBytes) {
  EXPECT_TRUE(engine::ConstantTimeEqual("", ""));
  EXPECT_TRUE(engine::ConstantTimeEqual("token.abc", "token.abc"));
  EXPECT_FALSE(engine::ConstantTimeEqual("token.abc", "token.abd"));
  EXPECT_FALSE(engine::ConstantTimeEqual("token.abc", "token.ab"));
  EXPECT_FALSE(engine::ConstantTimeEqual(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
  // More than one call's worth of the system's source, and two draws never alike.
  std::vector<uint8_t> a(1000), b(1000);
  ASSERT_TRUE(engine::SecureRandomBytes(a));
  ASSERT_TRUE(engine::SecureRandomBytes(b));
  EXPECT_NE(a, b);
  EXPECT_NE(std::count(a.begin() + 256, a.end(), 0), 744)
      << "the part past the first call is filled";
  EXPECT_TRUE(engine::SecureRandomBytes({}));
}
