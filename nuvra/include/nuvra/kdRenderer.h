// Render windows (an OpenGL context on a program's window), their hardware
// capabilities, overlay fonts and the renderer: the frame, clearing, states,
// texture units, mesh drawing (also instanced), full-window quads, point
// sprites and text. Every call draws into the current render window.
#pragma once
#include <string>
#include <vector>

#include "nuvra/Singleton.h"
#include "nuvra/kdEnums.h"
#include "nuvra/kdMath.h"

struct HWND__;
struct HDC__;
struct HGLRC__;

namespace Kalidor_nsp {

class kdMesh;
class kdTexture;

class kdHardwareCaps {
public:
    int getGPUVendor() const { return m_vendor; }
    // kdGpuCap; false for unknown numbers.
    bool getGPUCap(int cap) const { return cap > 0 && cap < KD_CAP_COUNT && m_caps[cap]; }
    int getMaxVertexUniformComponents() const { return m_maxVertexUniforms; }
    int getMaxDrawBuffers() const { return m_maxDrawBuffers; }
    int getMaxTextureUnits() const { return m_maxTextureUnits; }
    int getMaxVertexTextureUnits() const { return m_maxVertexTextureUnits; }
    const char* getRendererName() const { return m_renderer.c_str(); }
    const char* getVendorName() const { return m_vendorName.c_str(); }
    const char* getVersion() const { return m_version.c_str(); }
    int getGlMajor() const { return m_major; }
    int getGlMinor() const { return m_minor; }
    // Vendor code from a GL_VENDOR text (used when a context is made).
    static int vendorFromString(const char* vendor);

private:
    friend class kdRenderWindow;
    void read();
    int m_vendor = KD_VENDOR_UNKNOWN;
    bool m_caps[KD_CAP_COUNT] = {};
    int m_maxVertexUniforms = 0, m_maxDrawBuffers = 1, m_maxTextureUnits = 1, m_maxVertexTextureUnits = 0;
    int m_major = 1, m_minor = 1;
    std::string m_renderer, m_vendorName, m_version;
};

class kdRenderWindow {
public:
    const char* getName() const { return m_name.c_str(); }
    void setName(const char* name) { m_name = name ? name : ""; }
    kdHardwareCaps* getHardwareCaps() { return &m_caps; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    void setSize(int w, int h) { m_width = w; m_height = h; }
    // Samples per pixel of the framebuffer actually obtained (0: none).
    int getMultisampleCount() const { return m_samples; }
    HWND__* getWindow() const { return m_hwnd; }

private:
    friend class kdRenderer;
    kdRenderWindow() = default;
    bool create(HWND__* hwnd, int w, int h, int colorBits, int depthBits, int stencilBits, int samples, int buffering, int swapInterval,
                HGLRC__* share);
    void release();
    std::string m_name;
    HWND__* m_hwnd = nullptr;
    HDC__* m_dc = nullptr;
    HGLRC__* m_rc = nullptr;
    int m_width = 0, m_height = 0, m_samples = 0;
    kdHardwareCaps m_caps;
};

// Overlay text drawn with the window system's font (bitmaps per glyph).
class kdFont {
public:
    void setText(const char* text) { m_text = text ? text : ""; }
    // Pixels from the window's top-left corner to the text's top-left.
    void setPosition2D(int x, int y) { m_x = x; m_y = y; }
    void setColor(float r, float g, float b, float a) { m_color[0] = r; m_color[1] = g; m_color[2] = b; m_color[3] = a; }
    const char* getFaceName() const { return m_face; }
    int getSize() const { return m_size; }
    // Draws the text (between the renderer's beginText and endText).
    void draw();

private:
    friend class kdRenderer;
    kdFont() = default;
    char m_face[128] = {};
    int m_size = 10;
    unsigned m_listBase = 0;
    int m_pixelHeight = 12;
    short m_advance[256] = {};
    std::string m_text;
    int m_x = 0, m_y = 0;
    float m_color[4] = {1, 1, 1, 1};
};

class kdRenderer : public kdSingleton<kdRenderer> {
    friend class kdSingleton<kdRenderer>;

public:
    // OpenGL context on an existing window. colorBits/depthBits/stencilBits
    // as asked of the pixel format; samples: MSAA samples (0 none);
    // buffering: kdBuffering; fullscreen: kdWindowMode (windowed only);
    // swapInterval: initial vertical-blank wait (KD_STATE_VSYNC). The new
    // window is current. Null on failure (reason in the trace log).
    kdRenderWindow* createRenderWindow(HWND__* hwnd, int width, int height, int colorBits, int depthBits, int stencilBits,
                                       int samples, int buffering, int fullscreen, int swapInterval);
    void destroyRenderWindow(kdRenderWindow* win);
    // Makes the window's context current on the calling thread (null: none).
    bool setCurrentRenderWindow(kdRenderWindow* win);
    kdRenderWindow* getCurrentRenderWindow() const;
    // Presents the current render window's back buffer.
    void displayCurrentRenderWindow();
    // Default states of a new window (depth test, culling, smooth shading).
    void initCurrentRenderWindowStates();
    // Multisample count of the current render window.
    int getMultisampleCount() const;

    void frameBegin(int flags = KD_FRAME_DEFAULT);
    void frameEnd(int flags = KD_FRAME_DEFAULT);
    void setClearColor(float r, float g, float b, float a);
    void clear(int flags = KD_CLEAR_ALL);
    void setState(int state, bool on);
    bool getState(int state) const;
    void setDepthComparisonMode(int mode);
    void setBlendingFactors(int src, int dst);
    void setSceneAmbientColor(float r, float g, float b, float a);
    void setViewport(int x, int y, int w, int h);

    void setActiveTextureUnit(int unit);
    int getActiveTextureUnit() const;
    // Fixed-function texturing of a target on the active unit.
    void enableTextureTarget(unsigned glTarget, bool on, int function);
    // Binds a texture on a unit and leaves that unit active.
    void bindTexture(int unit, kdTexture* tex);
    void setTextureMatrix(int unit, const kdMat4& m);
    // True while the program holds a unit's texture matrix (set to anything
    // but the identity through setTextureMatrix): meshes then leave it alone
    // instead of loading their texture-coordinate tiling there.
    bool isTextureMatrixHeld(int unit) const { return unit >= 0 && unit < 8 && m_heldTexMatrix[unit]; }
    // First unit a material's textures go to (0 unless a pass keeps the
    // lower units for textures of its own, such as a shadow map on unit 0).
    void setMaterialTextureUnitBase(int unit) { m_materialUnitBase = unit < 0 ? 0 : (unit > 7 ? 7 : unit); }
    int getMaterialTextureUnitBase() const { return m_materialUnitBase; }
    // Shadow-map sampling: depth comparison of the texture on `unit`.
    void setDepthCompare(int unit, bool on);

    void bindMesh(kdMesh* mesh);
    void drawMesh(kdMesh* mesh);
    void setNumDrawInstances(int n) { m_instances = n < 1 ? 1 : n; }
    int getNumDrawInstances() const { return m_instances; }
    void drawMeshInstanced(kdMesh* mesh);
    void unbindMesh(kdMesh* mesh);

    // Quad from (0, 0) to (w, h) in pixels with texture coordinates 0..1,
    // drawn with an orthographic projection (the matrices are restored).
    void drawFullscreenQuad(int w, int h);
    // Point sprites: count points; xyzw positions, RGBA colours, and four
    // floats per point sent as texture coordinate 0.
    void drawPointSprites(int count, const float* positions, const float* colors, const float* texCoord0, float size);

    kdFont* createFont(const char* face, int pointSize);
    void releaseFont(kdFont* font);
    void beginText();
    void endText();
    void drawText(kdFont* font) { if (font) font->draw(); }

private:
    kdRenderer() = default;
    ~kdRenderer();
    std::vector<kdRenderWindow*> m_windows;
    int m_instances = 1;
    bool m_heldTexMatrix[8] = {};
    int m_materialUnitBase = 0;
};

} // namespace Kalidor_nsp
