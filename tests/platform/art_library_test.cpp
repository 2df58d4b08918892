// Indexing the SVG art: names, sizes in world units, and errors that name the bad file.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/art_fixture.h"
#include "platform/art_library.h"

namespace lm {
namespace {

TEST(ArtLibraryTest, NamesArePathsWithoutExtensionAndSizesArePixelsOverAHundred) {
    test::TempArtDir dir;
    dir.solid("world0/platform.svg", 400, 100);
    // The coin's header is awkward on purpose: an svg tag inside a comment, a line break between
    // attributes, spaces around an equals sign, single quotes, a px suffix and a viewBox that
    // disagrees with the width. The size must come from width and height: 62.5 px gives 0.625
    // units and 60 px gives 0.6.
    dir.write("pickups/coin.svg",
              "<?xml version=\"1.0\"?>\n<!-- a coin, <svg width=\"1\"> in a comment -->\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 60 60\" height=\"60px\"\n   width = '62.5'>"
              "<circle cx=\"30\" cy=\"30\" r=\"28\"/></svg>");
    dir.write("notes.txt", "not art");

    ArtLibrary art;
    art.load(dir.path());
    ASSERT_EQ(art.size(), 2u);

    SpriteId platform = art.find("world0/platform");
    ASSERT_GE(platform, 0);
    EXPECT_FLOAT_EQ(art.info(platform).sizeUnits.x, 4.0f);
    EXPECT_FLOAT_EQ(art.info(platform).sizeUnits.y, 1.0f);
    SpriteId coin = art.require("pickups/coin");
    EXPECT_FLOAT_EQ(art.info(coin).sizeUnits.x, 0.625f);
    EXPECT_FLOAT_EQ(art.info(coin).sizeUnits.y, 0.6f);
    EXPECT_EQ(art.info(coin).name, "pickups/coin");
    // Ids follow the sorted names, so they are the same on every machine.
    EXPECT_LT(coin, platform);

    // Lookups use the bare name, so the extension makes it unknown. find answers -1 where require
    // throws.
    EXPECT_EQ(art.find("world0/platform.svg"), -1);
    EXPECT_EQ(art.find("notes"), -1);
    try {
        art.require("world0/nothing");
        FAIL() << "require found a sprite that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("world0/nothing"), std::string::npos) << e.what();
    }
}

// Each world's art lies in its own folders; everything else is shared by every world, tinted
// copies going with their file.
TEST(ArtLibraryTest, SpritesBelongToTheWorldOfTheirFolder) {
    test::TempArtDir dir;
    // A folder counts as a world's when it is "world" followed by a number, either at the top or
    // directly under hazards. The near misses give -1: no digits, other letters after "world", or
    // a numbered folder under ui.
    const struct {
        const char* file;
        int world;
    } cases[] = {
        {"world0/layer1.svg", 0},        {"world3/backdrop.svg", 3},   {"world12/x.svg", 12},
        {"hazards/world2/spikes.svg", 2}, {"hazards/rock.svg", -1},     {"worldly/x.svg", -1},
        {"world/x.svg", -1},             {"ui/world1/x.svg", -1},      {"character/body.svg", -1},
    };
    for (const auto& c : cases) dir.solid(c.file, 10, 10);
    ArtLibrary art;
    art.load(dir.path());
    for (const auto& c : cases) {
        std::string name = c.file;
        // Cuts the four characters of ".svg", so "world12/x.svg" is looked up as "world12/x".
        name.resize(name.size() - 4);
        EXPECT_EQ(art.worldOf(art.require(name)), c.world) << c.file;
    }
    // The new name is not a file's path, and the copy must still report world 3 like the sprite it
    // was made from.
    const SpriteId tinted = art.addTinted("world3/backdrop#FF0000", art.require("world3/backdrop"), {1, 0, 0, 1});
    EXPECT_EQ(art.worldOf(tinted), 3);
    EXPECT_EQ(art.worldOf(-1), -1);

    auto names = [&art](const std::vector<SpriteId>& ids) {
        std::vector<std::string> out;
        for (SpriteId id : ids) out.push_back(art.info(id).name);
        return out;
    };
    EXPECT_EQ(names(art.worldSprites(3)), (std::vector<std::string>{"world3/backdrop", "world3/backdrop#FF0000"}));
    EXPECT_EQ(names(art.worldSprites(2)), (std::vector<std::string>{"hazards/world2/spikes"}));
    EXPECT_TRUE(art.worldSprites(4).empty());
    // Five of the nine files have world -1 in the table. The tinted copy belongs to world 3 and
    // does not add to them.
    EXPECT_EQ(art.sharedSprites().size(), 5u);
}

TEST(ArtLibraryTest, TintedSpritesShareTheFileAndSizeAndKeepTheirName) {
    test::TempArtDir dir;
    dir.solid("character/body.svg", 110, 110);
    dir.solid("character/hair.svg", 104, 72);
    ArtLibrary art;
    art.load(dir.path());
    SpriteId body = art.require("character/body");
    const Color pink{1, 0.71f, 0.82f, 1};

    SpriteId skin = art.addTinted("character/body#FFB6D0", body, pink);
    // Two files and one tinted copy make three sprites.
    EXPECT_EQ(art.size(), 3u);
    EXPECT_EQ(art.find("character/body#FFB6D0"), skin);
    EXPECT_EQ(art.info(skin).file, art.info(body).file);
    EXPECT_EQ(art.info(skin).sizeUnits, art.info(body).sizeUnits);
    EXPECT_EQ(art.info(skin).tint, pink);
    EXPECT_EQ(art.info(body).tint, Color::white());
    EXPECT_EQ(art.addTinted("character/body#FFB6D0", body, pink), skin) << "asked twice, made twice";
    EXPECT_EQ(art.size(), 3u);

    // A name already taken is given back only for the same base and colour. Another colour, or the
    // name of a loaded file, is refused, and so is a base id outside the loaded range, above or
    // below.
    EXPECT_THROW(art.addTinted("character/body#FFB6D0", body, Color{0, 0, 1, 1}), std::runtime_error);
    EXPECT_THROW(art.addTinted("character/hair", body, pink), std::runtime_error);
    EXPECT_THROW(art.addTinted("nothing#000000", 99, pink), std::runtime_error);
    EXPECT_THROW(art.addTinted("nothing#000000", -1, pink), std::runtime_error);
}

TEST(ArtLibraryTest, ErrorsNameTheBadFile) {
    struct Case {
        const char* what;
        const char* text;
    };
    // Each text has a fault that leaves it without a usable size or without an svg root. The last
    // one shows that attribute names must match whole: "stroke-width" ends in "width" but does not
    // count as one.
    const Case cases[] = {
        {"no size", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"></svg>"},
        {"no height", "<svg width=\"10\"></svg>"},
        {"not a number", "<svg width=\"wide\" height=\"10\"></svg>"},
        {"other unit", "<svg width=\"10mm\" height=\"10mm\"></svg>"},
        {"zero", "<svg width=\"0\" height=\"10\"></svg>"},
        {"negative", "<svg width=\"10\" height=\"-4\"></svg>"},
        {"not svg", "<html width=\"10\" height=\"10\"></html>"},
        {"empty file", ""},
        {"similar attribute only", "<svg stroke-width=\"10\" line-height=\"10\"></svg>"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the previous bad file away, and the good file beside it
        // means the error has to pick out the right one.
        test::TempArtDir dir;
        dir.solid("good.svg", 10, 10);
        auto bad = dir.write("world1/bad_one.svg", c.text);
        ArtLibrary art;
        try {
            art.load(dir.path());
            // ADD_FAILURE records the failure and goes on, so one accepted file does not hide the
            // remaining cases.
            ADD_FAILURE() << c.what << ": loaded without an error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(ArtLibraryTest, AMissingFolderIsNamed) {
    ArtLibrary art;
    try {
        art.load("/nonexistent/lollimere-art");
        FAIL() << "a missing folder loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/lollimere-art"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace lm
