// Path objects inside the engine, shared by path enumeration and drawing.
#pragma once

#include "engine_internal.h"

namespace platform::engine {

struct Run {
    bool bezier = false;
    std::vector<POINTFIX> points; // lines: end points; curves: control, control, end
};

struct Figure {
    POINTFIX start{};
    std::vector<Run> runs;
    bool closed = false;
};

struct Path {
    PATHOBJ po{};
    std::vector<Figure> figures;
    size_t enumFigure = 0, enumRun = 0;
    std::vector<POINTFIX> enumBuffer;
};

Path* FindPath(PATHOBJ* ppo);
// Bounds of every point, control points included; false for an empty path.
bool PathBounds(const Path& p, RECTFX& r);

} // namespace platform::engine
