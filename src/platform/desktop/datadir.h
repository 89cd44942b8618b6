// Finding the show's data. The show reads Fonts/, gfx/, msx/ and MusicPlayer/ below its
// working directory; an installed program keeps them in <prefix>/share/corvalis, or, as
// Debian's games do, in <prefix>/share/games/corvalis beside <prefix>/games.
#pragma once

#include <string>

// The folder the show's data is in: the working directory when it holds the data (a run
// directory, as before), else dataFolderBeside the program's own folder. "" when none of
// them holds it.
std::string showDataFolder();

// For a program in the folder own: own when it holds the data (the build's run directory),
// else <prefix>/share/corvalis for a program in <prefix>/bin, else <prefix>/share/games/corvalis
// for one in <prefix>/games (the Debian package). "" when none of them holds it.
std::string dataFolderBeside(const std::string &own);

// Makes the folder of the show's data the working directory, unless it already is. false when
// the data is nowhere to be found (the show then reports each missing picture, as before).
bool enterShowDataFolder();

// The path as seen from the working directory now, made absolute, so that it still names the
// same file after enterShowDataFolder.
std::string absolutePath(const std::string &path);
