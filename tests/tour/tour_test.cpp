// The guided tour, docs/how-it-works.md: corvalis_tourgen must reproduce every picture of
// docs/tour from the committed golden frames and the show's code (so the pictures are
// deterministic and the committed ones are current): the SVG diagrams byte for byte, the PNG
// pictures pixel for pixel (their bytes depend on the libpng and zlib at hand), the tour must
// show every picture there is and no missing one, its links into the tree must lead to files,
// and the generator must fail cleanly on bad use.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path source = CORVALIS_SOURCE_DIR;
const fs::path committed = source / "docs/tour";
const fs::path tour = source / "docs/how-it-works.md";

std::string readAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> filesIn(const fs::path &dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    return names;
}

// Runs the generator with the arguments (already quoted); its exit status, or −1.
int runGenerator(const std::string &args) {
    const std::string command = std::string("'") + CORVALIS_TOURGEN + "' " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The targets of the Markdown links and pictures of a text, [text](target) and ![alt](target),
// without any #anchor.
std::vector<std::string> linkTargets(const std::string &markdown) {
    std::vector<std::string> targets;
    const std::regex link(R"(\]\(([^)\s]+)\))");
    for (auto it = std::sregex_iterator(markdown.begin(), markdown.end(), link); it != std::sregex_iterator(); ++it) {
        std::string target = (*it)[1].str();
        target = target.substr(0, target.find('#'));
        if (!target.empty()) targets.push_back(target);
    }
    return targets;
}

bool isExternal(const std::string &target) { return target.find("://") != std::string::npos; }

// A PNG's pixels as 8-bit RGBA with its size in front; "" when it cannot be read.
std::string pixelsOf(const fs::path &path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return "";
    image.format = PNG_FORMAT_RGBA;
    std::string pixels(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return "";
    }
    return std::to_string(image.width) + "x" + std::to_string(image.height) + ":" + pixels;
}

// Two files of the tour say the same: a PNG the same pixels, anything else the same bytes.
bool samePicture(const fs::path &a, const fs::path &b) {
    if (a.extension() != ".png") return readAll(a) == readAll(b);
    const std::string pa = pixelsOf(a);
    return !pa.empty() && pa == pixelsOf(b);
}

// Writes RGBA pixels as a PNG, compressed as asked; false when it cannot.
bool writeRgbaPng(const fs::path &path, const std::string &sized, bool fast) {
    const size_t x = sized.find('x'), colon = sized.find(':');
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(std::stoul(sized.substr(0, x)));
    image.height = png_uint_32(std::stoul(sized.substr(x + 1, colon - x - 1)));
    image.format = PNG_FORMAT_RGBA;
    image.flags = fast ? PNG_IMAGE_FLAG_FAST : 0;
    return png_image_write_to_file(&image, path.c_str(), 0, sized.data() + colon + 1, 0, nullptr) != 0;
}

class Tour : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "corvalis_tour_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Tour, PicturesRegenerateByteForByte) {
    const fs::path out = dir / "tour";
    ASSERT_EQ(runGenerator("'" + source.string() + "' '" + out.string() + "'"), 0);
    const std::set<std::string> made = filesIn(out), kept = filesIn(committed);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made, kept) << "docs/tour holds other files than the generator writes; "
                             "regenerate with cmake --build build --target corvalis_tour";
    for (const std::string &name : made) {
        if (!kept.count(name)) continue;
        EXPECT_TRUE(samePicture(out / name, committed / name))
            << name << " differs from docs/tour/" << name
            << "; regenerate with cmake --build build --target corvalis_tour";
    }
}

// The comparison above holds whatever compresses the pictures: the same pixels compressed
// otherwise are the same picture, one pixel changed is another.
TEST_F(Tour, PicturesCompareByTheirPixelsNotTheirBytes) {
    const fs::path committedPicture = committed / "title.png";
    const std::string pixels = pixelsOf(committedPicture);
    ASSERT_FALSE(pixels.empty());
    for (bool fast : {true, false}) {
        const fs::path again = dir / (fast ? "fast.png" : "best.png");
        ASSERT_TRUE(writeRgbaPng(again, pixels, fast));
        EXPECT_TRUE(samePicture(again, committedPicture)) << again.filename();
    }
    EXPECT_FALSE(readAll(dir / "fast.png") == readAll(dir / "best.png")) << "the two compressions should differ in bytes";
    std::string changed = pixels;
    changed[changed.find(':') + 1 + 4 * 1000] ^= 1;
    ASSERT_TRUE(writeRgbaPng(dir / "changed.png", changed, false));
    EXPECT_FALSE(samePicture(dir / "changed.png", committedPicture));
}

TEST_F(Tour, ShowsEveryPictureAndLinksOnlyToWhatExists) {
    const std::string text = readAll(tour);
    ASSERT_FALSE(text.empty()) << tour;
    std::set<std::string> shown;
    for (const std::string &target : linkTargets(text)) {
        if (isExternal(target)) continue;
        EXPECT_TRUE(fs::exists(tour.parent_path() / target)) << "the tour links to " << target << ", which is not there";
        if (target.rfind("tour/", 0) == 0) shown.insert(target.substr(5));
    }
    for (const std::string &name : filesIn(committed))
        EXPECT_TRUE(shown.count(name)) << "docs/tour/" << name << " is not shown by the tour";
    // The README leads to the tour from its top.
    const std::string readme = readAll(source / "README.md");
    EXPECT_NE(readme.substr(0, 400).find("](docs/how-it-works.md)"), std::string::npos);
}

TEST_F(Tour, GeneratorRefusesBadUse) {
    EXPECT_EQ(runGenerator(""), 2);
    EXPECT_EQ(runGenerator("'" + source.string() + "'"), 2);
    // A folder without golden frames or pictures: nothing to make a tour from.
    EXPECT_EQ(runGenerator("'" + dir.string() + "' '" + (dir / "out").string() + "'"), 1);
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
