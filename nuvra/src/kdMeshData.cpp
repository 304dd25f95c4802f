/*
 * Builds indexed triangle meshes for boxes, spheres, tori and planes in flat arrays: three floats
 * per vertex in positions and normals, two in texCoords, and three uint32 indices per triangle.
 * Each builder first clears all four arrays and then checks its subdivision counts, so a rejected
 * call returns false and leaves an empty mesh. Otherwise it appends vertex grids row by row and
 * stitches each pair of neighbouring rows into two triangles per cell. computeNormals can rebuild
 * normals from the triangles, and getBounds scans the positions for an axis-aligned box.
 */
#include "nuvra/kdMeshData.h"

#include <cmath>

namespace Kalidor_nsp {

namespace {
// Accepts 1..kMaxSubdivisions; the lower bound keeps the builders from dividing by zero when they
// turn a grid index into a 0..1 parameter.
bool countOk(int n)
{
    return n >= 1 && n <= kdMeshData::kMaxSubdivisions;
}
}  // namespace

void kdMeshData::clear()
{
    positions.clear();
    normals.clear();
    texCoords.clear();
    indices.clear();
}

// Appends a (subU+1) x (subV+1) vertex grid spanning origin to origin+uAxis+vAxis, plus two
// triangles per cell. Indices are offset by the vertices already present, so several faces can
// share one mesh. For example, subU=2 and subV=1 add 6 vertices and 4 triangles.
void kdMeshData::addGridFace(const kdVec3& origin, const kdVec3& uAxis, const kdVec3& vAxis, const kdVec3& normal, int subU, int subV)
{
    const uint32_t base = static_cast<uint32_t>(getNumVertices());
    for (int j = 0; j <= subV; ++j)
        for (int i = 0; i <= subU; ++i) {
            // u and v run from 0 to 1 across the face and are stored unchanged as texture
            // coordinates.
            float u = float(i) / subU, v = float(j) / subV;
            kdVec3 p = origin + uAxis * u + vAxis * v;
            positions.insert(positions.end(), {p.x, p.y, p.z});
            normals.insert(normals.end(), {normal.x, normal.y, normal.z});
            texCoords.insert(texCoords.end(), {u, v});
        }
    const uint32_t row = static_cast<uint32_t>(subU + 1);
    for (int j = 0; j < subV; ++j)
        for (int i = 0; i < subU; ++i) {
            // a is a cell's lower-left vertex, b is one step along u, c is one row along v and d
            // is the diagonal; with base 0 and row 3, cell (0,0) gives triangles 0-1-4 and 0-4-3,
            // counter-clockwise when u x v points at the viewer.
            uint32_t a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
}

// Vertices on shared cube edges are duplicated, so each face keeps its own flat normal and texture
// square. The faces take subX x subY (z faces), subZ x subY (x faces) and subX x subZ (y faces),
// so any two faces that meet at an edge use the same count along it.
bool kdMeshData::buildBox(float sx, float sy, float sz, int subX, int subY, int subZ)
{
    clear();
    if (!countOk(subX) || !countOk(subY) || !countOk(subZ))
        return false;
    float hx = sx / 2, hy = sy / 2, hz = sz / 2;
    // Each face: origin corner, u and v edges chosen so that u x v is the
    // outward normal (counter-clockwise seen from outside).
    addGridFace({-hx, -hy, hz}, {sx, 0, 0}, {0, sy, 0}, {0, 0, 1}, subX, subY);    // +z
    addGridFace({hx, -hy, -hz}, {-sx, 0, 0}, {0, sy, 0}, {0, 0, -1}, subX, subY);  // -z
    addGridFace({hx, -hy, hz}, {0, 0, -sz}, {0, sy, 0}, {1, 0, 0}, subZ, subY);    // +x
    addGridFace({-hx, -hy, -hz}, {0, 0, sz}, {0, sy, 0}, {-1, 0, 0}, subZ, subY);  // -x
    addGridFace({-hx, hy, hz}, {sx, 0, 0}, {0, 0, -sz}, {0, 1, 0}, subX, subZ);    // +y
    addGridFace({-hx, -hy, -hz}, {sx, 0, 0}, {0, 0, sz}, {0, -1, 0}, subX, subZ);  // -y
    return true;
}

// Builds a UV sphere of stacks+1 rings from the +y pole (phi 0) to -y (phi pi), each with slices+1
// vertices. The last column repeats the first at theta 2pi, so the seam gets u=1 instead of
// wrapping back to 0. It needs at least 3 slices and 2 stacks.
bool kdMeshData::buildSphere(float radius, int slices, int stacks)
{
    clear();
    if (!countOk(slices) || !countOk(stacks) || slices < 3 || stacks < 2)
        return false;
    for (int j = 0; j <= stacks; ++j) {
        float phi = kdPi * j / stacks;  // 0 at +y
        for (int i = 0; i <= slices; ++i) {
            float theta = 2 * kdPi * i / slices;
            // The unit direction serves as the normal, and theta 0 lies along +z; at both poles
            // sin(phi) is 0, so every slice collapses onto one point and the pole cells yield
            // zero-area triangles.
            kdVec3 n(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
            n = n.normalized();
            positions.insert(positions.end(), {n.x * radius, n.y * radius, n.z * radius});
            normals.insert(normals.end(), {n.x, n.y, n.z});
            // v runs from 1 at the +y pole down to 0 at the -y pole.
            texCoords.insert(texCoords.end(), {float(i) / slices, 1.0f - float(j) / stacks});
        }
    }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // Rows advance downward here, so the winding a-c-d, a-d-b is counter-clockwise seen
            // from outside; with 4 slices (row 5), cell (0,0) gives 0-5-6 and 0-6-1.
            indices.insert(indices.end(), {a, c, d, a, d, b});
        }
    return true;
}

// Builds a torus around the y axis with ringSegments+1 tube centres at distance radius from the
// origin, each with tubeSegments+1 vertices around the tube. The repeated last row and column
// close the texture seams. Both counts must be at least 3.
bool kdMeshData::buildTorus(float radius, float tubeRadius, int ringSegments, int tubeSegments)
{
    clear();
    if (!countOk(ringSegments) || !countOk(tubeSegments) || ringSegments < 3 || tubeSegments < 3)
        return false;
    for (int j = 0; j <= ringSegments; ++j) {
        float a = 2 * kdPi * j / ringSegments;
        // a = 0 puts the centre at (radius, 0, 0), and increasing a swings it towards -z.
        kdVec3 centre(radius * std::cos(a), 0, -radius * std::sin(a));
        kdVec3 out(std::cos(a), 0, -std::sin(a));
        for (int i = 0; i <= tubeSegments; ++i) {
            float b = 2 * kdPi * i / tubeSegments;
            // Angle b = 0 points radially outward on the outer equator, and b = 90 degrees points
            // straight up.
            kdVec3 n = out * std::cos(b) + kdVec3(0, 1, 0) * std::sin(b);
            n = n.normalized();
            kdVec3 p = centre + n * tubeRadius;
            positions.insert(positions.end(), {p.x, p.y, p.z});
            normals.insert(normals.end(), {n.x, n.y, n.z});
            texCoords.insert(texCoords.end(), {float(j) / ringSegments, float(i) / tubeSegments});
        }
    }
    const uint32_t row = static_cast<uint32_t>(tubeSegments + 1);
    for (int j = 0; j < ringSegments; ++j)
        for (int i = 0; i < tubeSegments; ++i) {
            uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // Uses the same stitching and winding as buildSphere, with tube vertices in place of
            // slices.
            indices.insert(indices.end(), {a, c, d, a, d, b});
        }
    return true;
}

bool kdMeshData::buildPlane(float sizeX, float sizeZ, int subX, int subZ)
{
    clear();
    if (!countOk(subX) || !countOk(subZ))
        return false;
    // The v edge runs towards -z, so u x v is +y and the grid faces up in the y=0 plane, centred
    // on the origin.
    addGridFace({-sizeX / 2, 0, sizeZ / 2}, {sizeX, 0, 0}, {0, 0, -sizeZ}, {0, 1, 0}, subX, subZ);
    return true;
}

// Replaces the normals with area-weighted vertex normals. Each triangle's unnormalised cross
// product, whose length is twice its area, is added to its three vertices and the sums are then
// normalised. Triangles with an out-of-range index are skipped, and trailing indices that do not
// make a full triangle are ignored. The direction follows the winding, so counter-clockwise
// triangles give normals towards the viewer.
void kdMeshData::computeNormals()
{
    const size_t n = getNumVertices();
    std::vector<kdVec3> acc(n);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 >= n || i1 >= n || i2 >= n)
            continue;
        kdVec3 p0(positions[i0 * 3], positions[i0 * 3 + 1], positions[i0 * 3 + 2]);
        kdVec3 p1(positions[i1 * 3], positions[i1 * 3 + 1], positions[i1 * 3 + 2]);
        kdVec3 p2(positions[i2 * 3], positions[i2 * 3 + 1], positions[i2 * 3 + 2]);
        kdVec3 fn = (p1 - p0).cross(p2 - p0);
        acc[i0] = acc[i0] + fn;
        acc[i1] = acc[i1] + fn;
        acc[i2] = acc[i2] + fn;
    }
    // Resizing brings normals to three floats per vertex even if it was shorter or empty before.
    normals.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
        kdVec3 v = acc[i].normalized();
        // When the normalised sum comes out with zero length, +y is written instead.
        if (v.length() == 0)
            v = kdVec3(0, 1, 0);
        normals[i * 3] = v.x;
        normals[i * 3 + 1] = v.y;
        normals[i * 3 + 2] = v.z;
    }
}

// Returns false and leaves lo and hi untouched when there is not even one complete vertex.
bool kdMeshData::getBounds(kdVec3& lo, kdVec3& hi) const
{
    if (positions.size() < 3)
        return false;
    lo = hi = kdVec3(positions[0], positions[1], positions[2]);
    // The scan starts again at vertex 0, which is harmless because lo and hi already hold it.
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        lo.x = std::fmin(lo.x, positions[i]);
        lo.y = std::fmin(lo.y, positions[i + 1]);
        lo.z = std::fmin(lo.z, positions[i + 2]);
        hi.x = std::fmax(hi.x, positions[i]);
        hi.y = std::fmax(hi.y, positions[i + 1]);
        hi.z = std::fmax(hi.z, positions[i + 2]);
    }
    return true;
}

} // namespace Kalidor_nsp
