#pragma once
// Geometry on the picture's sub-paths: subdivision, the distance from a point to a segment, the
// nearest item and segment, and showing one segment on the picture's views. The queries accept a
// null sub-path, as their callers hand over whatever sub-path is current.

#include "document/path.h"
#include "foundation/geometry.h"

namespace paint {

class CPicture;

// The most halvings Subdivide takes: 2^16 pieces a segment is far finer than any pixel.
constexpr int max_subdivide_levels = 16;

// A new sub-path tracing the same curves with each segment cut into 2^levels pieces: 1 + (n - 1)
// 2^levels items, every one with pressure 1.0, width 2.0, smooth 0 and key 1; the source's first
// in-handle and last out-handle are not carried over. A sub-path of at most one item gives its
// Clone. levels outside 0..max_subdivide_levels throws "error".
SubPath* Subdivide(const SubPath& sub, int levels);

// The distance from point to the cubic, measured to the nearer end of pieces halved until they
// are under 2 pixels in both directions: up to about 1.4 pixels more than the true distance.
// Infinite for a non-finite point or a segment with a control point outside the path coordinate
// range (such numbers can only have been written into an item directly).
double segment_distance(const Pos2d& p0, const Pos2d& p1, const Pos2d& p2, const Pos2d& p3, const Pos2d& point);

// The index of the item whose anchor is nearest (squared distance); the lower index on ties; -1
// for a null or empty sub-path.
int NearestItem(const SubPath* sub, double x, double y);
// The index i of the segment (items i, i + 1) nearest by segment_distance; the lower index on
// ties; -1 for a null sub-path or one with fewer than two items.
int NearestSegment(const SubPath* sub, const Pos2d& point);

// Tells the picture's views to show (mode 2) or hide (mode -2) segment index of the sub-path;
// nothing for a null picture or sub-path or an index that names no segment. Without a view the
// picture has no listener and nothing is drawn.
void ShowSubPathSegment(CPicture* pic, const SubPath* sub, int index, int mode, unsigned char flag);

}  // namespace paint
