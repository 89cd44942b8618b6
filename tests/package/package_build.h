// The Debian package as the package tests see it: built once per test program with cpack from
// the build's binaries, its file list, and shell commands with their status and output.
#pragma once

#include <string>
#include <vector>

// What the package build gave: the .deb's path ("" when cpack failed) and cpack's output.
struct BuiltPackage {
    std::string deb;
    std::string log;
};

// Builds the package on first use into a temporary folder (removed when the program ends).
const BuiltPackage &builtPackage();

// The file name cpack must give the package on this machine: corvalis_<version>-1_<arch>.deb.
std::string expectedPackageName();

// Runs a command line with sh; its exit status and what it wrote to stdout and stderr.
struct ShellResult {
    int status = -1;
    std::string out, err;
};
ShellResult shell(const std::string &commandLine, double timeoutSeconds = 300);

// One entry of dpkg-deb -c: its path without the leading ".", its mode letters and, for a
// link, its target.
struct PackageEntry {
    std::string path, mode, linkTarget;
};
std::vector<PackageEntry> packageEntries(const std::string &deb);
