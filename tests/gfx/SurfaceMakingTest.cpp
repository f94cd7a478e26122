// Surfaces that cannot be had: every maker of surfaces (the image utilities,
// both PNG readers, the image loader, the frame decoder, the image frame, the
// font, the preloader's steps) meets a refused surface without drawing into
// one that is not there, says in its words which could not be had, and
// leaves its source as it was. The gate refuses the N-th surface asked for.
#include "gfx/SurfaceMaking.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>

#include "gfx/Fonts.h"
#include "gfx/FrameDecoding.h"
#include "gfx/ImageFixtures.h"
#include "gfx/ImageFrame.h"
#include "gfx/ImageUtil.h"
#include "gfx/Preloader.h"
#include "support/CaseName.h"
#include "support/CountingGate.h"

namespace {

using fixtures::pixelAt;
using fixtures::SurfaceHolder;

// Refuses the refused-th surface made while it lives (counted from 1).
class RefusedSurface {
public:
    explicit RefusedSurface(int refused)
    {
        CountingGate::arm(refused);
        setSurfaceGate(CountingGate::pass);
    }
    ~RefusedSurface() { setSurfaceGate(nullptr); }
    RefusedSurface(const RefusedSurface&) = delete;
    RefusedSurface& operator=(const RefusedSurface&) = delete;
};

// The words what() of the SurfaceUnavailable that body throws; "" when it
// throws none.
std::string unavailable(const std::function<void()>& body)
{
    Abortable::CallStack& stack = Abortable::thread_record().stack;
    const int depth = stack.depth();
    try {
        body();
    } catch (const SurfaceUnavailable& failure) {
        // The traced calls it left keep their entries, as an error's do;
        // removed here, as a handler's unwinding would.
        while (stack.depth() > depth)
            stack.pop();
        return failure.what();
    }
    return "";
}

// A 3 x 2 grey PNG, a kind the fast reader leaves to the image loader.
void writeGreyPng(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 3, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    unsigned char rows[2][3] = {{0, 100, 200}, {50, 150, 250}};
    png_write_row(png, rows[0]);
    png_write_row(png, rows[1]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct MakerCase {
    std::string name;
    int surfaces;  // that the maker asks for; each is refused in turn
    std::string words;
    std::function<void(SDL_Surface* source)> make;
};

using case_rows::operator<<;

class SurfaceMakers : public testing::TestWithParam<MakerCase> {};

TEST_P(SurfaceMakers, SayWhichSurfaceCannotBeHadAndKeepTheSource)
{
    const MakerCase& c = GetParam();
    // 5 x 3, the program's layout with an alpha channel, two colours.
    SurfaceHolder source(createSurface(5, 3, true));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            fixtures::setPixel(source, x, y, x < 2 ? 0xFFFF00FF : 0xFF123456);
    for (int refused = 1; refused <= c.surfaces; ++refused) {
        const RefusedSurface refusing(refused);
        EXPECT_EQ(unavailable([&] { c.make(source); }), c.words) << "surface " << refused;
        EXPECT_EQ(pixelAt(source, 0, 0), 0xFFFF00FFu);
        EXPECT_EQ(pixelAt(source, 4, 2), 0xFF123456u);
    }
    const RefusedSurface refusingOneMore(c.surfaces + 1);
    EXPECT_EQ(unavailable([&] { c.make(source); }), "") << "all it asks for";
}

const MakerCase kMakers[] = {
    {"create", 1, "cannot allocate a 7 x 5 surface", [](SDL_Surface*) { createSurface(7, 5, false); }},
    {"copy", 1, "cannot allocate a 5 x 3 surface", [](SDL_Surface* s) { copySurface(s, false); }},
    {"copy_part", 1, "cannot allocate a 2 x 1 surface",
     [](SDL_Surface* s) {
         copyPart(s, {1, 1, 2, 1}, true);
     }},
    {"key_to_alpha_copied_directly", 1, "cannot allocate a 5 x 3 surface",
     [](SDL_Surface* s) {
         SDL_SetAlpha(s, 0, 255);
         copyKeyToAlpha(s, 0xFF00FF);
     }},
    {"key_to_alpha_through_a_blit", 1, "cannot allocate a 5 x 3 surface",
     [](SDL_Surface* s) {
         SDL_SetAlpha(s, SDL_SRCALPHA, 128);
         copyKeyToAlpha(s, 0xFF00FF);
     }},
    {"silhouette_copied_directly", 1, "cannot allocate a 5 x 3 surface",
     [](SDL_Surface* s) {
         SDL_SetAlpha(s, 0, 255);
         silhouette(s, 0, 0xFFFFFF, false);
     }},
    {"silhouette_through_a_blit", 1, "cannot allocate a 5 x 3 surface",
     [](SDL_Surface* s) {
         SDL_SetAlpha(s, SDL_SRCALPHA, 128);
         silhouette(s, 0, 0xFFFFFF, true);
     }},
    {"replace_colour", 1, "cannot allocate a 5 x 3 surface", [](SDL_Surface* s) { copyReplaceColor(s, 0, 1, false); }},
    {"plain_layer_surface", 1, "cannot allocate a 9 x 4 surface",
     [](SDL_Surface*) { makeSurface(SDL_SWSURFACE, 9, 4, 8, 0, 0, 0, 0); }},
};

INSTANTIATE_TEST_SUITE_P(Makers, SurfaceMakers, testing::ValuesIn(kMakers), CaseName());

// A copy the layer cannot blit (here a locked source, which it refuses) is
// not handed out blank.
TEST(SurfaceMaking, CopyThatCannotBeBlittedIsNoCopy)
{
    SurfaceHolder source(createSurface(4, 2, false));
    SDL_LockSurface(source);
    EXPECT_EQ(unavailable([&] { copySurface(source, true); }), "cannot copy a 4 x 2 surface");
    SDL_UnlockSurface(source);
    EXPECT_EQ(unavailable([&] { copySurface(source, true); }), "");
}

// The readers' surfaces: refused, the picture is not taken for unreadable
// (which would send it to another reader), and the frame's load lets the
// failure through with the frame left empty.
TEST(SurfaceMaking, PictureReadersAndTheFrame)
{
    TempDir dir;
    const std::string plain = dir.file("plain.png");
    const std::string grey = dir.file("grey.png");
    fixtures::writeSolidPng(plain, 6, 4, 0x123456);
    writeGreyPng(grey);
    PngScratch scratch;
    const RefusedSurface refusing(1);
    EXPECT_EQ(unavailable([&] { readPlainRgbPng(plain.c_str(), scratch); }), "cannot allocate a 6 x 4 surface");
    CountingGate::arm(1);
    EXPECT_EQ(unavailable([&] { readPng(grey.c_str(), scratch); }), "cannot allocate a 3 x 2 surface");
    CountingGate::arm(1);
#ifdef QB_NO_IMAGE_LOADER
    // Without the image loader every picture goes through the program's reader.
    const std::string refusal = "cannot allocate a 3 x 2 surface";
#else
    const std::string refusal = "cannot allocate a surface for \"" + grey + "\"";
#endif
    EXPECT_EQ(unavailable([&] { ImageFrame::readPicture(grey.c_str(), scratch); }), refusal) << "the image loader";
    for (int refused : {1, 2}) {
        CountingGate::arm(refused);
        ImageFrame frame;
        EXPECT_EQ(unavailable([&] { frame.load(plain.c_str(), 0x123456); }), "cannot allocate a 6 x 4 surface")
            << "surface " << refused << " (the picture, then its keyed copy)";
        if (refused == 1) {
            EXPECT_EQ(frame.data(), nullptr);
        }
    }
    CountingGate::arm(2);
    EXPECT_EQ(decodeFrameFile(plain.c_str(), true, 0x123456, scratch), nullptr) << "the decoder reports nothing";
    CountingGate::arm(0);
    EXPECT_NE(decodeFrameFile(plain.c_str(), true, 0x123456, scratch), nullptr);
}

// Cutting the font sheet asks for two surfaces a glyph (the cell, then the
// glyph), its silhouettes one; wherever one is refused, the font keeps what
// it has made and nothing is drawn into a missing surface.
TEST(SurfaceMaking, FontSheetAndSilhouettes)
{
    TempDir dir;
    fixtures::InDirectory inData(dir.path());
    dir.make_dir("images");
    fixtures::writeFontSheet(dir.file("images/fonts.png"), 10, 4);
    PngScratch scratch;
    const SurfacePtr sheet = ImageFrame::readPicture(FONT_SHEET, scratch);
    ASSERT_NE(sheet, nullptr);
    for (int refused = 1; refused <= 80; ++refused) {
        SurfacePtr copy = copySurface(sheet.get(), false);
        const RefusedSurface refusing(refused);
        Fonts font;
        EXPECT_EQ(unavailable([&] { font.load(true, 0, std::move(copy)); }), "cannot allocate a 32 x 32 surface")
            << "surface " << refused;
        EXPECT_EQ(font._glyphs.size(), static_cast<size_t>((refused - 1) / 2)) << "surface " << refused;
    }
    Fonts font;
    font.load(true, 0, copySurface(sheet.get(), false));
    ASSERT_EQ(font._glyphs.size(), 40u);
    for (int refused : {1, 17, 40}) {
        const RefusedSurface refusing(refused);
        Fonts white;
        EXPECT_EQ(unavailable([&] { font.makeSilhouette(white, 0xFFFFFF); }), "cannot allocate a 32 x 32 surface");
        EXPECT_EQ(white._glyphs.size(), static_cast<size_t>(refused - 1));
    }
}

// The preloader's steps meet a refused surface with the entry given up, on
// the worker and on the taking thread: nothing waits for it and the screen
// reads the files itself.
TEST(SurfaceMaking, PreloaderGivesUpTheEntry)
{
    TempDir dir;
    const std::string frames = dir.make_dir("frames");
    for (int k = 0; k < 3; ++k)
        fixtures::writeSolidPng(frames + "/f" + std::to_string(k) + ".png", 3, 2, 0x102030);
    const std::string picture = dir.file("picture.png");
    fixtures::writeSolidPng(picture, 2, 1, 0x123456);
    std::vector<MyString> files;
    for (int k = 0; k < 3; ++k)
        files.push_back((frames + "/f" + std::to_string(k) + ".png").c_str());
    for (bool worker : {true, false}) {
        for (int refused = 1; refused <= 4; ++refused) {
            const RefusedSurface refusing(refused);
            Preloader preloader;
            preloader.plan({{{frames.c_str(), false, FrameKeeping::held}}, {{picture.c_str(), false, 0}}});
            if (worker)
                preloader.startWorker();
            std::unique_ptr<FrameStore> sequence = preloader.takeSequence(frames.c_str(), false, FrameKeeping::held,
                                                                          files);
            SurfacePtr taken = preloader.takePicture(picture.c_str(), false, 0);
            EXPECT_EQ(sequence == nullptr, refused <= 3) << "surface " << refused << ", worker " << worker;
            EXPECT_EQ(taken == nullptr, refused == 4) << "surface " << refused << ", worker " << worker;
        }
    }
}

}  // namespace
