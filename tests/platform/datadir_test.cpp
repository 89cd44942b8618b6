// Where an installed program finds its data: beside itself, in <prefix>/share/corvalis for a
// program in <prefix>/bin, in <prefix>/share/games/corvalis for one in <prefix>/games.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/desktop/datadir.h"
#include "testfiles.h"

namespace {

struct LayoutCase {
    const char *programIn;  // the program's folder, below the prefix
    const char *dataIn;     // where Fonts/font1.pbm is, below the prefix; nullptr: nowhere
    const char *expected;   // the answer below the prefix, as built from the program's folder
};

TEST(DataFolder, IsFoundBesideTheProgramInEachInstalledLayout) {
    const LayoutCase cases[] = {
        {"run", "run", "run"},                                           // the build's run directory
        {"bin", "share/corvalis", "bin/../share/corvalis"},              // cmake --install
        {"games", "share/games/corvalis", "games/../share/games/corvalis"},  // the Debian package
        {"games", "share/corvalis", "games/../share/corvalis"},
        {"games", "games/data", ""},                                     // anywhere else: not found
        {"bin", nullptr, ""},
    };
    for (const LayoutCase &c : cases) {
        std::string prefix = makeTempDir();
        std::filesystem::create_directories(prefix + "/" + c.programIn);
        if (c.dataIn) {
            std::filesystem::create_directories(prefix + "/" + c.dataIn + "/Fonts");
            writeFile(prefix + "/" + c.dataIn + "/Fonts/font1.pbm", "P6\n1 1\n255\nabc");
        }
        std::string found = dataFolderBeside(prefix + "/" + c.programIn);
        EXPECT_EQ(found, *c.expected ? prefix + "/" + c.expected : "") << c.programIn << " with data in "
                                                                       << (c.dataIn ? c.dataIn : "nowhere");
        removeTree(prefix);
    }
}

}  // namespace
