// An image's declared size is read from its header and checked before it is decoded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "ImageHeader.h"
#include "support/HeadlessFixture.h"

namespace {

// Writes the lowest `bytes` bytes of v, highest first, as both PNG and JPEG store their numbers:
// 480 in two bytes is 01 E0.
std::string bigEndian(unsigned long v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// The checksum PNG puts after each chunk, worked out a bit at a time without a table. `0 - (crc &
// 1)` is all ones when the low bit is set and zero otherwise, so the polynomial is applied only
// for set bits. The mask also keeps the value within 32 bits where unsigned long is wider.
unsigned long crc32(const std::string& bytes) {
    unsigned long crc = 0xFFFFFFFFul;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFul;
}

// A PNG whose header chunk is sound (its checksum included) and declares w×h, followed by the
// rest of a real small file: a decoder believes the header and allocates for it.
std::string pngDeclaring(unsigned long w, unsigned long h) {
    std::ifstream in(std::string(TALLOWBRINE_ASSETS_DIR) + "/particleFiles/stick.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Width and height are replaced, and the five bytes after them (bit depth, colour type and so
    // on) are kept from the real file. The checksum covers the chunk type and its data but not the
    // length, so the body starts at "IHDR".
    const std::string body = "IHDR" + bigEndian(w, 4) + bigEndian(h, 4) + png.substr(24, 5);
    // The first 12 bytes are the 8-byte signature and the chunk length. The old checksum ends at
    // byte 33 (12 + 17 + 4), where the rest of the real file takes over.
    return png.substr(0, 12) + body + bigEndian(crc32(body), 4) + png.substr(33);
}

// The explicit length goes with raw marker bytes throughout; here it is the two-byte
// start-of-image marker that opens a JPEG.
std::string jpegWith(const std::string& segments) {
    return std::string("\xFF\xD8", 2) + segments;
}

TEST(ImageHeaderTest, ReadsTheDeclaredSizeOfPngAndJpegOnly) {
    struct Case {
        const char* what;
        std::string bytes;
        long long width, height;  // 0: refused
    };
    // A segment's length counts its own two bytes but not the marker, so 16 means 14 bytes of
    // payload.
    const std::string app0 = std::string("\xFF\xE0", 2) + bigEndian(16, 2) + std::string(14, 'j');
    // After the sample precision comes the height and then the width, so this reads as 640x480.
    // The bytes stop after the width although the length says 17: the reader needs nothing beyond
    // the two dimensions.
    const std::string sof0 =
        std::string("\xFF\xC0", 2) + bigEndian(17, 2) + "\x08" + bigEndian(480, 2) + bigEndian(640, 2);
    const std::string sof2 =
        std::string("\xFF\xC2", 2) + bigEndian(17, 2) + "\x08" + bigEndian(60000, 2) + bigEndian(60000, 2);
    const std::string dht = std::string("\xFF\xC4", 2) + bigEndian(4, 2) + "hh";
    // The cut PNG ends at byte 20, after the width and before the height. The cut JPEG ends one
    // byte into its height. A zero length is refused because it cannot even cover the length field
    // itself.
    const Case cases[] = {
        {"a PNG", pngDeclaring(32, 16), 32, 16},
        {"a PNG of 16384 squared", pngDeclaring(16384, 16384), 16384, 16384},
        {"a PNG of 2^32-1 wide", pngDeclaring(0xFFFFFFFFul, 1), 0xFFFFFFFFll, 1},
        {"a PNG cut inside its header", pngDeclaring(32, 16).substr(0, 20), 0, 0},
        {"a JPEG after an APP0 and a DHT", jpegWith(app0 + dht + sof0), 640, 480},
        {"a progressive JPEG", jpegWith(app0 + sof2), 60000, 60000},
        {"a JPEG with fill bytes", jpegWith(std::string("\xFF\xFF", 2) + sof0), 640, 480},
        {"a JPEG whose scan comes first", jpegWith(std::string("\xFF\xDA", 2) + bigEndian(8, 2) + sof0), 0,
         0},
        {"a JPEG with a zero length", jpegWith(std::string("\xFF\xE0", 2) + bigEndian(0, 2) + sof0), 0, 0},
        {"a JPEG cut short", jpegWith(sof0.substr(0, 6)), 0, 0},
        {"a BMP", "BM" + std::string(60, '\0'), 0, 0},
        {"nothing", "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto size = engine::declaredImageSize(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                    c.bytes.size(), &why);
        // A zero width in the table marks a refusal, which must come with a reason. The size is
        // not looked at then, as there is none.
        if (c.width == 0) {
            EXPECT_FALSE(size) << c.what;
            EXPECT_FALSE(why.empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(size) << c.what << ": " << why;
        EXPECT_EQ(size->width, c.width) << c.what;
        EXPECT_EQ(size->height, c.height) << c.what;
    }
}

class ImageLimitTest : public testsupport::HeadlessFixture {};

TEST_F(ImageLimitTest, AnImageDeclaringMoreThanATextureHoldsIsRefusedBeforeDecoding) {
    struct Case {
        unsigned long w, h;
        const char* says;
    };
    // Each side is checked by itself: 4097x1 has few pixels but one side too long. A zero side is
    // refused as well.
    const Case cases[] = {
        {16384, 16384, "it declares 16384x16384 pixels; a texture holds at most 4096x4096"},
        {4097, 1, "it declares 4097x1 pixels"},
        {0, 32, "it declares 0x32 pixels"},
    };
    for (const Case& c : cases) {
        const std::string path = dataDir() + "declared.png";
        std::ofstream(path, std::ios::binary) << pngDeclaring(c.w, c.h);
        // Cleared for each row, so that exactly one line can be asked of the refusal that follows.
        headless().clearLogLines();
        engine::Image out;
        EXPECT_FALSE(engine::decodeImageFile(path, out)) << c.says;
        ASSERT_EQ(logLines().size(), 1u);
        EXPECT_NE(logLines()[0].find(c.says), std::string::npos) << logLines()[0];
    }
    // The same refusal through the texture cache, as an atlas page would be loaded.
    headless().clearLogLines();
    // Written again because the last row of the table left a 0x32 image under this name.
    std::ofstream(dataDir() + "declared.png", std::ios::binary) << pngDeclaring(16384, 16384);
    EXPECT_EQ(engine::TextureCache::getInstance()->addImage(dataDir() + "declared.png"), nullptr);
    EXPECT_FALSE(logLines().empty());
}

TEST_F(ImageLimitTest, ImagesWithinTheLimitStillDecode) {
    engine::Image image;
    // Exactly at the limit, which is still allowed; the table above refuses one more than this.
    image.width = engine::kMaxTextureSide;
    image.height = 1;
    // Alpha is 200 like the colours, so the byte comparison at the end would also notice a round
    // trip that scaled colour by alpha.
    image.pixels.assign(size_t(image.width) * 4, 200);
    const std::string path = dataDir() + "wide.png";
    ASSERT_TRUE(engine::writePngFile(path, image));
    engine::Image back;
    ASSERT_TRUE(engine::decodeImageFile(path, back));
    EXPECT_EQ(back.width, engine::kMaxTextureSide);
    EXPECT_EQ(back.pixels, image.pixels);
}

}  // namespace
