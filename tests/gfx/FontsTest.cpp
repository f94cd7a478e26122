// Fonts: cutting the sheet, recolouring, silhouettes and drawing positions.
// The sheet is written at test time (see writeFontSheet): each glyph carries
// a tag pixel that tells which cell it came from.
#include "gfx/Fonts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gfx/ImageFixtures.h"
#include "support/CaseName.h"
#include "support/RaisedCause.h"

namespace {

using fixtures::pixelAt;
using fixtures::SurfaceHolder;

// The cell number is the character's position in FONT_CHARACTERS, so 'A' is cell 0. The character
// must be in that set: otherwise strchr returns null and the subtraction has no meaning.
int cellOf(char character)
{
    return static_cast<int>(std::strchr(FONT_CHARACTERS, character) - FONT_CHARACTERS);
}

class FontsTest : public testing::Test {
protected:
    // Fonts::load reads "images/fonts.png" relative to the current directory, so the sub-directory
    // has to exist before a test writes its sheet.
    FontsTest() : _inData(_dir.path()) { _dir.make_dir("images"); }

    // Calling this again overwrites the sheet. The extra sizes add pixels beyond the whole cells,
    // and cellOffset makes each cell carry the tag of a later one.
    void writeSheet(int columns, int rows, int extraWidth = 0, int extraHeight = 0, int cellOffset = 0)
    {
        fixtures::writeFontSheet(_dir.file("images/fonts.png"), columns, rows, extraWidth, extraHeight, cellOffset);
    }

    // The font of the text screen: ink 0x440000, background 0.
    void loadScreenFont(Fonts& font)
    {
        font.load(true, 0);
        // The ink must be recoloured before the background. In the other order the magenta would
        // first become 0 and then turn into 0x440000 together with the ink, leaving solid squares.
        font.replaceColor(0, 0x440000);
        font.replaceColor(0xFF00FF, 0);
    }

    // The cell whose tag pixel lies in the 32 x 32 square at x, y of the
    // target, or -1 when the square holds no ink of a glyph.
    static int tagAt(SDL_Surface* target, int x, int y, Uint32 ink)
    {
        // The centre is inked in each glyph of the sheet, so this rejects squares without one
        // before the tag is looked for. The tag of cell n lies at x n % 32, y n / 32: cell 39 is
        // found at 7, 1 and gives 1 * 32 + 7. The whole square must lie inside the target.
        if ((pixelAt(target, x + 16, y + 16) & 0xFFFFFF) != ink)
            return -1;
        for (int ty = 0; ty < 2; ++ty)
            for (int tx = 0; tx < 32; ++tx)
                if ((pixelAt(target, x + tx, y + ty) & 0xFFFFFF) == ink)
                    return ty * 32 + tx;
        return -1;
    }

    // Starting x of every drawn glyph on the row at y, with its cell.
    static std::vector<std::pair<int, int>> glyphsOnRow(SDL_Surface* target, int y, Uint32 ink)
    {
        std::vector<std::pair<int, int>> found;
        for (int x = 0; x + 32 <= target->w; ++x) {
            // Each column is tried as a possible start. A glyph's ink begins 8 pixels in on this
            // row, so requiring ink at x + 8 and none at x + 7 accepts one column per glyph, not
            // each column its ink covers. At x 0 the left neighbour is not examined, and tagAt
            // decides alone.
            const int tag = (pixelAt(target, x + 8, y + 8) & 0xFFFFFF) == ink
                                    && (x < 1 || (pixelAt(target, x + 7, y + 8) & 0xFFFFFF) != ink)
                                ? tagAt(target, x, y, ink)
                                : -1;
            if (tag >= 0)
                found.emplace_back(x, tag);
        }
        return found;
    }

    // The order of these two matters: _inData is built from the path of _dir, so _dir must be
    // constructed first, and it is destroyed last.
    TempDir _dir;
    fixtures::InDirectory _inData;
};

TEST_F(FontsTest, OpaqueGlyphsKeepTheSheetsWordsExactly)
{
    writeSheet(10, 4);
    Fonts font;
    font.load(true, 0);
    EXPECT_TRUE(font._opaque);
    ASSERT_EQ(font._glyphs.size(), 40u);
    SDL_Surface* question = font._glyphs.at('?').get();
    EXPECT_EQ(question->w, 32);
    EXPECT_EQ(question->format->Amask, 0u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(pixelAt(question, x, y), fixtures::testSheetInk(cellOf('?'), x, y) ? 0u : 0xFF00FFu)
                << x << "," << y;
}

TEST_F(FontsTest, TextScreenColoursReplaceWholeWords)
{
    writeSheet(10, 4);
    Fonts font;
    loadScreenFont(font);
    SDL_Surface* a = font._glyphs.at('A').get();
    EXPECT_EQ(pixelAt(a, 16, 16), 0x440000u);
    EXPECT_EQ(pixelAt(a, 0, 0), 0x440000u);  // the tag of cell 0
    EXPECT_EQ(pixelAt(a, 1, 0), 0u);
}

TEST_F(FontsTest, AlphaGlyphsMaskTheColoursOpaque)
{
    writeSheet(10, 4);
    Fonts font;
    // The second argument is the colour that becomes transparent: magenta pixels turn into the
    // word 0, while black ink gets a full alpha byte and becomes 0xFF000000.
    font.load(false, 0xFF00FF);
    SDL_Surface* b = font._glyphs.at('B').get();
    EXPECT_EQ(b->format->Amask, 0xFF000000u);
    EXPECT_EQ(pixelAt(b, 16, 16), 0xFF000000u);
    EXPECT_EQ(pixelAt(b, 0, 0), 0u);
    // The transparent pixels are words 0 too, but only opaque black is replaced.
    font.replaceColor(0, 0x440000);
    EXPECT_EQ(pixelAt(b, 16, 16), 0xFF440000u);
    EXPECT_EQ(pixelAt(b, 0, 0), 0u);
}

TEST_F(FontsTest, SilhouettesAreWhiteOnBlackAndKeepTargetGlyphs)
{
    writeSheet(10, 4);
    Fonts font;
    loadScreenFont(font);
    Fonts white;
    // The pointer is remembered below because the size of the map would be 40 either way. Only its
    // identity shows that the surface was not replaced.
    white._glyphs['A'] = SurfacePtr(fixtures::windowLikeSurface(32, 32));  // already there: kept
    SDL_Surface* own = white._glyphs['A'].get();
    font.makeSilhouette(white, 0xFFFFFF);
    ASSERT_EQ(white._glyphs.size(), 40u);
    EXPECT_EQ(white._glyphs.at('A').get(), own);
    SDL_Surface* c = white._glyphs.at('C').get();
    EXPECT_EQ(pixelAt(c, 16, 16), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(c, 30, 30), 0u);
    // The source font must keep its own ink, as the silhouettes are separate surfaces.
    EXPECT_EQ(pixelAt(font._glyphs.at('C').get(), 16, 16), 0x440000u);
}

TEST_F(FontsTest, SheetsWithFewerOrMoreCells)
{
    // The sheet is 3 * 32 + 20 = 116 by 32 + 10 = 42 pixels. Only whole 32 x 32 cells count, which
    // leaves three: A, B and C.
    writeSheet(3, 1, 20, 10);  // a partial column and row that are not used
    Fonts small;
    small.load(true, 0);
    EXPECT_EQ(small._glyphs.size(), 3u);
    EXPECT_EQ(small._glyphs.count('C'), 1u);
    EXPECT_EQ(small._glyphs.count('D'), 0u);

    writeSheet(10, 5);  // ten cells beyond the character set
    Fonts large;
    large.load(true, 0);
    EXPECT_EQ(large._glyphs.size(), 40u);
    // Finding the tag in its expected place shows that the surplus cells did not shift or
    // overwrite the glyphs of the set.
    EXPECT_EQ(pixelAt(large._glyphs.at('.').get(), cellOf('.') % 32, cellOf('.') / 32), 0u);
}

TEST_F(FontsTest, ExistingGlyphsAreNeverReplaced)
{
    writeSheet(10, 4);
    Fonts font;
    font.load(true, 0);
    writeSheet(10, 4, 0, 0, 1);  // every cell now carries the next cell's tag
    font.load(true, 0);
    EXPECT_EQ(font._glyphs.size(), 40u);
    // Had the second load replaced the glyph, the tag would now be at 1, 0 and these two values
    // would be swapped.
    EXPECT_EQ(pixelAt(font._glyphs.at('A').get(), 0, 0), 0u);
    EXPECT_EQ(pixelAt(font._glyphs.at('A').get(), 1, 0), 0xFF00FFu);
}

TEST_F(FontsTest, MissingSheetRaisesAndLeavesTheFontEmpty)
{
    // No sheet was written in this test, so the images directory exists but is empty.
    Fonts font;
    EXPECT_CAUSE(font.load(true, 0), "(ImageFrame)::load: ", "cannot load \"images/fonts.png\"");
    EXPECT_TRUE(font._glyphs.empty());
}

TEST_F(FontsTest, MultiLineTextCentresEachLine)
{
    writeSheet(10, 4);
    Fonts font;
    loadScreenFont(font);
    SurfaceHolder target(fixtures::windowLikeSurface(704, 480));
    SDL_FillRect(target, nullptr, 0);
    font.drawText(target, 0, 192, "A\nFERROWICK\nGAME", 255, true, true);
    const auto a = glyphsOnRow(target, 192, 0x440000);
    const auto ferrowick = glyphsOnRow(target, 224, 0x440000);
    const auto game = glyphsOnRow(target, 256, 0x440000);
    ASSERT_EQ(a.size(), 1u);
    // With x 0, a line is centred on 352, the middle of the 704 wide target. "A" starts at 352 -
    // 16 = 336, the nine letters of FERROWICK at 352 - 144 = 208 with the last at 208 + 8 * 32 =
    // 464, and GAME at 352 - 64 = 288. Lines are 32 apart.
    EXPECT_EQ(a[0], std::make_pair(336, cellOf('A')));
    ASSERT_EQ(ferrowick.size(), 9u);
    EXPECT_EQ(ferrowick[0], std::make_pair(208, cellOf('F')));
    EXPECT_EQ(ferrowick[8], std::make_pair(464, cellOf('K')));
    ASSERT_EQ(game.size(), 4u);
    EXPECT_EQ(game[0], std::make_pair(288, cellOf('G')));
}

TEST_F(FontsTest, AlphaBlendsTheWholeSquare)
{
    writeSheet(10, 4);
    Fonts font;
    loadScreenFont(font);
    SurfaceHolder target(fixtures::windowLikeSurface(64, 32));
    SDL_FillRect(target, nullptr, 0x808080);
    // Opacity 0 must leave the target untouched, and the next step depends on it: its expected
    // blend starts from 0x808080 again.
    font.drawLine(target, 0, 0, "A", 0, false);
    EXPECT_EQ(pixelAt(target, 16, 16) & 0xFFFFFF, 0x808080u);
    font.drawLine(target, 0, 0, "A", 128, false);
    EXPECT_EQ(pixelAt(target, 16, 16) & 0xFFFFFF, fixtures::layerBlend(0x808080, 0x440000, 128));
    // This pixel is background, not ink, and is blended all the same: opaque glyphs darken their
    // whole square. At x 40, beyond the 32 pixels of the glyph, nothing changes.
    EXPECT_EQ(pixelAt(target, 2, 2) & 0xFFFFFF, fixtures::layerBlend(0x808080, 0, 128));
    EXPECT_EQ(pixelAt(target, 40, 2) & 0xFFFFFF, 0x808080u);
    font.drawLine(target, 0, 0, "A", 255, false);
    EXPECT_EQ(pixelAt(target, 16, 16) & 0xFFFFFF, 0x440000u);
    EXPECT_EQ(pixelAt(target, 2, 2) & 0xFFFFFF, 0u);
}

struct LineCase {
    const char* name;
    const char* text;
    // The left edge of the first character or, when centred, an offset added to the centred
    // position.
    int x;
    bool centred;
    std::vector<std::pair<int, char>> glyphs;  // starting x and character
};

using case_rows::operator<<;

// FontsTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FontsLine : public FontsTest, public testing::WithParamInterface<LineCase> {};

TEST_P(FontsLine, DrawsAtItsPositions)
{
    const LineCase& c = GetParam();
    writeSheet(10, 4);
    Fonts font;
    loadScreenFont(font);
    SurfaceHolder target(fixtures::windowLikeSurface(704, 64));
    SDL_FillRect(target, nullptr, 0);
    font.drawLine(target, c.x, 16, c.text, 255, c.centred);
    std::vector<std::pair<int, int>> expected;
    for (const auto& glyph : c.glyphs)
        expected.emplace_back(glyph.first, cellOf(glyph.second));
    // Comparing the whole lists also catches extra glyphs, not just missing or misplaced ones.
    EXPECT_EQ(glyphsOnRow(target, 16, 0x440000), expected);
}

// Centred lines start at 352 + x - 16 * length: seven letters give 240, and two letters with x -20
// give 300. Characters without a glyph still advance by 32, so in "A B" from x 10 the B lands at
// 74. In the last row A lies wholly outside the target and B, at -8, partly. Only C, at 24, has
// its start inside and is reported.
const LineCase kLines[] = {
    {"seven_letters_centred",
     "ANOTHER",
     0,
     true,
     {{240, 'A'}, {272, 'N'}, {304, 'O'}, {336, 'T'}, {368, 'H'}, {400, 'E'}, {432, 'R'}}},
    {"two_letters_centred", "OF", 0, true, {{320, 'O'}, {352, 'F'}}},
    {"five_letters_centred", "KROMB", 0, true, {{272, 'K'}, {304, 'R'}, {336, 'O'}, {368, 'M'}, {400, 'B'}}},
    {"offset_from_centre", "OF", -20, true, {{300, 'O'}, {332, 'F'}}},
    {"space_leaves_a_gap", "A B", 10, false, {{10, 'A'}, {74, 'B'}}},
    {"lower_case_advances_only", "AbC", 0, false, {{0, 'A'}, {64, 'C'}}},
    {"newline_is_glyphless_on_one_line", "A\nB", 0, false, {{0, 'A'}, {64, 'B'}}},
    {"empty_text_draws_nothing", "", 0, true, {}},
    {"clipped_glyph_does_not_shift_the_next", "ABC", -40, false, {{24, 'C'}}},
};

INSTANTIATE_TEST_SUITE_P(Lines, FontsLine, testing::ValuesIn(kLines), CaseName());

}  // namespace
