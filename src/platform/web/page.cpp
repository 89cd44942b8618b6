// The page around the canvas: the line that takes the canvas's place, and the marks that tests
// and benchmarks read.
#include "platform/web/page.h"

#include <emscripten/emscripten.h>

namespace {
bool messageShown = false;
}  // namespace

// The canvas gives way to the message paragraph; index.html holds both.
EM_JS(void, pageMessage, (const char *line), {
    const text = UTF8ToString(line);
    const message = document.getElementById('message');
    const canvas = document.getElementById('canvas');
    if (canvas) canvas.hidden = true;
    if (message) {
        message.textContent = text;
        message.hidden = false;
    }
    document.body.dataset.state = 'message';
});

// The test hook's mark.
EM_JS(void, pageFrameReady, (), { document.body.dataset.frame = 'ready'; });

// A mark on the page's performance timeline, and an event of that name for the page's glue.
EM_JS(void, pageMark, (const char *name), {
    const text = UTF8ToString(name);
    performance.mark(text);
    window.dispatchEvent(new Event(text));
});

void showPageMessage(const char *line) {
    if (messageShown) return;
    messageShown = true;
    pageMessage(line);
}

void markFrameReady() { pageFrameReady(); }

void markPageMoment(const char *name) { pageMark(name); }
