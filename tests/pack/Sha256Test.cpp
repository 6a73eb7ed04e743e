// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 against the test vectors of FIPS 180-4 (NIST's examples), also fed in pieces
// that cross the 64-byte blocks, and a file.
#include <gtest/gtest.h>

#include "pack/Sha256.h"
#include "tests/testkit/TestHome.h"

namespace {

struct Vector {
  std::string Message;
  std::string Digest;
};

const Vector Vectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, PublishedVectorsWholeAndInPieces) {
  for (const Vector& V : Vectors) {
    EXPECT_EQ(Sha256Hex(V.Message), V.Digest) << V.Message.size() << " bytes";
    Sha256 Pieces;
    for (size_t At = 0, Step = 1; At < V.Message.size(); At += Step, Step = Step % 97 + 1)
      Pieces.Add(std::string_view(V.Message).substr(At, Step));
    EXPECT_EQ(Pieces.HexDigest(), V.Digest) << V.Message.size() << " bytes in pieces";
  }
}

TEST(Sha256, FileAsAStreamAndAMissingFile) {
  const std::string Path = TestHomeFolder() + "/million";
  WriteWholeFile(Path, std::string(1000000, 'a'));
  const Result<std::string> Digest = Sha256OfFile(Path);
  ASSERT_TRUE(Digest.Ok());
  EXPECT_EQ(Digest.Value(), Vectors[4].Digest);
  const Result<std::string> Missing = Sha256OfFile(TestHomeFolder() + "/none");
  ASSERT_FALSE(Missing.Ok());
  EXPECT_NE(Missing.Problem().Text.find("none: No such file"), std::string::npos) << Missing.Problem().Text;
}

}  // namespace
