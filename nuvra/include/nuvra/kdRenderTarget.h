// Off-screen render targets: a framebuffer object with one or more colour
// textures (drawn into at once) and an optional depth texture.
#pragma once
#include <string>
#include <vector>

#include "nuvra/Singleton.h"
#include "nuvra/kdEnums.h"

namespace Kalidor_nsp {

class kdTexture;

class kdRenderTarget {
public:
    const char* getName() const { return m_name.c_str(); }
    // colorTargets colour textures of pixelFormat / internalFormat (see
    // kdEnums.h) and a depth buffer of depthFormat. 0 on success, 1 on
    // failure (incomplete framebuffer or no support).
    int create(int width, int height, int colorTargets, int pixelFormat, int internalFormat, int depthFormat);
    // Depth texture only (shadow maps). 0 on success, 1 on failure.
    int createDepthTarget(int width, int height);
    void activate();
    void deactivate();
    kdTexture* getColorTexture(int i) const { return (i >= 0 && i < int(m_colors.size())) ? m_colors[i] : nullptr; }
    kdTexture* getDepthTexture() const { return m_depth; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

private:
    friend class kdRenderTargetMgr;
    kdRenderTarget() = default;
    ~kdRenderTarget();
    void release();
    std::string m_name;
    unsigned m_fbo = 0, m_depthRb = 0;
    int m_width = 0, m_height = 0;
    std::vector<kdTexture*> m_colors;
    kdTexture* m_depth = nullptr;
    int m_prevFbo = 0;
};

class kdRenderTargetMgr : public kdSingleton<kdRenderTargetMgr> {
    friend class kdSingleton<kdRenderTargetMgr>;

public:
    kdRenderTarget* createRenderTarget(const char* name);
    void destroyRenderTarget(kdRenderTarget* rt);
    void destroyAll();

private:
    kdRenderTargetMgr() = default;
    ~kdRenderTargetMgr();
    std::vector<kdRenderTarget*> m_targets;
};

} // namespace Kalidor_nsp
