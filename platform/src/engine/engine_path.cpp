// Path objects: figures of lines and Bezier curves in 28.4 fixed point, as
// GDI hands them to drivers, and their enumeration.
#include <algorithm>
#include <climits>
#include <set>

#include "engine_path.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

std::set<const PATHOBJ*>& Live() {
    static std::set<const PATHOBJ*> live;
    return live;
}

void Recount(Path& p) {
    ULONG curves = 0;
    bool beziers = false;
    for (const Figure& f : p.figures)
        for (const Run& r : f.runs) {
            curves += static_cast<ULONG>(r.bezier ? r.points.size() / 3 : r.points.size());
            beziers |= r.bezier;
        }
    p.po.cCurves = curves;
    p.po.fl = beziers ? PO_BEZIERS : 0;
}

bool AddRun(PATHOBJ* ppo, const POINTFIX* pts, ULONG n, bool bezier) {
    Path* p = FindPath(ppo);
    if (!p || !pts || n == 0 || p->figures.empty() || p->figures.back().closed || (bezier && n % 3 != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    auto& runs = p->figures.back().runs;
    if (runs.empty() || runs.back().bezier != bezier) runs.push_back({bezier, {}});
    runs.back().points.insert(runs.back().points.end(), pts, pts + n);
    Recount(*p);
    return true;
}

} // namespace

Path* FindPath(PATHOBJ* ppo) {
    std::lock_guard g(ObjectLock());
    return ppo && Live().count(ppo) ? reinterpret_cast<Path*>(ppo) : nullptr;
}

bool PathBounds(const Path& p, RECTFX& r) {
    bool any = false;
    r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    auto add = [&](const POINTFIX& pt) {
        any = true;
        r.xLeft = std::min(r.xLeft, pt.x);
        r.yTop = std::min(r.yTop, pt.y);
        r.xRight = std::max(r.xRight, pt.x);
        r.yBottom = std::max(r.yBottom, pt.y);
    };
    for (const Figure& f : p.figures) {
        add(f.start);
        for (const Run& run : f.runs)
            for (const POINTFIX& pt : run.points) add(pt);
    }
    if (!any) r = {0, 0, 0, 0};
    return any;
}

} // namespace platform::engine

using namespace platform::engine;

PATHOBJ* EngCreatePath() {
    auto* p = new Path;
    std::lock_guard g(ObjectLock());
    Live().insert(&p->po);
    return &p->po;
}

void EngDeletePath(PATHOBJ* ppo) {
    {
        std::lock_guard g(ObjectLock());
        if (!ppo || !Live().erase(ppo)) return;
    }
    delete reinterpret_cast<Path*>(ppo);
}

BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
    Path* p = FindPath(ppo);
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A figure with no segments yet just moves its start.
    if (!p->figures.empty() && p->figures.back().runs.empty() && !p->figures.back().closed)
        p->figures.back().start = ptfx;
    else
        p->figures.push_back({ptfx, {}, false});
    return TRUE;
}

BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
    return AddRun(ppo, pptfx, cptfx, false) ? TRUE : FALSE;
}

BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
    return AddRun(ppo, pptfx, cptfx, true) ? TRUE : FALSE;
}

BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) {
    Path* p = FindPath(ppo);
    if (!p || p->figures.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    p->figures.back().closed = true;
    return TRUE;
}

void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
    if (!prectfx) return;
    Path* p = FindPath(ppo);
    if (!p) {
        *prectfx = {0, 0, 0, 0};
        return;
    }
    PathBounds(*p, *prectfx);
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    if (Path* p = FindPath(ppo)) {
        p->enumFigure = 0;
        p->enumRun = 0;
    }
}

BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    Path* p = FindPath(ppo);
    if (!p || !ppd) return FALSE;
    *ppd = {0, 0, nullptr};
    if (p->enumFigure >= p->figures.size()) return FALSE;
    const Figure& f = p->figures[p->enumFigure];
    p->enumBuffer.clear();
    FLONG flags = 0;
    if (p->enumRun == 0) {
        flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
        p->enumBuffer.push_back(f.start);
    }
    if (p->enumRun < f.runs.size()) {
        const Run& run = f.runs[p->enumRun];
        if (run.bezier) flags |= PD_BEZIERS;
        p->enumBuffer.insert(p->enumBuffer.end(), run.points.begin(), run.points.end());
    }
    ++p->enumRun;
    if (p->enumRun >= f.runs.size()) {
        flags |= PD_ENDSUBPATH;
        if (f.closed) flags |= PD_CLOSEFIGURE;
        ++p->enumFigure;
        p->enumRun = 0;
    }
    ppd->flags = flags;
    ppd->count = static_cast<ULONG>(p->enumBuffer.size());
    ppd->pptfx = p->enumBuffer.data();
    return p->enumFigure < p->figures.size() ? TRUE : FALSE;
}
