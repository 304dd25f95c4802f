// Textures: 2D textures (from a picture file, from picture bytes held in
// memory, or blank with texels the program writes), cube maps, and the
// texture manager that owns them all. Creating, binding and destroying need
// a current render window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nuvra/Singleton.h"
#include "nuvra/kdEnums.h"
#include "nuvra/kdImage.h"

namespace Kalidor_nsp {

// The texels of a texture on the CPU side: float RGBA, rows bottom to top
// (row 0 is texture coordinate t = 0), plus how they go to the GPU.
class kdTextureData {
public:
    // Allocates w x h texels set to 0. pixelFormat is a kdPixelFormat; it
    // chooses the GPU storage unless an internal float format is set.
    bool create(int w, int h, int pixelFormat);
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    float* getTexels() { return m_texels.empty() ? nullptr : m_texels.data(); }
    // Texel (x, y) as 4 floats; null outside.
    float* getTexel(int x, int y);
    void setTexel(int x, int y, float r, float g, float b, float a);
    void fill(float r, float g, float b, float a);

    void setPixelFormat(int f) { m_pixelFormat = f; }
    int getPixelFormat() const { return m_pixelFormat; }
    // kdInternalFormat used on the GPU; -1 (default) follows the pixel format.
    void setInternalFloatPixelFormat(int f) { m_internalFormat = f; }
    int getInternalFormat() const;
    // kdTextureDataState (KD_TEXDATA_MIPMAPS).
    void setState(int state, bool on);
    bool getState(int state) const;

    // Takes the texels of a decoded picture (rows top to bottom).
    bool setFromImage(const kdImage& img);
    void releaseTexels();

private:
    int m_width = 0, m_height = 0;
    int m_pixelFormat = KD_PIXEL_FORMAT_RGBA_UBYTE;
    int m_internalFormat = -1;
    bool m_mipmaps = false;
    std::vector<float> m_texels;
};

class kdTexture {
public:
    const char* getName() const { return m_name.c_str(); }
    kdTextureData* getTextureData() { return &m_data; }
    // Addressing per coordinate (kdTexCoord, kdAddressingMode).
    void setAddressingMode(int coord, int mode);
    void setFilteringMode(int mode);
    void setAnisotropy(float level);
    void setFunctionType(int f) { m_function = f; }
    int getFunctionType() const { return m_function; }
    // Binds on the active unit; texels changed since the last bind are sent
    // to the GPU first. False when the texture has no texels.
    bool bind();
    void unbind();
    // Marks the texels as changed.
    void setDirty() { m_dirty = true; }
    unsigned getGlId() const { return m_glId; }
    unsigned getGlTarget() const;
    bool isCubeMap() const { return m_cube; }

protected:
    friend class kdTextureMgr;
    friend class kdRenderTarget;
    kdTexture() = default;
    virtual ~kdTexture();
    bool upload();
    void applyParameters();
    std::string m_name;
    kdTextureData m_data;
    kdTextureData m_faces[6];  // cube maps
    bool m_cube = false;
    unsigned m_glId = 0;
    bool m_dirty = true;
    bool m_paramsDirty = true;
    bool m_external = false;   // storage made by a render target
    int m_address[3] = {KD_ADDRESS_REPEAT, KD_ADDRESS_REPEAT, KD_ADDRESS_REPEAT};
    int m_filter = KD_FILTER_LINEAR;
    float m_aniso = 1;
    int m_function = KD_TEXFUNC_MODULATE;
};

class kdCubeMap : public kdTexture {
public:
    kdTextureData* getFaceData(int face) { return (face >= 0 && face < 6) ? &m_faces[face] : nullptr; }

private:
    friend class kdTextureMgr;
    kdCubeMap() { m_cube = true; m_address[0] = m_address[1] = m_address[2] = KD_ADDRESS_CLAMP_TO_EDGE; }
};

class kdTextureMgr : public kdSingleton<kdTextureMgr> {
    friend class kdSingleton<kdTextureMgr>;

public:
    // A blank texture; give it texels through getTextureData()->create().
    kdTexture* createTexture2D(const char* name);
    // From a picture file (JPEG, PNG, RGBE); null when it cannot be read.
    kdTexture* createTexture2DFromFile(const char* path, int pixelFormat = KD_PIXEL_FORMAT_RGBA_UBYTE);
    // From picture file bytes held in memory.
    kdTexture* createTexture2DFromMemory(const char* name, const void* data, size_t size, int pixelFormat = KD_PIXEL_FORMAT_RGBA_UBYTE);
    // Cube map from six pictures in kdCubeFace order (float texels).
    kdCubeMap* createCubeMap(const char* name, const kdImage faces[6]);
    kdTexture* getTextureByName(const char* name);
    void destroyTexture(kdTexture* tex);
    void destroyAll();
    size_t getNumTextures() const { return m_textures.size(); }

private:
    friend class kdRenderTarget;
    kdTextureMgr() = default;
    ~kdTextureMgr();
    kdTexture* adopt(kdTexture* t, const char* name);
    std::vector<kdTexture*> m_textures;
};

} // namespace Kalidor_nsp
