#include "engine/services/Sha256.h"

#include <gtest/gtest.h>

#include <string>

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
