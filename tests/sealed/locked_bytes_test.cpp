// Secret blocks: on pages of their own (a lock is per page and does not stack,
// so giving back one block must not unlock another's page), zeroed when made,
// and the wipe a compiler may not drop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "sealed/locked_bytes.h"

namespace {

TEST(LockedBytes, EachBlockHasPagesOfItsOwnAndStartsZeroed)
{
    std::vector<std::unique_ptr<LockedBytes>> blocks;
    for (std::size_t size : {1u, 32u, 257u, 5000u})
        blocks.push_back(std::make_unique<LockedBytes>(size));
    constexpr std::uintptr_t kSmallestPage = 4096;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto start = reinterpret_cast<std::uintptr_t>(blocks[i]->Data());
        EXPECT_EQ(0u, start % kSmallestPage) << "block " << i << " starts inside a page";
        for (std::size_t at = 0; at < blocks[i]->Size(); ++at)
            ASSERT_EQ(0, blocks[i]->Data()[at]);
        std::memset(blocks[i]->Data(), 0x5A, blocks[i]->Size());
    }
    // A block given back leaves the others' bytes (and pages) alone.
    blocks.erase(blocks.begin() + 1);
    for (const auto& block : blocks)
        EXPECT_EQ(0x5A, block->Data()[block->Size() - 1]);
}

TEST(LockedBytes, WipeLeavesOnlyZeros)
{
    unsigned char secret[100];
    std::memset(secret, 'k', sizeof secret);
    WipeSecret(secret + 10, 80);
    for (std::size_t at = 0; at < sizeof secret; ++at)
        EXPECT_EQ(at < 10 || at >= 90 ? 'k' : 0, secret[at]) << at;
}

}  // namespace
