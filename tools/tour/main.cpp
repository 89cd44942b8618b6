// corvalis_tourgen: the pictures of the guided tour, docs/how-it-works.md. The captured
// moments are the golden frames of tests/golden at half size (the golden test captures them
// with the real program); the diagrams are SVG drawn from the show's own code, run through the
// recording GL of tests/support. The same sources always give the same bytes.
//   corvalis_tourgen <source folder> <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "diagrams.h"
#include "moments.h"
#include "showrun.h"

namespace {

int usage() {
    std::fputs("usage: corvalis_tourgen <source folder> <output folder>\n", stderr);
    return 2;
}

bool writeSvg(const std::filesystem::path &path, const Svg &svg) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svgText(svg);
    out.close();
    if (!out) std::fprintf(stderr, "corvalis_tourgen: cannot write %s\n", path.c_str());
    return bool(out);
}

// The golden moments each diagram shows, found by the names of the golden frames.
bool findMoments(const std::vector<Moment> &moments, TourMoments *m) {
    m->wheel = momentTime(moments, "wheel-texts");
    m->stars = momentTime(moments, "stars-and-wheel");
    m->fireworks = momentTime(moments, "fireworks");
    m->helix = momentTime(moments, "sine-scroller");
    m->greetings = momentTime(moments, "greetings");
    m->credits = momentTime(moments, "credits");
    m->logo = momentTime(moments, "stroke-logo");
    m->last = moments.empty() ? -1 : moments.back().time;
    for (int t : {m->wheel, m->stars, m->fireworks, m->helix, m->greetings, m->credits, m->logo, m->last})
        if (t < 0) return false;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) return usage();
    const std::filesystem::path source = argv[1], out = argv[2];
    const std::vector<Moment> moments = goldenMoments((source / "tests/golden").string());
    if (moments.empty()) {
        std::fprintf(stderr, "corvalis_tourgen: no golden frames in %s\n", (source / "tests/golden").c_str());
        return 1;
    }
    TourMoments m;
    if (!findMoments(moments, &m)) return 1;

    ShowRun run;
    const std::vector<int> keep = {m.wheel, m.stars, m.fireworks, m.helix, m.greetings, m.logo};
    if (!runShow((source / "data").string(), m.last, keep, &run)) return 1;

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out)) {
        std::fprintf(stderr, "corvalis_tourgen: cannot create folder %s\n", out.c_str());
        return 1;
    }
    bool ok = writeMomentPictures(moments, out.string());
    ok = ok && writeSvg(out / "timeline.svg", timelineDiagram(run, moments));
    ok = ok && writeSvg(out / "textures.svg", texturesDiagram(run));
    ok = ok && writeSvg(out / "stars.svg", starsDiagram(run, m.stars));
    ok = ok && writeSvg(out / "wheel.svg", wheelDiagram(run, m.wheel, m.helix));
    ok = ok && writeSvg(out / "fireworks.svg", fireworksDiagram(run, m.fireworks));
    // These three call their effects again, after the run, at the moments they show.
    ok = ok && writeSvg(out / "greetings.svg", greetingsDiagram(run, m.greetings));
    ok = ok && writeSvg(out / "credits.svg", creditsDiagram(run, m.credits));
    ok = ok && writeSvg(out / "logo.svg", logoDiagram(run, m.logo));
    return ok ? 0 : 1;
}
