// The bytes the tool writes, as the characters a console is handed, piece by piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/console/console_text.h"

namespace {

std::u16string DecodeInPieces(ConsoleEncoding encoding, const std::vector<std::string>& pieces)
{
    ConsoleTextDecoder decoder(encoding);
    std::u16string text;
    for (const std::string& piece : pieces)
        text += decoder.Decode(piece);
    return text + decoder.Finish();
}

TEST(ConsoleTextTest, Utf8BecomesTheSameCharactersHoweverItIsCut)
{
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        std::u16string shown;
    } cases[] = {
        {"plain",
         {"Caf\xc3\xa9 au lait \xe2\x80\x93 \xe2\x82\xac"
          "5\n"},
         u"Café au lait – €5\n"},
        {"cut inside a letter", {"Caf\xc3", "\xa9"}, u"Café"},
        {"cut inside the euro sign", {"\xe2", "\x82", "\xac"}, u"€"},
        {"beyond the first plane", {"\xf0\x9f\x98", "\x80!"}, u"\U0001F600!"},
        {"a stray continuation byte", {"a\x80z"}, u"a\uFFFDz"},
        {"a sequence broken off", {"\xe2\x82z"}, u"\uFFFDz"},
        {"overlong and surrogate forms",
         {"\xc0\xaf\xed\xa0\x80"},
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut at the very end", {"ok\xe2\x82"}, u"ok\uFFFD"},
        {"Windows-1252 bytes are not UTF-8", {"Caf\xe9"}, u"Caf\uFFFD"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(DecodeInPieces(ConsoleEncoding::Utf8, test.pieces) == test.shown);
    }
}

TEST(ConsoleTextTest, Windows1252IsOneCharacterPerByteAndSwitchingFinishesTheLastSequence)
{
    EXPECT_TRUE(DecodeInPieces(ConsoleEncoding::Windows1252, {"Caf\xe9 au lait \x96 \x80"
                                                              "5\r\n\x81"}) ==
                u"Café au lait – €5\r\n\u0081");

    ConsoleTextDecoder decoder;
    std::u16string text = decoder.Decode("x\xc3");
    text += decoder.SwitchTo(ConsoleEncoding::Windows1252);
    text += decoder.Decode("\xe9");
    EXPECT_TRUE(text == u"x\uFFFDé");
}

}  // namespace
