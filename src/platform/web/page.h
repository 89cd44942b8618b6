// The page the web platform runs in, beyond what the show asks of a window: the messages that
// take the canvas's place, the test hook's canvas and marks, and the way the show ends there.
// Only the web platform's files include this.
#pragma once

// The canvas the show draws on (index.html has it).
constexpr const char *canvasSelector = "#canvas";

// Shows the line in place of the canvas (the show cannot start, or is over), once: a later
// line does not replace the first.
void showPageMessage(const char *line);

// Tells the page the frame asked for is on the canvas: document.body.dataset.frame = "ready".
void markFrameReady();

// Adds a mark to the page's performance timeline (the benchmarks read them) and sends the page
// an event of that name (its glue waits for the first frame).
void markPageMoment(const char *name);

// The test hook's canvas: width × height CSS pixels at the page's top left, drawn at one pixel
// per CSS pixel whatever the device pixel ratio. Before openWindow.
void setFixedCanvas(int width, int height);

// Something to do after each frame the window's loop draws (nullptr: nothing).
void setAfterFrame(void (*after)());

// Ends the show on the page: no more frames or keys, full screen left, and the line shown.
void endShowOnPage(const char *line);
