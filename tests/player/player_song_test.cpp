// The player's song: XM files cut short are caught before libopenmpt hides it, files that are
// not modules are refused, loading from memory is loading from the file, and the song loops
// from its restart position.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "song.h"
#include "test_paths.h"

namespace {

std::vector<unsigned char> bytesOf(const std::string &text) { return {text.begin(), text.end()}; }

void put16(std::vector<unsigned char> &data, size_t at, uint16_t value) {
    data[at] = value & 0xff;
    data[at + 1] = value >> 8;
}

void put32(std::vector<unsigned char> &data, size_t at, uint32_t value) {
    put16(data, at, value & 0xffff);
    put16(data, at + 2, value >> 16);
}

// An XM file of size bytes, zeros but for the magic, the header size (at 60) and the pattern and
// instrument counts (at 70 and 72); each case writes the rest of its layout.
std::vector<unsigned char> xmFile(size_t size, uint32_t headerSize, uint16_t patterns, uint16_t instruments) {
    std::vector<unsigned char> data(size);
    std::memcpy(data.data(), "Extended Module: ", 17);
    put32(data, 60, headerSize);
    put16(data, 70, patterns);
    put16(data, 72, instruments);
    return data;
}

// Headers that declare no size, or sizes past 32 bits: each is one a hostile or broken file can
// carry. With a header size of 20 the first pattern or instrument starts at 80; with 0 it
// starts at 60, over the header's own fields.
struct LayoutCase {
    const char *what;
    std::vector<unsigned char> data;
    long missing;
};

std::vector<LayoutCase> oddLayouts() {
    std::vector<LayoutCase> cases;
    {
        auto d = xmFile(100, 20, 1, 0);
        put32(d, 80, 0xffffffff);  // the pattern's header length
        put16(d, 87, 1);           // and one byte of packed data: 2^32 bytes in all
        cases.push_back({"a pattern of 4 GiB", d, long(80 + 0x100000000 - 100)});
    }
    cases.push_back({"65535 patterns of no size", xmFile(100, 20, 65535, 0), 0});
    {
        // Instrument size, sample length (both the header size, 0), sample count and sample
        // header size all read from the same bytes, for every one of the instruments.
        auto d = xmFile(93, 0, 0, 65535);
        put16(d, 87, 65535);
        cases.push_back({"65535 instruments of no size, 65535 samples each", d, 0});
    }
    {
        auto d = xmFile(117, 20, 0, 1);
        put32(d, 80, 33);    // instrument size
        put16(d, 107, 3);    // samples
        put32(d, 109, 0);    // sample header size
        put32(d, 113, 100);  // the one sample length, read for each sample
        cases.push_back({"three sample headers of no size", d, 113 + 300 - 117});
    }
    {
        auto d = xmFile(117, 20, 0, 65535);
        put32(d, 80, 33);
        put16(d, 107, 65535);
        put32(d, 109, 1);  // sample headers one byte apart: the walk leaves the data at once
        cases.push_back({"65535 sample headers one byte long", d, 1});
    }
    return cases;
}

std::string pathIn(const std::string &dir, const char *what) {
    std::string name = what;
    for (char &c : name)
        if (c == ' ') c = '-';
    return dir + "/" + name + ".xm";
}

TEST(PlayerSong, CutXmFilesAreMeasuredAndWholeOnesPass) {
    std::vector<unsigned char> song = bytesOf(readText(shortSong()));
    ASSERT_GT(song.size(), 1000u);
    EXPECT_EQ(xmMissingBytes(song.data(), song.size()), 0);
    EXPECT_EQ(xmMissingBytes(song.data(), song.size() - 1), 1) << "the last sample byte";
    const size_t cuts[] = {song.size() - 1000, song.size() / 2, 400, 100, 61};
    for (size_t cut : cuts) {
        long missing = xmMissingBytes(song.data(), cut);
        EXPECT_GT(missing, 0) << "cut at " << cut;
        EXPECT_LE(missing, long(song.size() - cut)) << "cut at " << cut;
    }
    std::vector<unsigned char> other = bytesOf("Extended Mod but not quite, and long enough to look at........");
    EXPECT_EQ(xmMissingBytes(other.data(), other.size()), -1);
    EXPECT_EQ(xmMissingBytes(song.data(), 40), -1) << "too short to be an XM at all";
}

TEST(PlayerSong, DeclaredSizesAreCountedWhateverTheHeadersSay) {
    for (const LayoutCase &c : oddLayouts())
        EXPECT_EQ(xmMissingBytes(c.data.data(), c.data.size()), c.missing) << c.what;
}

TEST(PlayerSong, LoadingFromMemoryIsLoadingTheFile) {
    std::string dir = freshDir();
    std::string song = readText(shortSong());
    struct Case {
        const char *what;
        std::string bytes;
        const char *reason;  // nullptr: loads
    };
    std::vector<Case> cases = {
        {"whole", song, nullptr},
        {"cut", song.substr(0, song.size() - 10), "is cut short by 10 bytes"},
        {"text", "just words\n", "is not a module"},
        {"empty", "", "is not a module"},
    };
    for (const LayoutCase &c : oddLayouts())
        cases.push_back({c.what, {c.data.begin(), c.data.end()}, c.missing > 0 ? "is cut short" : "is not a module"});
    for (const Case &c : cases) {
        std::string path = pathIn(dir, c.what);
        writeText(path, c.bytes);
        std::string fromFile, fromMemory;
        openmpt_module *a = loadSong(path.c_str(), &fromFile);
        openmpt_module *b = loadSongBytes(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size(),
                                          path.c_str(), &fromMemory);
        EXPECT_EQ(fromFile, fromMemory) << c.what;
        if (c.reason) {
            EXPECT_EQ(a, nullptr) << c.what;
            EXPECT_EQ(b, nullptr) << c.what;
            EXPECT_NE(fromMemory.find(std::string("the song ") + path + " " + c.reason), std::string::npos)
                << c.what << ": " << fromMemory;
        } else if (a && b) {
            EXPECT_EQ(openmpt_module_get_num_orders(a), openmpt_module_get_num_orders(b));
            EXPECT_EQ(openmpt_module_get_duration_seconds(a), openmpt_module_get_duration_seconds(b));
            EXPECT_EQ(openmpt_module_get_repeat_count(b), -1) << "endless, as from the file";
            const int rate = 8000;
            std::vector<float> fileSound(2 * rate), memorySound(2 * rate);
            renderSong(a, rate, fileSound.data(), rate);
            renderSong(b, rate, memorySound.data(), rate);
            EXPECT_EQ(fileSound, memorySound) << "the first second sounds the same";
        } else {
            ADD_FAILURE() << c.what << " should load: " << fromFile << " / " << fromMemory;
        }
        freeSong(a);
        freeSong(b);
    }
    removeDir(dir);
}

TEST(PlayerSong, FilesThatAreNotWholeModulesAreRefusedWithAReason) {
    std::string dir = freshDir();
    std::string song = readText(shortSong());
    writeText(dir + "/text.xm", "just words\n");
    writeText(dir + "/cut.xm", song.substr(0, song.size() - 10));
    struct Case {
        std::string path;
        const char *reason;
    };
    const Case cases[] = {
        {dir + "/missing.xm", "cannot read"},
        {dir + "/text.xm", "is not a module"},
        {dir + "/cut.xm", "is cut short by 10 bytes"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(loadSong(c.path.c_str(), &error), nullptr) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
    std::string error;
    openmpt_module *whole = loadSong(shortSong().c_str(), &error);
    EXPECT_NE(whole, nullptr) << error;
    freeSong(whole);
    removeDir(dir);
}

TEST(PlayerSong, LoopsFromTheRestartPositionForever) {
    // The test module with three orders and restart position 1: 0, 1, 2, 1, 2, 1, …
    std::string song = readText(shortSong());
    song[64] = 3;  // song length
    song[65] = 0;
    song[66] = 1;  // restart position
    song[67] = 0;
    song[80] = song[81] = song[82] = 0;  // every order plays pattern 0
    std::string dir = freshDir();
    writeText(dir + "/looping.xm", song);
    std::string error;
    openmpt_module *m = loadSong((dir + "/looping.xm").c_str(), &error);
    ASSERT_NE(m, nullptr) << error;
    double length = openmpt_module_get_duration_seconds(m);
    const int rate = 8000;
    std::vector<float> buffer(2 * rate / 10);
    std::vector<int> orders;
    for (int tenth = 0; tenth < int(length * 10 * 3); ++tenth) {
        renderSong(m, rate, buffer.data(), rate / 10);
        int order = openmpt_module_get_current_order(m);
        if (orders.empty() || orders.back() != order) orders.push_back(order);
    }
    ASSERT_GE(orders.size(), 6u);
    EXPECT_EQ(orders[0], 0);
    for (size_t i = 1; i < orders.size(); ++i) EXPECT_EQ(orders[i], i % 2 ? 1 : 2) << "step " << i;
    float loudest = 0;
    for (float s : buffer) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.0f) << "still sounding after three times its length";
    freeSong(m);
    removeDir(dir);
}

}  // namespace
