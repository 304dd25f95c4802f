// Materials (colours, renderer states, polygon modes, blending, textures and
// GPU shaders per shader type) and kdShader, an object's own render settings
// applied over its material's.
#pragma once
#include <string>
#include <vector>

#include "nuvra/Singleton.h"
#include "nuvra/kdEnums.h"

namespace Kalidor_nsp {

class kdTexture;
class kdGPUShader;

// States set to on or off; states never set are left as the renderer has them.
class kdStateSet {
public:
    void set(int state, bool on);
    // -1 not set, 0 off, 1 on.
    int get(int state) const { return (state > 0 && state < KD_STATE_COUNT) ? m_states[state] : -1; }
    void apply() const;
    void clear();

private:
    signed char m_states[KD_STATE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class kdMaterial {
public:
    const char* getName() const { return m_name.c_str(); }
    void setAmbient(float r, float g, float b, float a);
    void setDiffuse(float r, float g, float b, float a);
    void setSpecular(float r, float g, float b, float a);
    void setShininess(float s) { m_shininess = s; }
    const float* getAmbient() const { return m_ambient; }
    const float* getDiffuse() const { return m_diffuse; }
    const float* getSpecular() const { return m_specular; }
    float getShininess() const { return m_shininess; }

    // kdRendererState on or off when the material is applied.
    void setRendererState(int state, bool on) { m_states.set(state, on); }
    int getRendererState(int state) const { return m_states.get(state); }
    void setPolygonMode(int faceType, int mode);
    void setBlendingFactors(int src, int dst) { m_blendSrc = src; m_blendDst = dst; }
    bool isBlended() const { return m_states.get(KD_STATE_BLENDING) == 1; }

    // Textures go to units 0, 1, ... in the order they are added (counted
    // from the renderer's material texture unit base).
    bool addTexture(kdTexture* tex);
    void clearTextures() { m_textures.clear(); }
    kdTexture* getTexture(int unit) const;
    int getNumTextures() const { return static_cast<int>(m_textures.size()); }

    // GPU shader of a type (kdShaderType); null removes it.
    void setGPUShader(kdGPUShader* shader, int type = KD_SHADER_TYPE_MAIN);
    kdGPUShader* getGPUShader(int type = KD_SHADER_TYPE_MAIN) const;

    // Applies colours, states, polygon mode, blending and textures to the
    // renderer; in passes other than KD_PASS_FIXED also binds the pass's GPU
    // shader (the caller unbinds it with unapply()).
    void applyToRenderer(int pass = KD_PASS_MAIN);
    void unapply(int pass = KD_PASS_MAIN);

private:
    friend class kdMaterialMgr;
    kdMaterial() = default;
    std::string m_name;
    float m_ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float m_diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float m_specular[4] = {0, 0, 0, 1};
    float m_shininess = 0;
    kdStateSet m_states;
    int m_polygonMode[2] = {KD_POLYGON_FILL, KD_POLYGON_FILL};  // front, back
    int m_blendSrc = KD_BLEND_SRC_ALPHA, m_blendDst = KD_BLEND_ONE_MINUS_SRC_ALPHA;
    std::vector<kdTexture*> m_textures;
    kdGPUShader* m_shaders[2] = {nullptr, nullptr};
};

class kdMaterialMgr : public kdSingleton<kdMaterialMgr> {
    friend class kdSingleton<kdMaterialMgr>;

public:
    // Null or empty name: an unnamed material.
    kdMaterial* createMaterial(const char* name);
    kdMaterial* getMaterialByName(const char* name);
    void destroyMaterial(kdMaterial* m);
    void destroyAll();
    // Removes a texture or shader about to be destroyed from every material.
    void forgetTexture(kdTexture* t);
    void forgetGPUShader(kdGPUShader* s);

private:
    kdMaterialMgr() = default;
    ~kdMaterialMgr();
    std::vector<kdMaterial*> m_materials;
};

// An object's render settings: states, shading, culling and polygon mode
// applied after the material's.
class kdShader {
public:
    void setRendererState(int state, bool on) { m_states.set(state, on); }
    int getRendererState(int state) const { return m_states.get(state); }
    void setShadingMode(int m) { m_shading = m; }
    void setFaceCullingMode(int m) { m_culling = m; }
    void setPolygonMode(int faceType, int mode);
    void apply() const;

private:
    kdStateSet m_states;
    int m_shading = KD_SHADING_SMOOTH;
    int m_culling = KD_CULL_BACK;
    int m_polygonMode[2] = {-1, -1};
};

} // namespace Kalidor_nsp
