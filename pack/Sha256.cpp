// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/Sha256.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t Rotate(uint32_t Value, int Bits) { return (Value >> Bits) | (Value << (32 - Bits)); }

}  // namespace

Sha256::Sha256()
    : State{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Compress(const unsigned char* Block) {
  uint32_t W[64];
  for (int I = 0; I < 16; ++I)
    W[I] = uint32_t(Block[4 * I]) << 24 | uint32_t(Block[4 * I + 1]) << 16 | uint32_t(Block[4 * I + 2]) << 8 |
           uint32_t(Block[4 * I + 3]);
  for (int I = 16; I < 64; ++I) {
    const uint32_t S0 = Rotate(W[I - 15], 7) ^ Rotate(W[I - 15], 18) ^ (W[I - 15] >> 3);
    const uint32_t S1 = Rotate(W[I - 2], 17) ^ Rotate(W[I - 2], 19) ^ (W[I - 2] >> 10);
    W[I] = W[I - 16] + S0 + W[I - 7] + S1;
  }
  uint32_t A = State[0], B = State[1], C = State[2], D = State[3];
  uint32_t E = State[4], F = State[5], G = State[6], H = State[7];
  for (int I = 0; I < 64; ++I) {
    const uint32_t T1 = H + (Rotate(E, 6) ^ Rotate(E, 11) ^ Rotate(E, 25)) + ((E & F) ^ (~E & G)) +
                        RoundConstants[I] + W[I];
    const uint32_t T2 = (Rotate(A, 2) ^ Rotate(A, 13) ^ Rotate(A, 22)) + ((A & B) ^ (A & C) ^ (B & C));
    H = G;
    G = F;
    F = E;
    E = D + T1;
    D = C;
    C = B;
    B = A;
    A = T1 + T2;
  }
  const uint32_t Worked[8] = {A, B, C, D, E, F, G, H};
  for (int I = 0; I < 8; ++I) State[I] += Worked[I];
}

void Sha256::Add(std::string_view Bytes) {
  TotalBytes += Bytes.size();
  const auto* Next = reinterpret_cast<const unsigned char*>(Bytes.data());
  size_t Left = Bytes.size();
  while (Left > 0) {
    const size_t Taken = std::min(Left, Pending.size() - PendingBytes);
    std::memcpy(Pending.data() + PendingBytes, Next, Taken);
    PendingBytes += Taken;
    Next += Taken;
    Left -= Taken;
    if (PendingBytes == Pending.size()) {
      Compress(Pending.data());
      PendingBytes = 0;
    }
  }
}

std::string Sha256::HexDigest() {
  const uint64_t Bits = TotalBytes * 8;
  // A one bit, zeros up to 56 bytes of the last block, the length in bits.
  std::string Tail(1, '\x80');
  Tail.append((PendingBytes < 56 ? 55 : 119) - PendingBytes, '\0');
  for (int I = 7; I >= 0; --I) Tail.push_back(static_cast<char>(Bits >> (8 * I)));
  Add(Tail);
  static const char Digits[] = "0123456789abcdef";
  std::string Hex;
  for (const uint32_t Word : State)
    for (int Shift = 28; Shift >= 0; Shift -= 4) Hex.push_back(Digits[(Word >> Shift) & 0xf]);
  return Hex;
}

std::string Sha256Hex(std::string_view Bytes) {
  Sha256 Hash;
  Hash.Add(Bytes);
  return Hash.HexDigest();
}

Result<std::string> Sha256OfFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) return Failure{"Could not read " + Path + ": " + std::strerror(errno) + ".", "Error"};
  Sha256 Hash;
  std::vector<char> Chunk(1 << 16);
  while (In) {
    In.read(Chunk.data(), static_cast<std::streamsize>(Chunk.size()));
    Hash.Add(std::string_view(Chunk.data(), static_cast<size_t>(In.gcount())));
  }
  if (In.bad()) return Failure{"Could not read " + Path + ".", "Error"};
  return Hash.HexDigest();
}
