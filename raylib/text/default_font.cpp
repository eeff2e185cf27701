// default_font.cpp - the layer's built-in font: baseSize 10, codes 32 to 126, our own
// pixel art. Caps and digits stand 7 pixels high on row 7, lower case has a 5-pixel
// x-height and 2-pixel descenders, brackets and the bar fill all 10 rows.
//
// The art below is laid out in bands: a line naming the band's characters, then ten
// rows in which each glyph's cells ('#' ink, '.' clear) are separated by one blank.
// At first use the bands are painted into an image in the image-font layout and read
// back with the same parser that LoadFont uses, so the glyph tables need no GL; the
// texture follows once a window exists, and CloseWindow frees it.
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "raylib_tools.h"
#include "text/text.h"

namespace rl {
namespace {

// Also the glyph height ParseImageFont must report, or the tables are refused.
constexpr int kBaseSize = 10;
constexpr int kFirstChar = 32;
// Index 0 is the space, which has no art; indexes 1 to 94 come from the bands.
constexpr int kGlyphCount = 95; // codes 32 to 126
// Columns of clear pixels painted for the space, which BuildTables sets after ReadArt has given it
// width 0.
constexpr int kSpaceWidth = 3;

// The leading newline and any empty lines are skipped by ReadArt; every other line must belong to
// a band of eleven lines.
const char *const kArt = R"art(
ABCDEFGHIJKLM
..... ..... ..... ..... ..... ..... ..... ..... ... .... ..... ..... .....
.###. ####. .###. ####. ##### ##### .###. #...# ### ...# #...# #.... #...#
#...# #...# #...# #...# #.... #.... #...# #...# .#. ...# #..#. #.... ##.##
#...# #...# #.... #...# #.... #.... #.... #...# .#. ...# #.#.. #.... #.#.#
##### ####. #.... #...# ####. ####. #.### ##### .#. ...# ##... #.... #.#.#
#...# #...# #.... #...# #.... #.... #...# #...# .#. #..# #.#.. #.... #...#
#...# #...# #...# #...# #.... #.... #...# #...# .#. #..# #..#. #.... #...#
#...# ####. .###. ####. ##### #.... .#### #...# ### .##. #...# ##### #...#
..... ..... ..... ..... ..... ..... ..... ..... ... .... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ... .... ..... ..... .....
NOPQRSTUVWXYZ
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
#...# .###. ####. .###. ####. .#### ##### #...# #...# #...# #...# #...# #####
##..# #...# #...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....#
#.#.# #...# #...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#.
#..## #...# ####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. ..#.. ..#..
#...# #...# #.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#...
#...# #...# #.... #..#. #..#. ....# ..#.. #...# .#.#. ##.## #...# ..#.. #....
#...# .###. #.... .##.# #...# ####. ..#.. .###. ..#.. #...# #...# ..#.. #####
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
abcdefghijklm
.... .... .... .... .... ... .... .... . ... .... .. .....
.... #... .... ...# .... .## .... #... # ..# #... #. .....
.... #... .... ...# .... #.. .... #... . ... #... #. .....
.##. ###. .### .### .##. ### .### ###. # ..# #..# #. ####.
...# #..# #... #..# #..# #.. #..# #..# # ..# #.#. #. #.#.#
.### #..# #... #..# #### #.. #..# #..# # ..# ##.. #. #.#.#
#..# #..# #... #..# #... #.. #..# #..# # ..# #.#. #. #.#.#
.### ###. .### .### .### #.. .### #..# # ..# #..# .# #.#.#
.... .... .... .... .... ... ...# .... . ..# .... .. .....
.... .... .... .... .... ... ###. .... . ##. .... .. .....
nopqrstuvwxyz
.... .... .... .... .... .... ... .... ..... ..... ..... .... ....
.... .... .... .... .... .... .#. .... ..... ..... ..... .... ....
.... .... .... .... .... .... .#. .... ..... ..... ..... .... ....
###. .##. ###. .### #.## .### ### #..# #...# #...# #...# #..# ####
#..# #..# #..# #..# ##.. #... .#. #..# #...# #...# .#.#. #..# ...#
#..# #..# #..# #..# #... .##. .#. #..# #...# #.#.# ..#.. #..# .##.
#..# #..# #..# #..# #... ...# .#. #..# .#.#. #.#.# .#.#. #..# #...
#..# .##. ###. .### #... ###. ..# .### ..#.. .#.#. #...# .### ####
.... .... #... ...# .... .... ... .... ..... ..... ..... ...# ....
.... .... #... ...# .... .... ... .... ..... ..... ..... ###. ....
0123456789
..... ... ..... ..... ..... ..... ..... ..... ..... .....
.###. .#. .###. ####. ...#. ##### .###. ##### .###. .###.
#...# ##. #...# ....# ..##. #.... #.... ....# #...# #...#
#..## .#. ....# ....# .#.#. ####. #.... ...#. #...# #...#
#.#.# .#. ...#. .###. #..#. ....# ####. ..#.. .###. .####
##..# .#. ..#.. ....# ##### ....# #...# ..#.. #...# ....#
#...# .#. .#... ....# ...#. #...# #...# ..#.. #...# ....#
.###. ### ##### ####. ...#. .###. .###. ..#.. .###. .###.
..... ... ..... ..... ..... ..... ..... ..... ..... .....
..... ... ..... ..... ..... ..... ..... ..... ..... .....
!"#$%&'()*+,-./
. ... ..... ..... ..... ..... . ..# #.. ..... ..... .. .... . .....
# #.# .#.#. ..#.. ##..# .##.. # .#. .#. ..... ..... .. .... . ....#
# #.# .#.#. .#### ##..# #..#. # #.. ..# ..#.. ..#.. .. .... . ...#.
# #.# ##### #.#.. ...#. #.#.. # #.. ..# #.#.# ..#.. .. .... . ...#.
# ... .#.#. .###. ..#.. .#... . #.. ..# .###. ##### .. #### . ..#..
# ... ##### ..#.# .#... #.#.# . #.. ..# #.#.# ..#.. .. .... . .#...
. ... .#.#. ####. #..## #..#. . #.. ..# ..#.. ..#.. .# .... . .#...
# ... .#.#. ..#.. #..## .##.# . #.. ..# ..... ..... .# .... # #....
. ... ..... ..... ..... ..... . .#. .#. ..... ..... #. .... . .....
. ... ..... ..... ..... ..... . ..# #.. ..... ..... .. .... . .....
:;<=>?@[\]^_`{|}~
. .. .... .... .... ..... ..... ### ..... ### ..... ..... .. ..# # #.. .....
. .. ...# .... #... .###. .###. #.. #.... ..# ..#.. ..... #. .#. # .#. .....
. .. ..#. .... .#.. #...# #...# #.. .#... ..# .#.#. ..... .# .#. # .#. .....
. .. .#.. #### ..#. ....# #.### #.. .#... ..# #...# ..... .. .#. # .#. .#...
# .# #... .... ...# ...#. #.#.# #.. ..#.. ..# ..... ..... .. #.. # ..# #.#.#
. .. .#.. #### ..#. ..#.. #.### #.. ...#. ..# ..... ..... .. .#. # .#. ...#.
. .. ..#. .... .#.. ..... #.... #.. ...#. ..# ..... ..... .. .#. # .#. .....
# .# ...# .... #... ..#.. .#### #.. ....# ..# ..... ..... .. .#. # .#. .....
. #. .... .... .... ..... ..... #.. ..... ..# ..... ##### .. .#. # .#. .....
. .. .... .... .... ..... ..... ### ..... ### ..... ..... .. ..# # #.. .....
)art";

// tablesReady means a build was attempted, tablesValid that it succeeded; the atlas is kept after
// upload so the texture can be made again after CloseWindow frees it.
struct DefaultFontState {
    bool tablesReady = false;
    bool tablesValid = false;
    std::vector<unsigned char> atlas; // RGBA8, the glyphs in the image-font layout
    int atlasWidth = 0;
    int atlasHeight = 0;
    Rectangle recs[kGlyphCount] = {};
    CharInfo chars[kGlyphCount] = {};
    Texture2D texture = {};
};
DefaultFontState defaultFont;

// Row pointers point into kArt and are not terminated; width says how many cells each one has.
struct ArtGlyph {
    const char *rows[kBaseSize]; // each points at the glyph's cells in its art row
    int width;
};

// Splits the art into glyphs, indexed by code − kFirstChar. False if the art is
// inconsistent (a row with the wrong number of cells).
bool ReadArt(ArtGlyph *glyphs)
{
    // Room for eight bands of eleven lines; more lines make ReadArt fail rather than overflow.
    const char *lines[8 * (kBaseSize + 1)];
    int lineCount = 0;
    for (const char *p = kArt; *p != '\0';) {
        const char *end = std::strchr(p, '\n');
        if (end == nullptr) end = p + std::strlen(p);
        if (end > p) {
            if (lineCount == int(sizeof(lines) / sizeof(lines[0]))) return false;
            lines[lineCount++] = p;
        }
        // The last line may lack a newline; p then stops on the terminator.
        p = (*end == '\n') ? end + 1 : end;
    }
    for (int code = 0; code < kGlyphCount; code++) glyphs[code].width = -1;
    glyphs[0].width = 0; // the space has no art

    const int bandLines = kBaseSize + 1;
    if (lineCount % bandLines != 0) return false;
    for (int band = 0; band < lineCount; band += bandLines) {
        const char *header = lines[band];
        // The header's length is the number of glyphs in the band; a header is always followed by
        // its rows, so the newline exists.
        const int count = int(std::strchr(header, '\n') - header);
        for (int row = 0; row < kBaseSize; row++) {
            const char *cell = lines[band + 1 + row];
            for (int i = 0; i < count; i++) {
                int code = (unsigned char)header[i] - kFirstChar;
                // Rejects a space in a header (index 0) and any code outside 33 to 126.
                if (code <= 0 || code >= kGlyphCount) return false;
                int width = 0;
                while (cell[width] == '#' || cell[width] == '.') width++;
                if (width == 0) return false;
                if (row == 0) glyphs[code].width = width;
                if (glyphs[code].width != width) return false;
                glyphs[code].rows[row] = cell;
                cell += width;
                if (*cell == ' ') cell++;
            }
            // Each row must end right after its count-th glyph, so an extra or missing glyph
            // fails.
            if (*cell != '\n') return false;
        }
    }
    // Each printable code from 33 to 126 must have been seen in some band.
    for (int code = 1; code < kGlyphCount; code++) {
        if (glyphs[code].width <= 0) return false;
    }
    return true;
}

// Paints the glyphs side by side, one pixel of key colour around each, and reads the
// boxes back with the image-font parser.
void BuildTables()
{
    // Set first so that a failed build is not retried on every DefaultFont call.
    defaultFont.tablesReady = true;
    ArtGlyph glyphs[kGlyphCount] = {};
    if (!ReadArt(glyphs)) {
        TraceLog(LOG_WARNING, "FONT: The default font's glyph art is inconsistent");
        return;
    }
    glyphs[0].width = kSpaceWidth;

    const int gap = 1;
    int width = gap;
    // One gap column before the first glyph and after each one; e.g. the space takes columns 1 to
    // 3 and the next glyph begins at column 5.
    for (const ArtGlyph &glyph : glyphs) width += glyph.width + gap;
    // The key-coloured border gives one row above and one below the 10 glyph rows, 12 in all.
    const int height = gap + kBaseSize + gap;
    defaultFont.atlasWidth = width;
    defaultFont.atlasHeight = height;
    defaultFont.atlas.assign(size_t(width) * height * 4, 0);
    const Color key = MAGENTA;
    for (size_t i = 0; i < defaultFont.atlas.size(); i += 4) {
        defaultFont.atlas[i] = key.r;
        defaultFont.atlas[i + 1] = key.g;
        defaultFont.atlas[i + 2] = key.b;
        defaultFont.atlas[i + 3] = key.a;
    }
    int x = gap;
    for (int code = 0; code < kGlyphCount; code++) {
        for (int row = 0; row < kBaseSize; row++) {
            for (int column = 0; column < glyphs[code].width; column++) {
                // Ink becomes opaque white and clear cells transparent black, so neither can match
                // the key; the space is always clear.
                bool ink = code != 0 && glyphs[code].rows[row][column] == '#';
                // Pixel (x + column, gap + row), four bytes each.
                unsigned char *p = &defaultFont.atlas[(size_t(gap + row) * width + x + column) * 4];
                unsigned char level = ink ? 255 : 0;
                p[0] = p[1] = p[2] = p[3] = level;
            }
        }
        x += glyphs[code].width + gap;
    }

    // Static so the layout's arrays are not on the stack.
    static ImageFontLayout layout;
    if (!ParseImageFont(defaultFont.atlas.data(), width, height, key, &layout) ||
        layout.glyphCount != kGlyphCount || layout.glyphHeight != kBaseSize) {
        TraceLog(LOG_WARNING, "FONT: The default font's atlas does not read back (%s)",
                 layout.problem);
        return;
    }
    for (int i = 0; i < kGlyphCount; i++) {
        const GlyphBox &box = layout.glyphs[i];
        defaultFont.recs[i] =
            Rectangle{float(box.x), float(box.y), float(box.width), float(box.height)};
        // Advance is the glyph's box width with no offsets, and codes run consecutively from 32.
        defaultFont.chars[i] = CharInfo{kFirstChar + i, 0, 0, box.width, Image{}};
    }
    // Key pixels become clear, as in any image font.
    for (size_t i = 0; i < defaultFont.atlas.size(); i += 4) {
        unsigned char *p = &defaultFont.atlas[i];
        if (p[0] == key.r && p[1] == key.g && p[2] == key.b && p[3] == key.a) {
            p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
    defaultFont.tablesValid = true;
}

} // namespace

// Tables are built without GL on first call; the texture is uploaded only once a renderer exists,
// so a Font obtained before the window has texture id 0.
Font DefaultFont()
{
    if (!defaultFont.tablesReady) BuildTables();
    if (defaultFont.tablesValid && defaultFont.texture.id == 0 && RendererReady()) {
        // Points at the kept atlas, which stays alive for later uploads.
        Image image{defaultFont.atlas.data(), defaultFont.atlasWidth, defaultFont.atlasHeight, 1,
                    PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
        defaultFont.texture = LoadTextureFromImage(image);
        if (defaultFont.texture.id != 0) {
            TraceLog(LOG_INFO, "FONT: Default font loaded successfully (%d glyphs)", kGlyphCount);
        }
    }
    Font result{};
    result.baseSize = kBaseSize;
    // When the tables failed to build, charsCount is 0, which DrawTextEx treats as nothing to
    // draw.
    result.charsCount = defaultFont.tablesValid ? kGlyphCount : 0;
    result.texture = defaultFont.texture;
    result.recs = defaultFont.recs;
    result.chars = defaultFont.chars;
    return result;
}

bool IsDefaultFont(const Font &candidate)
{
    // Every Font from DefaultFont shares the same recs array, so comparing that pointer is enough.
    return candidate.recs == defaultFont.recs;
}

// Frees only the texture; the tables and atlas stay, so a later DefaultFont with a new renderer
// uploads the texture again.
void UnloadDefaultFont()
{
    if (defaultFont.texture.id != 0) {
        UnloadTexture(defaultFont.texture);
        TraceLog(LOG_INFO, "FONT: Default font unloaded");
    }
    defaultFont.texture = Texture2D{};
}

} // namespace rl

// Public entry point; returns the same shared tables each time, never a copy to be freed.
Font GetFontDefault(void)
{
    return rl::DefaultFont();
}
