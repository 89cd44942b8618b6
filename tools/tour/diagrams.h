// The tour's diagrams, one file each. Every one is drawn from what the real code did: the
// show run of showrun.h, or the effect's own drawing routine called again through the
// recording GL at the moments the diagram shows (after the run, so the run stays as the show).
#pragma once

#include <vector>

#include "moments.h"
#include "showrun.h"
#include "svg.h"

// The moments of the golden frames the diagrams show, in centiseconds of the demo clock.
struct TourMoments {
    int wheel, stars, fireworks, helix, greetings, credits, logo, last;
};

// Effect numbers over the whole show, what each frame draws, the golden moments.
Svg timelineDiagram(const ShowRun &run, const std::vector<Moment> &moments);

// The hollow cube of stars from the front and from above, and the field turned at a moment.
Svg starsDiagram(const ShowRun &run, int time);

// The wheel texts and the sine-wave scroller's helix from the side, the helix from the front.
Svg wheelDiagram(const ShowRun &run, int wheelTime, int helixTime);

// The particle table at a moment, one record's life over time, where the sparks are.
Svg fireworksDiagram(const ShowRun &run, int time);

// The greetings pictures' bands, the wipe seen from above, the swinging plate.
Svg greetingsDiagram(const ShowRun &run, int time);

// The credits' slide and the two text lines' fades over the effect's time.
Svg creditsDiagram(const ShowRun &run, int time);

// The logo's bars and pen path, and when each bar grows.
Svg logoDiagram(const ShowRun &run, int time);

// The eight slots of the texture table and their tiles.
Svg texturesDiagram(const ShowRun &run);

// Helpers shared by the diagrams.
// The first demo time after the run's start at which the effect number is `effect`; −1 if never.
int effectStart(const ShowRun &run, int effect);
// Quads drawn by one call of an effect routine through the recording GL (recording on, then
// the log forgotten again).
std::vector<recgl::Quad> quadsOf(void (*draw)(int time, int effectTime), int time, int effectTime);
