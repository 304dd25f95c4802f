// Geometry held on the CPU: interleaved-free arrays of positions, normals,
// texture coordinates and triangle indices, and the generators of the
// library's primitive shapes. No OpenGL here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nuvra/kdMath.h"

namespace Kalidor_nsp {

class kdMeshData {
public:
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<float> normals;     // unit x, y, z per vertex
    std::vector<float> texCoords;   // u, v per vertex
    std::vector<uint32_t> indices;  // three per triangle

    size_t getNumVertices() const { return positions.size() / 3; }
    size_t getNumFaces() const { return indices.size() / 3; }
    void clear();

    // Box centred on the origin, sizes along x, y, z, each face split into a
    // grid: the x-sized edges in subX parts, and so on (each at least 1).
    // Vertices are not shared between faces, so each face has its own normal.
    bool buildBox(float sizeX, float sizeY, float sizeZ, int subX, int subY, int subZ);
    // Sphere centred on the origin: slices around y, stacks from pole to pole.
    bool buildSphere(float radius, int slices, int stacks);
    // Torus in the x-z plane around y: ring radius, tube radius, and the
    // number of segments around the ring and around the tube.
    bool buildTorus(float radius, float tubeRadius, int ringSegments, int tubeSegments);
    // Plane in the x-z plane facing +y, centred on the origin.
    bool buildPlane(float sizeX, float sizeZ, int subX, int subZ);
    // Flat vertex normals from the triangles (area weighted), for meshes read
    // without normals. Degenerate vertices get (0, 1, 0).
    void computeNormals();
    // Axis-aligned bounds of the positions; false when empty.
    bool getBounds(kdVec3& minOut, kdVec3& maxOut) const;

    // Largest subdivision or segment count the generators accept.
    static const int kMaxSubdivisions = 2048;

private:
    void addGridFace(const kdVec3& origin, const kdVec3& uAxis, const kdVec3& vAxis, const kdVec3& normal, int subU, int subV);
};

} // namespace Kalidor_nsp
