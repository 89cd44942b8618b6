// Start-up: banner, window, one-time initialisation, callbacks and the main loop, in the order
// the show relies on (the texture names, the random sequence and the GL state depend on it).
#include "shell/startup.h"

#include <GL/gl.h>

#include <cstdio>

#include "effects/fireworks.h"
#include "effects/stars.h"
#include "image/ppm.h"
#include "image/texture.h"
#include "platform/frame.h"
#include "platform/render.h"
#include "platform/window.h"
#include "shell/democlock.h"
#include "shell/keys.h"
#include "platform/musiclink.h"
#include "shell/overlay.h"
#include "shell/musicseek.h"
#include "shell/pause.h"
#include "shell/playerqueue.h"
#include "effects/scrolltexts.h"
#include "shell/timeline.h"

namespace {
struct SlotFile {
    const char *path;
    int alphaMode;
};

// The picture of each texture slot, loaded in slot order.
constexpr SlotFile slotFiles[textureSlots] = {
    {"Fonts/font1.pbm", alphaBlackTransparent},     {"gfx/gfx2.pbm", alphaBlackTransparent},
    {"gfx/apan-ls.pbm", alphaBlackTransparent},     {"gfx/greets1.pbm", alphaBlackTransparent},
    {"gfx/greets2.pbm", alphaBlackTransparent},     {"gfx/lsd.pbm", alphaOpaque},
    {"gfx/closingwords.pbm", alphaBlackTransparent}, {"gfx/veldoran_dpdp7.pbm", alphaBlackTransparent},
};

bool startFullScreen = false;
}  // namespace

void setStartFullScreen(bool on) { startFullScreen = on; }

const char *slotPicture(int slot) { return slot >= 0 && slot < textureSlots ? slotFiles[slot].path : nullptr; }

void initShowState() {
    clearFireworks();
    placeStars();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (int slot = 0; slot < textureSlots; ++slot)
        TexInit(&texture[slot], slotFiles[slot].path, slotFiles[slot].alphaMode);
    std::fputs("Setting up MiniGL parameters...\n", stderr);

    glClearColor(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        presentFrame();
    }
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture[slotSprites].first);
}

void init() {
    initShowState();
    forgetMusicSeeks();
    startMusic();
    // The player's answers are looked after with every frame, and on this tick while paused.
    if (!playingWithoutMusic()) everyMilliseconds(playerTickMs, lookAfterPlayer);
    scrollText = defaultScroller;
    std::fputs("Setup completed!\n", stderr);
}

int demoMain(int argc, char **argv) {
    std::fprintf(stderr, "%s\n", demoTitle);
    getTimeWithStatus(clockReset);
    if (!openWindow(demoTitle, frameWidth, frameHeight, &argc, argv)) return 1;
    openPresentation();
    init();
    glDisable(GL_BLEND);
    setWindowOverlay(drawOverlayInWindow);
    // Through the f key's own toggle, so that the first f returns to the window.
    if (startFullScreen) key(keyFullScreen);
    runWindow(WindowHandlers{showFrame, key, specialKey});
    return 0;
}
