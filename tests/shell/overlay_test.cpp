// The information overlay: what it tells, and that it is drawn over the window alone (between
// the frame's copy and the swap), leaving every piece of GL state as the show had it.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/texture.h"
#include "platform/frame.h"
#include "recording_gl.h"
#include "shell/keys.h"
#include "shell/overlay.h"

namespace {

// Each case pairs an OverlayFacts value with the exact lines expected, read off the table: 12345
// centiseconds reads as 123.45 s; a false third fact gives WAITING FOR THE SONG in place of the
// effect; a fourth fact of -1 leaves out the SONG AT line, while 128010 gives 128.01 s; 123456 in
// the ninth gives 1234.56 s behind; the last fact prints only when non-zero, with its sign (+20,
// -150).
TEST(Overlay, LinesTellTheClockTheEffectTheSongTheRatesAndTheStates) {
    struct Case {
        OverlayFacts facts;
        std::vector<std::string> lines;
    };
    // The PAUSED, seek-following, catching-up and offset lines appear only in cases whose facts
    // call for them, always after the rates line.
    const Case cases[] = {
        {{12345, 5, true, -1, 60, 40, false, false, 0, 0},
         {"CLOCK 12345 CS  123.45 S", "EFFECT 5: CREDITS", "60 FRAMES SHOWN, 40 STEPS SKIPPED A SECOND"}},
        {{0, 0, false, -1, 100, 0, false, false, 0, 0},
         {"CLOCK 0 CS  0.00 S", "WAITING FOR THE SONG", "100 FRAMES SHOWN, 0 STEPS SKIPPED A SECOND"}},
        {{21500, 8, true, 128010, 0, 0, true, true, 0, -150},
         {"CLOCK 21500 CS  215.00 S", "EFFECT 8: CLOSING SCROLLER", "SONG AT 128.01 S WHEN LAST SOUGHT",
          "0 FRAMES SHOWN, 0 STEPS SKIPPED A SECOND", "PAUSED", "THE MUSIC IS FOLLOWING THE SEEK",
          "AUDIO OFFSET -150 MS"}},
        {{3600, 2, true, -1, 60, 9000, false, false, 123456, 0},  // a stall being replayed
         {"CLOCK 3600 CS  36.00 S", "EFFECT 2: FIREWORKS", "60 FRAMES SHOWN, 9000 STEPS SKIPPED A SECOND",
          "CATCHING UP: 1234.56 S BEHIND"}},
        {{100, 42, true, -1, 1, 2, false, false, 0, 20},  // an effect number out of range names none
         {"CLOCK 100 CS  1.00 S", "EFFECT 42: TITLE, THEN THE WHEEL TEXTS TO COME",
          "1 FRAMES SHOWN, 2 STEPS SKIPPED A SECOND", "AUDIO OFFSET +20 MS"}},
    };
    // Whole vectors are compared, so a missing, extra or reordered line fails the case.
    for (const Case &c : cases) EXPECT_EQ(overlayLines(c.facts), c.lines);
}

// The overlay must be drawn between the blit and the swap, and every GL state it touches must read
// afterwards as it did before.
TEST(Overlay, DrawnOverTheWindowOnlyAndEveryStateGivenBack) {
    recgl::reset();
    ASSERT_TRUE(openFrame());
    // The hook is removed again at the end so that later tests present frames without it.
    setWindowOverlay(drawOverlayInWindow);
    // Distinct texture names 10 and 20 make any rebinding by the overlay visible, since the show's
    // state leaves 20 bound.
    texture[slotFont] = TiledTexture{10, 256, 256, 1, 1};
    texture[slotSprites] = TiledTexture{20, 256, 256, 1, 1};
    // The show's state as a playing step leaves it.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, 20);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A perspective projection rather than identity, so an overlay that merely loads identity on
    // exit fails the matrix comparison.
    glFrustum(-1, 1, -1, 1, 1.414, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const recgl::State before = recgl::state();

    // The first pass, with the overlay hidden, proves that presentation alone draws no quads; the
    // second shows it and checks placement and state.
    for (bool on : {false, true}) {
        if (on) key(keyInfo);
        ASSERT_EQ(overlayShown(), on);
        // Everything below looks only at calls made from this index on, that is, by this
        // presentation.
        size_t from = recgl::calls().size();
        presentFrame();
        const long blit = recgl::find("glBlitFramebuffer", from), swap = recgl::find("glutSwapBuffers", from);
        // find gives -1 when the call is absent, so this also asserts the blit happened.
        ASSERT_GE(blit, 0);
        ASSERT_GT(swap, blit);
        const std::vector<recgl::Quad> quads = recgl::quads(from);
        if (!on) {
            EXPECT_TRUE(quads.empty());
            continue;
        }
        ASSERT_GT(quads.size(), 10u) << "a band and the lines' glyphs";
        for (const recgl::Quad &q : quads) {
            EXPECT_GT(long(q.callIndex), blit) << "drawn after the frame's copy, into the window";
            EXPECT_LT(long(q.callIndex), swap);
        }
        // The first framebuffer bind after the blit must come after the swap, so the overlay draws
        // into the window's own framebuffer.
        const long rebind = recgl::find("glBindFramebuffer", size_t(blit));
        EXPECT_GT(rebind, swap) << "no framebuffer is bound between the copy and the swap but the window's";
        const recgl::State &after = recgl::state();
        EXPECT_EQ(after.boundTexture, before.boundTexture);
        EXPECT_EQ(after.blend, before.blend);
        EXPECT_EQ(after.texture2d, before.texture2d);
        EXPECT_EQ(after.blendSrc, before.blendSrc);
        EXPECT_EQ(after.blendDst, before.blendDst);
        EXPECT_EQ(after.matrixMode, before.matrixMode);
        // Matrices are compared approximately since they are floats pushed and popped through GL.
        EXPECT_TRUE(recgl::nearlyEqual(after.projection, before.projection));
        EXPECT_TRUE(recgl::nearlyEqual(after.modelview, before.modelview));
        EXPECT_EQ(after.projectionDepth, before.projectionDepth);
        EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
        EXPECT_EQ(after.errors, 0);
    }
    // A second keyInfo hides the overlay again, leaving the shared toggle as the next test expects
    // it.
    key(keyInfo);
    EXPECT_FALSE(overlayShown());
    setWindowOverlay(nullptr);
}

// With presentation to the window off, the overlay is never drawn even while shown.
TEST(Overlay, NeverInACapture) {
    recgl::reset();
    ASSERT_TRUE(openFrame());
    setWindowOverlay(drawOverlayInWindow);
    texture[slotFont] = TiledTexture{10, 256, 256, 1, 1};
    // Shown first, so an empty quad list can only come from the capture setting.
    key(keyInfo);
    setPresentToWindow(false);  // as a capture has it
    size_t from = recgl::calls().size();
    presentFrame();
    EXPECT_TRUE(recgl::quads(from).empty());
    // Window presentation, the toggle and the hook are all put back so later tests start
    // unchanged.
    setPresentToWindow(true);
    key(keyInfo);
    setWindowOverlay(nullptr);
}

}  // namespace
