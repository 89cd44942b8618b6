// The s key's screenshot: always the show's exact 640×480 frame, whatever size the frame is
// drawn at. A frame drawn at another size (or multisampled) is not read: the last drawn step
// is drawn again into an exact 640×480 frame from a snapshot of the show taken before it.
#pragma once

// Called just before a step is drawn: keeps the show's state as it is then, so that the step can
// be drawn again for a screenshot if the frame is not plain (frame.h) when it is taken.
void noteStepToDraw();

// Keeps a screenshot (RAM:screenshot.ppm on the desktop) of the 640×480 frame of the last step
// drawn (or of the title while the song is awaited); the show's state afterwards is what it was
// before. Returns what savePBM returns.
int saveScreenshot();
