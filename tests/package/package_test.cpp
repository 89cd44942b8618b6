// The Debian package as built by cpack: Debian's name and layout for a game, every data file of
// the source, dependencies computed from the binaries, a manual page that renders cleanly and
// names every option of --help and every variable the program reads, and lintian's verdict.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "package_build.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// The value of one control field of the package.
std::string controlField(const std::string &deb, const std::string &field) {
    std::string value = shell("dpkg-deb -f '" + deb + "' " + field).out;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// True when text holds word with no letter, digit, '-' or '_' on either side.
bool mentions(const std::string &text, const std::string &word) {
    auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool before = at > 0 && part(text[at - 1]);
        bool after = at + word.size() < text.size() && part(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The package unpacked into a temporary folder, for one test.
struct Unpacked {
    std::string root = freshFolder("corvalis-unpacked-");
    explicit Unpacked(const std::string &deb) { status = shell("dpkg -x '" + deb + "' '" + root + "'").status; }
    ~Unpacked() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    int status = -1;
};

TEST(Package, IsNamedAsDebianWantsAndHoldsAGamesLayoutWithEveryDataFile) {
    const BuiltPackage &p = builtPackage();
    ASSERT_FALSE(p.deb.empty()) << "cpack made no " << expectedPackageName() << ":\n" << p.log;
    std::map<std::string, PackageEntry> entries;
    for (const PackageEntry &e : packageEntries(p.deb)) entries[e.path] = e;

    // What a game package holds beside its data, with the modes Debian expects.
    const std::map<std::string, std::string> expected = {
        {"/usr/games/corvalis", "-rwxr-xr-x"},
        {"/usr/lib/games/corvalis/sdlmusicplayer", "-rwxr-xr-x"},
        {"/usr/share/games/corvalis/MusicPlayer/sdlmusicplayer", "lrwxrwxrwx"},
        {"/usr/share/applications/corvalis.desktop", "-rw-r--r--"},
        {"/usr/share/icons/hicolor/48x48/apps/corvalis.png", "-rw-r--r--"},
        {"/usr/share/icons/hicolor/64x64/apps/corvalis.png", "-rw-r--r--"},
        {"/usr/share/icons/hicolor/256x256/apps/corvalis.png", "-rw-r--r--"},
        {"/usr/share/man/man6/corvalis.6.gz", "-rw-r--r--"},
        {"/usr/share/doc/corvalis/copyright", "-rw-r--r--"},
        {"/usr/share/doc/corvalis/changelog.Debian.gz", "-rw-r--r--"},
        {"/usr/share/doc/corvalis/protocol.md", "-rw-r--r--"},
    };
    std::map<std::string, std::string> wanted = expected;
    // Every picture and the song, as the source has them (the placeholders .keep excepted).
    std::map<std::string, uintmax_t> dataSizes;
    for (const char *folder : {"Fonts", "gfx", "msx"})
        for (const auto &f : fs::directory_iterator(std::string(CORVALIS_SOURCE_DIR) + "/data/" + folder)) {
            if (f.path().filename() == ".keep") continue;
            std::string path = std::string("/usr/share/games/corvalis/") + folder + "/" + f.path().filename().string();
            wanted[path] = "-rw-r--r--";
            dataSizes[path] = f.file_size();
        }
    for (const auto &[path, mode] : wanted) {
        auto e = entries.find(path);
        ASSERT_NE(e, entries.end()) << path << " is missing";
        EXPECT_EQ(e->second.mode, mode) << path;
    }
    for (const auto &[path, e] : entries) {
        if (e.mode[0] == 'd') {
            EXPECT_EQ(e.mode, "drwxr-xr-x") << path;
            continue;
        }
        EXPECT_TRUE(wanted.count(path)) << path << " is not meant to be in the package";
    }
    // The player is where the program runs it from, as a relative link into lib/.
    EXPECT_EQ(entries["/usr/share/games/corvalis/MusicPlayer/sdlmusicplayer"].linkTarget,
              "../../../../lib/games/corvalis/sdlmusicplayer");

    Unpacked unpacked(p.deb);
    ASSERT_EQ(unpacked.status, 0);
    for (const auto &[path, size] : dataSizes) EXPECT_EQ(fs::file_size(unpacked.root + path), size) << path;
    fs::path player = unpacked.root + "/usr/share/games/corvalis/MusicPlayer/sdlmusicplayer";
    EXPECT_TRUE(fs::is_regular_file(player)) << "the link leads to the player";
    EXPECT_EQ(shell("file -L '" + player.string() + "'").out.find("not stripped"), std::string::npos);
}

TEST(Package, ItsControlFieldsNameAGameWhoseDependenciesComeFromItsBinaries) {
    const BuiltPackage &p = builtPackage();
    ASSERT_FALSE(p.deb.empty()) << p.log;
    EXPECT_EQ(controlField(p.deb, "Package"), "corvalis");
    EXPECT_EQ(controlField(p.deb, "Version"), std::string(CORVALIS_VERSION) + "-1");
    EXPECT_EQ(controlField(p.deb, "Section"), "games");
    EXPECT_FALSE(controlField(p.deb, "Maintainer").empty());
    // dpkg-shlibdeps' answer for the program and the player, not a list written by hand.
    std::string depends = controlField(p.deb, "Depends");
    for (const char *library : {"libc6", "libstdc++6", "libopenmpt0", "libsdl2-2.0-0", "libpng16-16", "libglut"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in: " << depends;
    EXPECT_NE(depends.find("(>="), std::string::npos) << "versions from the symbols used: " << depends;
    EXPECT_EQ(depends.find("ffmpeg"), std::string::npos) << "video captures only: a suggestion";
    EXPECT_TRUE(mentions(controlField(p.deb, "Suggests"), "ffmpeg"));
}

// The exit statuses of the program: done, failed, a wrong command line (or a capture size this
// machine cannot take), a capture stopped by a signal.
const char *const exitStatuses[] = {"0", "1", "2", "130"};

// The option names that --help lists, short and long.
std::set<std::string> helpOptions(const std::string &help) {
    std::set<std::string> names;
    std::regex option(R"((?:^|[ ,])(--?[a-z][a-z-]*))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0) continue;  // option lines only
        std::string head = line.substr(0, line.find("   ", 6));                    // before the description
        for (std::sregex_iterator m(head.begin(), head.end(), option), end; m != end; ++m) names.insert((*m)[1]);
    }
    return names;
}

// The environment variables the program and the player read (getenv("NAME") in their sources).
std::set<std::string> variablesRead() {
    std::set<std::string> names;
    std::regex getenv(R"re(getenv\("([A-Z_]+)"\))re");
    for (const char *tree : {"src", "player"}) {
        fs::path root = fs::path(CORVALIS_SOURCE_DIR) / tree;
        if (!fs::exists(root)) continue;
        for (const auto &f : fs::recursive_directory_iterator(root)) {
            if (f.path().extension() != ".cpp") continue;
            std::ifstream in(f.path());
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator m(text.begin(), text.end(), getenv), end; m != end; ++m) names.insert((*m)[1]);
        }
    }
    return names;
}

TEST(Package, ManualPageRendersCleanlyAndNamesEveryOptionKeyVariableAndStatus) {
    const BuiltPackage &p = builtPackage();
    ASSERT_FALSE(p.deb.empty()) << p.log;
    Unpacked unpacked(p.deb);
    ASSERT_EQ(unpacked.status, 0);
    std::string page = unpacked.root + "/usr/share/man/man6/corvalis.6.gz";

    // As lintian checks it: groff's warnings on, nothing may come out.
    ShellResult check = shell("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '" +
                              page + "' >/dev/null");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    // Wide enough that no word is hyphenated at a line's end.
    ShellResult text = shell("LC_ALL=C MANWIDTH=2000 man -l '" + page + "'");
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char *section :
         {"NAME", "SYNOPSIS", "OPTIONS", "KEYS", "FILES", "ENVIRONMENT", "EXIT STATUS", "MUSIC PORTS"})
        EXPECT_NE(text.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;

    ProgramResult help = runProgram(unpacked.root + "/usr/games/corvalis", {"--help"}, unpacked.root);
    ASSERT_EQ(help.status, 0) << help.err;
    std::set<std::string> options = helpOptions(help.out);
    ASSERT_TRUE(options.count("-f") && options.count("--fullscreen") && options.count("--audio-offset"))
        << "the --help listing was not read: " << help.out;
    for (const std::string &option : options) EXPECT_TRUE(mentions(text.out, option)) << option;

    for (const char *key : {"Escape", "f", "s", "Space", "Ctrl-C", "SIGTERM"}) EXPECT_TRUE(mentions(text.out, key)) << key;
    std::set<std::string> variables = variablesRead();
    ASSERT_TRUE(variables.count("CORVALIS_RAM")) << "the sources were not read";
    for (const std::string &variable : variables) EXPECT_TRUE(mentions(text.out, variable)) << variable;
    for (const char *name : {"/usr/games/corvalis", "/usr/share/games/corvalis/", "/usr/share/doc/corvalis/protocol.md",
                             "demoport", "musicplayerport", "1048-byte"})
        EXPECT_NE(text.out.find(name), std::string::npos) << name;
    size_t status = text.out.find("\nEXIT STATUS\n");
    ASSERT_NE(status, std::string::npos);
    std::string statuses = text.out.substr(status, text.out.find("\nMUSIC PORTS\n") - status);
    for (const char *code : exitStatuses) EXPECT_TRUE(mentions(statuses, code)) << "exit status " << code;

    // Literal values are set in bold like the options, never in italics like a placeholder.
    ShellResult marked = shell("LC_ALL=C MAN_KEEP_FORMATTING=1 GROFF_NO_SGR=1 MANWIDTH=2000 man -l '" + page + "'");
    ASSERT_EQ(marked.status, 0) << marked.err;
    for (const char *literal : {"window", "fast", "small", "archive"}) {
        std::string italic, bold;
        for (const char *c = literal; *c; ++c) {
            italic += std::string("_\b") + *c;
            bold += std::string(1, *c) + "\b" + *c;
        }
        EXPECT_EQ(marked.out.find(italic), std::string::npos) << literal << " is set in italics";
        EXPECT_NE(marked.out.find(bold), std::string::npos) << literal << " is not set in bold";
    }
}

// Each exit status the program has is told by --help, the README and the manual page.
TEST(Package, HelpAndReadmeTellEveryExitStatus) {
    const BuiltPackage &p = builtPackage();
    ASSERT_FALSE(p.deb.empty()) << p.log;
    Unpacked unpacked(p.deb);
    ASSERT_EQ(unpacked.status, 0);
    ProgramResult help = runProgram(unpacked.root + "/usr/games/corvalis", {"--help"}, unpacked.root);
    ASSERT_EQ(help.status, 0) << help.err;
    size_t at = help.out.find("Exit status:");
    ASSERT_NE(at, std::string::npos) << help.out;
    const std::string helpStatuses = help.out.substr(at, help.out.find("\n\n", at) - at);
    std::ifstream in(std::string(CORVALIS_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    at = readme.find("exit status 2");
    ASSERT_NE(at, std::string::npos) << "the README's statuses are told after its command line";
    const std::string readmeStatuses = readme.substr(at, readme.find("\n\n", at) - at);
    for (const char *code : exitStatuses) {
        EXPECT_TRUE(mentions(helpStatuses, code)) << "--help: exit status " << code;
        EXPECT_TRUE(mentions(readmeStatuses, code)) << "README: exit status " << code;
    }
    EXPECT_EQ(readmeStatuses.find("anything else"), std::string::npos) << readmeStatuses;
}

// The package's changelog names every option the program came with.
TEST(Package, ChangelogNamesEveryOptionOfHelp) {
    const BuiltPackage &p = builtPackage();
    ASSERT_FALSE(p.deb.empty()) << p.log;
    Unpacked unpacked(p.deb);
    ASSERT_EQ(unpacked.status, 0);
    ShellResult changelog = shell("zcat '" + unpacked.root + "/usr/share/doc/corvalis/changelog.Debian.gz'");
    ASSERT_EQ(changelog.status, 0) << changelog.err;
    ProgramResult help = runProgram(unpacked.root + "/usr/games/corvalis", {"--help"}, unpacked.root);
    ASSERT_EQ(help.status, 0) << help.err;
    std::set<std::string> options = helpOptions(help.out);
    ASSERT_TRUE(options.count("--capture")) << help.out;
    for (const std::string &option : options) {
        if (option == "--help" || option == "--version") continue;  // every program's own
        EXPECT_TRUE(mentions(changelog.out, option)) << option;
    }
}

TEST(Package, LintianFindsNoErrorAndNoWarningButTheOneExplained) {
    const BuiltPackage &p = builtPackage();
    ASSERT_FALSE(p.deb.empty()) << p.log;
    // Left on purpose, with the reason:
    const std::set<std::string> explained = {
        // A first Debian changelog entry is expected to close the archive's "intent to package"
        // bug. This package is made by the project for its users, not uploaded to Debian, so
        // there is no such bug to close.
        "initial-upload-closes-no-bugs",
    };
    ShellResult r = shell("lintian '" + p.deb + "'");
    ASSERT_NE(r.status, 127) << "lintian is not installed (scripts/install-deps.sh installs it)";
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("E: ", 0) == 0) ADD_FAILURE() << line;
        if (line.rfind("W: ", 0) != 0) continue;
        // "W: corvalis: tag-name [where]"
        std::string tag = line.substr(line.find(": ", 3) + 2);
        tag = tag.substr(0, tag.find(' '));
        EXPECT_TRUE(explained.count(tag)) << line;
    }
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
