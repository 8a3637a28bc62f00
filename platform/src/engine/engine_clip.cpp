// Clip objects: a region of non-overlapping rectangles and its enumeration.
#include <algorithm>
#include <set>

#include "engine_internal.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

// The CLIPOBJ is the first member, so a CLIPOBJ pointer handed out by this code has the same
// address as its Clip; Find and EngDeleteClip cast back on that basis.
struct Clip {
    CLIPOBJ co{};
    std::vector<RECTL> rects;
    // Rebuilt by each CLIPOBJ_cEnumStart; next is the index in it of the first rectangle
    // CLIPOBJ_bEnum has not yet handed out.
    std::vector<RECTL> order; // enumeration order of the current pass
    size_t next = 0;
};

// Addresses of clips created here and not yet deleted; read and changed only under ObjectLock.
std::set<const CLIPOBJ*>& Live() {
    static std::set<const CLIPOBJ*> live;
    return live;
}

// Null for any pointer not in the registry, so deleted clips or clips made elsewhere are never
// cast to Clip.
Clip* Find(CLIPOBJ* pco) {
    std::lock_guard g(ObjectLock());
    return pco && Live().count(pco) ? reinterpret_cast<Clip*>(pco) : nullptr;
}

Clip* NewClip() {
    auto* c = new Clip;
    c->co.iDComplexity = DC_TRIVIAL;
    c->co.iFComplexity = FC_RECT;
    c->co.iMode = TC_RECTANGLES;
    std::lock_guard g(ObjectLock());
    // Counts up from 1 under ObjectLock, so each clip gets its own iUniq.
    static ULONG uniq = 1;
    c->co.iUniq = uniq++;
    Live().insert(&c->co);
    return c;
}

} // namespace

// For example, {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; an empty overlap is turned into
// {0,0,0,0}.
RECTL Intersect(const RECTL& a, const RECTL& b) {
    RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) r = {0, 0, 0, 0};
    return r;
}

// Empty rectangles are dropped. Bounds is the union of the rest, e.g. {0,0,10,10} and {20,0,30,5}
// give {0,0,30,10} and DC_COMPLEX. With none left, bounds stays {0,0,0,0} and the clip is DC_RECT.
CLIPOBJ* CreateRegionClip(const std::vector<RECTL>& rects) {
    Clip* c = NewClip();
    RECTL bounds{0, 0, 0, 0};
    for (const RECTL& r : rects) {
        if (IsEmpty(r)) continue;
        if (c->rects.empty()) {
            bounds = r;
        } else {
            bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                      std::max(bounds.bottom, r.bottom)};
        }
        c->rects.push_back(r);
    }
    c->co.rclBounds = bounds;
    c->co.iDComplexity = c->rects.size() <= 1 ? DC_RECT : DC_COMPLEX;
    c->co.iFComplexity = c->rects.size() <= 1 ? FC_RECT : FC_COMPLEX;
    return &c->co;
}

// Returns false only for a complex clip missing from the registry. Each region rectangle is also
// cut to rclBounds, so a narrowed rclBounds still limits the output.
bool ClipRects(CLIPOBJ* pco, const RECTL& bounds, std::vector<RECTL>& out) {
    out.clear();
    if (IsEmpty(bounds)) return true;
    if (!pco || pco->iDComplexity == DC_TRIVIAL) {
        out.push_back(bounds);
        return true;
    }
    if (pco->iDComplexity == DC_RECT) {
        RECTL r = Intersect(pco->rclBounds, bounds);
        if (!IsEmpty(r)) out.push_back(r);
        return true;
    }
    Clip* c = Find(pco);
    if (!c) return false; // a complex clip we cannot read
    for (const RECTL& rc : c->rects) {
        RECTL r = Intersect(Intersect(rc, pco->rclBounds), bounds);
        if (!IsEmpty(r)) out.push_back(r);
    }
    return true;
}

} // namespace platform::engine

using namespace platform::engine;

CLIPOBJ* EngCreateClip() { return &NewClip()->co; }

void EngDeleteClip(CLIPOBJ* pco) {
    {
        std::lock_guard g(ObjectLock());
        if (!pco || !Live().erase(pco)) return;
    }
    delete reinterpret_cast<Clip*>(pco);
}

// Answers 0xFFFFFFFF for an unknown clip or a type other than rectangles; otherwise it returns the
// count. A non-complex clip yields its nonempty rclBounds alone.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG) {
    Clip* c = Find(pco);
    if (!c || iType != CT_RECTANGLES) return 0xFFFFFFFF;
    c->order.clear();
    if (pco->iDComplexity == DC_COMPLEX) {
        for (const RECTL& r : c->rects) {
            RECTL i = Intersect(r, pco->rclBounds);
            if (!IsEmpty(i)) c->order.push_back(i);
        }
    } else if (!IsEmpty(pco->rclBounds)) {
        c->order.push_back(pco->rclBounds);
    }
    // CD_ANY is sorted as right-down. stable_sort keeps rectangles with equal top and left in
    // region order.
    bool down = iDirection == CD_RIGHTDOWN || iDirection == CD_LEFTDOWN || iDirection == CD_ANY;
    bool right = iDirection == CD_RIGHTDOWN || iDirection == CD_RIGHTUP || iDirection == CD_ANY;
    std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL& a, const RECTL& b) {
        if (a.top != b.top) return down ? a.top < b.top : a.top > b.top;
        return right ? a.left < b.left : a.left > b.left;
    });
    c->next = 0;
    return static_cast<ULONG>(c->order.size());
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv) {
    Clip* c = Find(pco);
    if (!c || !pv || cj < sizeof(ULONG)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* er = reinterpret_cast<ENUMRECTS*>(pv);
    // When cj is below the header size, this unsigned subtraction wraps, and the next line then
    // forces room to zero.
    size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    if (cj < offsetof(ENUMRECTS, arcl)) room = 0;
    ULONG n = 0;
    RECTL* out = er->arcl;
    while (n < room && c->next < c->order.size()) out[n++] = c->order[c->next++];
    er->c = n;
    // FALSE as soon as the last rectangle has been copied, even within this same call.
    return c->next < c->order.size() ? TRUE : FALSE;
}
