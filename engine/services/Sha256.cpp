#include "engine/services/Sha256.h"

#include <openssl/evp.h>

#include <cassert>
#include <cstdlib>

namespace engine {

namespace {

EVP_MD_CTX* Ctx(void* p) {
  return static_cast<EVP_MD_CTX*>(p);
}

[[noreturn]] void Abort() {
  // Only an allocation failure inside OpenSSL gets here; a wrong digest would be worse.
  std::abort();
}

}  // namespace

Sha256::Sha256() : _ctx(EVP_MD_CTX_new()) {
  if (!_ctx || EVP_DigestInit_ex(Ctx(_ctx), EVP_sha256(), nullptr) != 1) Abort();
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(Ctx(_ctx));
}

void Sha256::Update(std::span<const uint8_t> bytes) {
  assert(!_final);
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(Ctx(_ctx), bytes.data(), bytes.size()) != 1) Abort();
}

void Sha256::Update(std::string_view text) {
  Update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Sha256::Digest Sha256::Final() {
  assert(!_final);
  _final = true;
  Digest d{};
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(Ctx(_ctx), d.data(), &n) != 1 || n != d.size()) Abort();
  return d;
}

Sha256::Digest Sha256::Hash(std::span<const uint8_t> bytes) {
  Sha256 h;
  h.Update(bytes);
  return h.Final();
}

Sha256::Digest Sha256::Hash(std::string_view text) {
  Sha256 h;
  h.Update(text);
  return h.Final();
}

std::string Sha256::ToHex(const Digest& digest) {
  static const char* DIGITS = "0123456789abcdef";
  std::string s;
  s.reserve(digest.size() * 2);
  for (uint8_t b : digest) {
    s.push_back(DIGITS[b >> 4]);
    s.push_back(DIGITS[b & 15]);
  }
  return s;
}

}  // namespace engine
