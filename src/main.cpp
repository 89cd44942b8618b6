// The demo's entry: the command line, then the show (everything it does lives in the core
// library) or a capture of it.
#include <cstdio>

#include "capture/capture.h"
#include "platform/desktop/datadir.h"
#include "platform/frame.h"
#include "shell/democlock.h"
#include "platform/musiclink.h"
#include "shell/musicseek.h"
#include "shell/options.h"
#include "shell/startup.h"

int main(int argc, char **argv) {
    Options options = parseOptions(argc, argv);
    switch (options.action) {
        case Action::help:
            std::fputs(helpText().c_str(), stdout);
            return 0;
        case Action::version:
            std::fputs(versionText().c_str(), stdout);
            return 0;
        case Action::fail:
            std::fprintf(stderr, "corvalis: %s\nTry 'corvalis --help' for more information.\n", options.error.c_str());
            return 2;
        case Action::capture:
            options.captureOut = absolutePath(options.captureOut);
            enterShowDataFolder();
            return runCapture(options);
        case Action::play:
            break;
    }
    enterShowDataFolder();
    setVsyncWanted(options.vsync);
    setStartFullScreen(options.fullScreen);
    setMusicWanted(options.music);
    // Only here: a capture's picture and sound are sample-exact already.
    setClockShiftMs(options.audioOffsetMs);
    setStartMoment(int32_t(options.startUs / 10000));
    if (options.scale == 0)
        setFrameFollowsWindow(true);
    else
        setFrameSize(frameWidth * options.scale, frameHeight * options.scale);
    // GLUT sees no option of ours.
    int glutArgc = 1;
    char *glutArgv[] = {argv[0], nullptr};
    return argc == 1 ? demoMain(argc, argv) : demoMain(glutArgc, glutArgv);
}
