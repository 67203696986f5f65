// A merge's copy bytes: what they hold survives growing, moving and (for
// opened texts) the wiping that goes with every release.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tool/merge/merge_copies.h"

namespace {

std::string Held(const CopyBytes& bytes) { return {bytes.data(), bytes.size()}; }

TEST(CopyBytesTest, GrowingAndMovingKeepTheBytesOfPlainAndOpenedCopies)
{
    for (const bool secret : {false, true}) {
        SCOPED_TRACE(secret ? "opened texts" : "plain bytes");
        CopyBytes bytes;
        if (secret)
            bytes.HoldSecrets();
        std::string expected;
        // Past a large page, so that both kinds of memory are grown through.
        const std::string piece(100000, 'a');
        for (int i = 0; i < 30; ++i) {
            std::string part = piece;
            part[0] = static_cast<char>('A' + i);
            bytes.append(part.data(), part.size());
            expected += part;
        }
        ASSERT_EQ(Held(bytes), expected);

        // Moved along as copies are into a growing list.
        std::vector<CopyBytes> list;
        list.push_back(std::move(bytes));
        for (int i = 0; i < 8; ++i)
            list.emplace_back().append("x", 1);
        EXPECT_EQ(Held(list[0]), expected);
        EXPECT_EQ(bytes.size(), 0u);  // NOLINT(bugprone-use-after-move): left empty

        CopyBytes other;
        other.append("old", 3);
        other = std::move(list[0]);
        EXPECT_EQ(Held(other), expected);

        // Filled again: the room asked for, what was held dropped.
        other.Allocate(5);
        EXPECT_EQ(other.size(), 5u);
        other.append("tail", 4);
        EXPECT_EQ(Held(other).substr(5), "tail");
    }
}

}  // namespace
