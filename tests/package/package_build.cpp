// Building the package for the tests, once per test program, and reading its file list.
#include "package_build.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "program_run.h"

namespace {
// The folder the package is built in, removed when the test program ends.
std::string &buildFolder() {
    // A function-local static, so it exists before any caller needs it. It stays empty until
    // builtPackage fills it, and removeBuildFolder then does nothing.
    static std::string folder;
    return folder;
}

void removeBuildFolder() {
    std::error_code ec;
    // Uses the error_code overload, so a failed removal at exit is ignored rather than thrown.
    if (!buildFolder().empty()) std::filesystem::remove_all(buildFolder(), ec);
}
}  // namespace

ShellResult shell(const std::string &commandLine, double timeoutSeconds) {
    // The whole command line goes to sh -c, so quoting, pipes and redirections in it take effect.
    ProgramResult r = runProgram("/bin/sh", {"-c", commandLine}, "/", {}, {}, timeoutSeconds);
    return {r.status, r.out, r.err};
}

std::string expectedPackageName() {
    std::string arch = shell("dpkg --print-architecture").out;
    while (!arch.empty() && arch.back() == '\n') arch.pop_back();
    return std::string("corvalis_") + CORVALIS_VERSION + "-1_" + arch + ".deb";
}

const BuiltPackage &builtPackage() {
    // Initialised once, on the first call. Every later call gets the same result, including a
    // failed build.
    static BuiltPackage built = [] {
        BuiltPackage b;
        buildFolder() = freshFolder("corvalis-deb-");
        // Registered only after the folder name is set, so the cleanup knows what to remove.
        std::atexit(removeBuildFolder);
        ProgramResult r = runProgram(CORVALIS_CPACK,
                                     {"-G", "DEB", "--config", std::string(CORVALIS_BUILD_DIR) + "/CPackConfig.cmake",
                                      "-B", buildFolder()},
                                     buildFolder());
        // Both streams are kept so a failing test can show all of cpack's output.
        b.log = r.out + r.err;
        std::string deb = buildFolder() + "/" + expectedPackageName();
        // deb stays "" unless cpack exited 0 and wrote a file under exactly the expected name.
        if (r.status == 0 && std::filesystem::is_regular_file(deb)) b.deb = deb;
        return b;
    }();
    return built;
}

std::vector<PackageEntry> packageEntries(const std::string &deb) {
    // "-rwxr-xr-x root/root 200648 2026-12-12 13:51 ./usr/games/corvalis", links "... -> target".
    std::vector<PackageEntry> entries;
    std::istringstream lines(shell("dpkg-deb -c '" + deb + "'").out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        PackageEntry e;
        std::string owner, size, date, time;
        // Takes the five leading fields. Whatever follows on the line is the entry's name.
        fields >> e.mode >> owner >> size >> date >> time;
        std::string rest;
        std::getline(fields, rest);
        rest.erase(0, rest.find_first_not_of(' '));
        // For a link, the text after " -> " is the target, and the name ends before the arrow.
        size_t arrow = rest.find(" -> ");
        if (arrow != std::string::npos) {
            e.linkTarget = rest.substr(arrow + 4);
            rest.erase(arrow);
        }
        // "./usr/games/corvalis" becomes "/usr/games/corvalis", and the root "./" becomes "/".
        if (rest.rfind("./", 0) == 0) rest.erase(0, 1);
        // Drops a folder's trailing slash but keeps a lone "/".
        if (rest.size() > 1 && rest.back() == '/') rest.pop_back();
        e.path = rest;
        // Skips lines that leave no path, such as a blank line.
        if (!e.path.empty()) entries.push_back(e);
    }
    return entries;
}
