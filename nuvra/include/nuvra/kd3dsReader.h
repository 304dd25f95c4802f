// Reader of 3DS model files: named triangle meshes (vertices, faces, texture
// coordinates, face material groups) and materials (name, colours,
// shininess, texture file name). Every chunk length is checked against what
// remains of its parent and every count against the bytes it needs, so a
// malformed file fails cleanly and never reads past its data. No OpenGL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nuvra/kdMeshData.h"

namespace Kalidor_nsp {

struct kd3dsMaterial {
    std::string name;
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float shininess = 0;  // 0 .. 128
    std::string textureFile;
};

struct kd3dsMesh {
    std::string name;
    kdMeshData data;             // normals computed after reading
    std::string materialName;    // material of the first face group, if any
};

struct kd3dsModel {
    std::vector<kd3dsMesh> meshes;
    std::vector<kd3dsMaterial> materials;
    const kd3dsMesh* findMesh(const char* name) const;
    const kd3dsMaterial* findMaterial(const char* name) const;
};

enum kd3dsResult {
    KD_3DS_OK = 0,
    KD_3DS_NOT_3DS = 1,        // no main chunk at the start
    KD_3DS_TRUNCATED = 2,      // a chunk or a count runs past its data
    KD_3DS_BAD_INDEX = 3,      // a face names a vertex that does not exist
    KD_3DS_TOO_LARGE = 4,      // file or totals above the reader's maxima, or not
                               // fitting in memory
    KD_3DS_NO_MESH = 5,        // well formed but without any triangle mesh
    KD_3DS_IO = 6              // the file cannot be read
};

class kd3dsReader {
public:
    // Largest file and total vertex count accepted.
    static const size_t kMaxFileBytes = 64u * 1024u * 1024u;
    static const size_t kMaxTotalVertices = 4u * 1024u * 1024u;
    static const int kMaxDepth = 16;  // chunk nesting

    static kd3dsResult parse(const uint8_t* data, size_t size, kd3dsModel& out);
    static kd3dsResult load(const char* path, kd3dsModel& out);
    static const char* resultText(kd3dsResult r);

private:
    static kd3dsResult parseChunks(const uint8_t* data, size_t size, kd3dsModel& out);
};

// Reads a whole file of at most maxBytes; false when missing, unreadable,
// larger or not fitting in memory.
bool kdReadFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out);

} // namespace Kalidor_nsp
