// Text group sets in both file forms, "ALL", and every message.
#include "support/game/GameTestSupport.h"

#include "game/TextGroupSet.h"
#include "lang/Throwable.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game_test;

namespace {

using tvhtest::messageOf;

// en_EN and fi_FI, keys A and B.
Bytes currentFile() {
    // The current form puts the language list, the key list and one TXGP per language inside a
    // TEXT chunk, and the TXGPs follow the list order; the NOTE chunk between them has a tag the
    // reader steps over.
    Bytes text;
    text.i16(1);
    text.chunk("LDAT", Bytes().i16(2).utf("en_EN").utf("fi_FI"));
    text.chunk("NOTE", Bytes().utf("skipped"));
    text.chunk("LIDS", Bytes().i16(2).utf("A").utf("B"));
    text.chunk("TXGP", Bytes().utf("Hello").utf("Bye"));
    text.chunk("TXGP", Bytes().utf("Hei").utf("Hei hei"));
    Bytes chunks;
    chunks.chunk("HEAD", Bytes().i32(7));
    chunks.chunk("TEXT", text);
    return chunks.container();
}

// The older form; the offset of fi_FI points past padding after en_EN's texts.
Bytes olderFile() {
    Bytes langs;
    langs.u8(2).utf("en_EN").utf("fi_FI");
    Bytes en, fi;
    en.utf("Hello").utf("Bye");
    fi.utf("Hei").utf("Hei hei");
    Bytes f;
    // The older form starts with a zero byte and the byte length of the language block, taken from
    // the block built above so the two always agree.
    f.u8(0).i32(static_cast<int64_t>(langs.data.size())).raw(langs);
    f.i16(2).utf("A").utf("B");
    // entry 0: from its end over entry 1 (4 bytes) to en's texts
    f.i32(4);
    // entry 1: from its end over en's texts and 3 bytes of padding
    f.i32(static_cast<int64_t>(en.data.size()) + 3);
    // Three bytes of 9 sit between the two groups, so fi_FI reads right only if its offset is
    // followed, not if the groups are read back to back.
    f.raw(en).u8(9).u8(9).u8(9).raw(fi);
    return f;
}

struct TextFixture : ::testing::Test {
    std::string dir = scratchDir("texts");

    // Each call rewrites the named file in the scratch directory, so a test that opens several
    // sets passes distinct names. Errors in the container or language list surface here, while
    // errors in group data surface only at load.
    lang::Ptr<game::TextGroupSet> open(const Bytes& bytes, const char* name = "t.dat") {
        writeFile(dir + "/" + name, bytes.data);
        lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet((dir + "/" + name).c_str());
        set->readLanguages();
        return set;
    }
};

TEST_F(TextFixture, BothFormsLoadTheRightLanguage) {
    // Both forms must give the same languages and texts, so one body checks each.
    for (const Bytes& bytes : {currentFile(), olderFile()}) {
        lang::Ptr<game::TextGroupSet> set = open(bytes);
        ASSERT_EQ(2, set->languages().size());
        EXPECT_EQ(lang::String("fi_FI"), set->languages()[1]);
        lang::Ptr<game::TextGroup> fi = set->load("fi_FI");
        ASSERT_TRUE(fi);
        EXPECT_EQ(lang::String("Hei"), fi->get("A"));
        EXPECT_EQ(lang::String("Hei hei"), fi->get("B"));
        // Loading one language leaves the others unread until they are asked for.
        EXPECT_FALSE(set->isLoaded("en_EN"));
        EXPECT_EQ(lang::String("Hello"), set->load("en_EN")->get("A"));
    }
}

TEST_F(TextFixture, AllLoadsAndReleasesEveryLanguage) {
    lang::Ptr<game::TextGroupSet> set = open(currentFile());
    // ALL loads every listed language and returns the group of the first one, en_EN, as the check
    // below confirms.
    lang::Ptr<game::TextGroup> first = set->load("ALL");
    EXPECT_TRUE(set->isLoaded("en_EN"));
    EXPECT_TRUE(set->isLoaded("fi_FI"));
    EXPECT_EQ(first.get(), set->get("en_EN"));
    set->release("fi_FI");
    EXPECT_FALSE(set->isLoaded("fi_FI"));
    set->release("fi_FI"); // listed but not loaded: nothing happens
    // Releasing ALL drops en_EN too, so nothing loaded is left.
    set->release("ALL");
    EXPECT_FALSE(set->isLoaded("en_EN"));
}

// A file whose language list promises sv_SE without a "TXGP" for it: loading
// it finds nothing and stores nothing, and the listed languages still load.
TEST_F(TextFixture, LanguageWithoutItsGroupLoadsNothing) {
    Bytes text;
    text.i16(1);
    text.chunk("LDAT", Bytes().i16(3).utf("en_EN").utf("fi_FI").utf("sv_SE"));
    text.chunk("LIDS", Bytes().i16(1).utf("A"));
    text.chunk("TXGP", Bytes().utf("Hello"));
    text.chunk("TXGP", Bytes().utf("Hei"));
    Bytes chunks;
    chunks.chunk("TEXT", text);
    lang::Ptr<game::TextGroupSet> set = open(chunks.container(), "short.dat");
    ASSERT_EQ(3, set->languages().size());
    // The language is listed, so this is no error: load returns null and stores nothing, and get
    // then reports it as not loaded rather than not present.
    EXPECT_EQ(nullptr, set->load("sv_SE").get());
    EXPECT_FALSE(set->isLoaded("sv_SE"));
    EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"sv_SE\"",
              messageOf([&] { set->get("sv_SE"); }));
    // ALL skips the language it cannot find and still returns en_EN's group.
    lang::Ptr<game::TextGroup> first = set->load("ALL");
    ASSERT_TRUE(first);
    EXPECT_EQ(lang::String("Hello"), first->get("A"));
    EXPECT_EQ(lang::String("Hei"), set->get("fi_FI")->get("A"));
    EXPECT_FALSE(set->isLoaded("sv_SE"));
    set->release("sv_SE"); // listed, never loaded: nothing happens

    // The older form has an offset for every listed language; one that points
    // past the texts is an error, not an empty or foreign group.
    Bytes langs;
    langs.u8(2).utf("en_EN").utf("sv_SE");
    Bytes older;
    older.u8(0).i32(static_cast<int64_t>(langs.data.size())).raw(langs).i16(1).utf("A");
    // Entry 0's offset of 4 skips entry 1 to reach en_EN's text. Entry 1's offset of 100 lands far
    // past the single text, so loading sv_SE reads beyond the end.
    older.i32(4).i32(100).utf("Hello");
    lang::Ptr<game::TextGroupSet> old = open(older, "short-old.dat");
    EXPECT_EQ(lang::String("Hello"), old->load("en_EN")->get("A"));
    EXPECT_EQ("Unexpected end of file in " + dir + "/short-old.dat.", messageOf([&] { old->load("sv_SE"); }));
    EXPECT_FALSE(old->isLoaded("sv_SE"));
}

TEST_F(TextFixture, MissingKeyIsReturnedAndRemembered) {
    lang::Ptr<game::TextGroupSet> set = open(currentFile());
    game::TextGroup* en = set->load("en_EN").get();
    EXPECT_EQ(2, en->size());
    // A missing key comes back as itself and is added to the group, which grows from 2 to 3;
    // asking again finds it and adds nothing.
    EXPECT_EQ(lang::String("NO_SUCH_KEY"), en->get("NO_SUCH_KEY"));
    EXPECT_EQ(3, en->size());
    EXPECT_EQ(lang::String("NO_SUCH_KEY"), en->get("NO_SUCH_KEY"));
    EXPECT_EQ(3, en->size());
}

TEST_F(TextFixture, Messages) {
    lang::Ptr<game::TextGroupSet> set = open(currentFile());
    // A name absent from the language list and a name that is listed but not loaded get different
    // messages, for load, release and get alike.
    EXPECT_EQ("Trying to load TextGroup for language not present in data file. Language: \"sv_SE\"",
              messageOf([&] { set->load("sv_SE"); }));
    EXPECT_EQ("Trying to release TextGroup for language not present in data file. Language: \"sv_SE\"",
              messageOf([&] { set->release("sv_SE"); }));
    EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"fi_FI\"",
              messageOf([&] { set->get("fi_FI"); }));
    EXPECT_EQ("Trying to get TextGroup for language not present in data file. Language: \"sv_SE\"",
              messageOf([&] { set->get("sv_SE"); }));

    Bytes text;
    // This TXGP has no LIDS before it. Opening succeeds, and the error appears only when the group
    // is loaded, which leaves nothing stored.
    text.i16(1).chunk("LDAT", Bytes().i16(1).utf("en_EN")).chunk("TXGP", Bytes().utf("x"));
    Bytes noKeys;
    noKeys.chunk("TEXT", text);
    lang::Ptr<game::TextGroupSet> broken = open(noKeys.container(), "nokeys.dat");
    EXPECT_EQ("Missing LIDS chunk before TXGP chunk in file " + dir + "/nokeys.dat",
              messageOf([&] { broken->load("en_EN"); }));
    EXPECT_FALSE(broken->isLoaded("en_EN"));

    Bytes longer = currentFile();
    // Bumping byte 7 of a valid file makes it malformed, and the error comes from open itself,
    // naming the file.
    longer.data[7] += 1;
    EXPECT_EQ("Malformed TUV8 file: " + dir + "/long.dat", messageOf([&] { open(longer, "long.dat"); }));
}

TEST_F(TextFixture, CorruptOlderFilesThrowInsteadOfReadingElsewhere) {
    Bytes f;
    Bytes langs;
    langs.u8(1).utf("en_EN");
    // An offset of -8 would point back before the text, and load throws an IOException instead of
    // reading there.
    f.u8(0).i32(static_cast<int64_t>(langs.data.size())).raw(langs).i16(1).utf("A").i32(-8).utf("x");
    lang::Ptr<game::TextGroupSet> set = open(f, "neg.dat");
    EXPECT_THROW(set->load("en_EN"), lang::IOException);
    Bytes count;
    // The language block is one byte long, and its count byte of 0xFF promises more names than the
    // block holds, so open fails.
    count.u8(0).i32(1).u8(0xFF);
    EXPECT_THROW(open(count, "count.dat"), lang::IOException);
}

} // namespace
